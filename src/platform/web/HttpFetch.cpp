// The HTTP client in a browser page: emscripten's fetch (the browser's XMLHttpRequest) behind
// the same Client as on the desktop. Requests run in the browser; their callbacks only mark a
// transfer finished, and Poll (once per frame) hands the outcome back on the main loop.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/Http.h"
#include "platform/HttpDetail.h"
#include "platform/Log.h"

namespace platform::http {

struct Client::Transfer {
  std::shared_ptr<PendingRequest> pending;
  Request request;  // owns the body and the header texts the browser reads from
  std::vector<const char*> headerPointers;
  emscripten_fetch_t* fetch{nullptr};
  bool reported{false};  // the browser called back: the fetch may be closed now
  int hiddenReplyPost{0};  // the page's id of a post sent with StartHiddenReplyPost, or 0

  static void OnDone(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    transfer->fetch = fetch;
    transfer->reported = true;
  }
};

namespace {
// A form post whose reply the caller does not read (a riddle to a hosted form) is sent with the
// browser's fetch in "no-cors" mode: a host that sends no CORS header still gets the post, and
// the browser hands back an opaque answer instead of an error, so completing counts as
// answered. Only a network failure (or the time running out) fails. The answer's status stays
// hidden either way. Returns the page's id of the post.
int StartHiddenReplyPost(const Request& request, const std::string& contentType) {
  return EM_ASM_INT(
      {
        var posts = Module['dorimbaPosts'] || (Module['dorimbaPosts'] = ({ next: 1, state: ({}) }));
        var id = posts.next++;
        posts.state[id] = 0;
        var data = HEAPU8.slice($1, $1 + $2);
        var controller = typeof AbortController === 'function' ? new AbortController() : null;
        if (controller && $4 > 0) setTimeout(function() { controller.abort(); }, $4);
        fetch(UTF8ToString($0), ({ method: 'POST', mode: 'no-cors', credentials: 'omit', cache: 'no-store',
                                   headers: ({ 'Content-Type': UTF8ToString($3) }), body: data,
                                   signal: controller ? controller.signal : undefined }))
            .then(function() { posts.state[id] = 1; }, function() { posts.state[id] = 2; });
        return id;
      },
      request.url.c_str(), request.body.data(), static_cast<int>(request.body.size()), contentType.c_str(),
      static_cast<int>(std::max(request.totalTimeoutMs, 0L)));
}

// 0 while the post is under way, 1 once the host answered, 2 when it failed.
int HiddenReplyPostState(int id) {
  return EM_ASM_INT(
      {
        var posts = Module['dorimbaPosts'];
        var state = posts && posts.state[$0] !== undefined ? posts.state[$0] : 2;
        if (state !== 0 && posts) delete posts.state[$0];
        return state;
      },
      id);
}
}  // namespace

Client& Client::Instance() {
  static Client client;
  return client;
}

Client::Client() = default;

Client::~Client() {
  // A fetch still in flight cannot be aborted, and closing it would free what the browser
  // still writes into: the transfers that have not reported back are left to the page's end.
  for (auto& transfer : _transfers) {
    if (transfer->hiddenReplyPost != 0) continue;  // the page's own fetch; nothing to close
    if (transfer->reported) {
      emscripten_fetch_close(transfer->fetch);
    } else {
      (void)transfer.release();
    }
  }
}

std::shared_ptr<PendingRequest> Client::Send(Request request) {
  auto pending = std::make_shared<PendingRequest>();
  const std::string label = request.method + " " + request.url;
  auto fail = [&](const std::string& message) { return NotStarted(pending, label, message); };
  if (std::string refusal = detail::MethodRefusal(request.method); !refusal.empty()) {
    return fail(refusal);
  }
  if (!request.url.starts_with("http://") && !request.url.starts_with("https://")) {
    return fail("only http:// and https:// addresses are fetched");
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->pending = pending;
  transfer->request = std::move(request);
  const Request& sent = transfer->request;
  if (std::string refusal = detail::HeaderRefusal(sent.headers); !refusal.empty()) {
    return fail(refusal);
  }
  for (const auto& [name, value] : sent.headers) {
    transfer->headerPointers.push_back(name.c_str());
    transfer->headerPointers.push_back(value.c_str());
  }
  transfer->headerPointers.push_back(nullptr);

  if (sent.method == "POST" && sent.discardBody) {
    std::string contentType = "application/x-www-form-urlencoded";
    for (const auto& [name, value] : sent.headers) {
      if (name.size() == 12 && std::equal(name.begin(), name.end(), "content-type", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
          })) {
        contentType = value;
      }
    }
    transfer->hiddenReplyPost = StartHiddenReplyPost(sent, contentType);
    _transfers.push_back(std::move(transfer));
    return pending;
  }

  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  std::strncpy(attributes.requestMethod, sent.method.c_str(), sizeof attributes.requestMethod - 1);
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.onsuccess = &Transfer::OnDone;
  attributes.onerror = &Transfer::OnDone;
  attributes.userData = transfer.get();
  attributes.requestHeaders = transfer->headerPointers.data();
  // The browser has no connect timeout of its own; the callers' budgets bound the wait.
  attributes.timeoutMSecs = static_cast<unsigned long>(std::max(sent.totalTimeoutMs, 0L));
  if (sent.method == "POST") {
    attributes.requestData = sent.body.data();
    attributes.requestDataSize = sent.body.size();
  }
  // Held before the fetch starts: a browser may call back at once.
  Transfer* started = transfer.get();
  _transfers.push_back(std::move(transfer));
  emscripten_fetch_t* fetch = emscripten_fetch(&attributes, sent.url.c_str());
  if (!started->reported) started->fetch = fetch;
  return pending;
}

void Client::Remove(Transfer& transfer) {
  auto found = std::find_if(_transfers.begin(), _transfers.end(),
                            [&](const auto& held) { return held.get() == &transfer; });
  if (found != _transfers.end()) _transfers.erase(found);
}

void Client::Complete(Transfer& transfer, int state) {
  if (transfer.hiddenReplyPost != 0) {
    Response response;
    if (state == 1) {
      response.transportOk = true;  // answered; its status is the browser's secret
    } else {
      response.error = "the request failed (network error or time out)";
      Log::Debug("http: POST " + transfer.request.url + " failed: " + response.error);
    }
    std::shared_ptr<PendingRequest> pending = transfer.pending;
    Remove(transfer);
    if (!pending->_cancelled) pending->Finish(std::move(response));
    return;
  }
  emscripten_fetch_t* fetch = transfer.fetch;
  Response response;
  response.status = fetch->status;
  response.reason = fetch->statusText;
  if (response.reason.empty()) response.reason = detail::StandardReason(response.status);
  if (fetch->status == 0) {
    // The browser tells a page no more than this: offline, refused, timed out, or a server
    // that does not allow the page's origin (CORS).
    response.error = "the request failed (network error or not allowed for this page's origin)";
  } else if (static_cast<std::size_t>(fetch->numBytes) > transfer.request.maxBodyBytes) {
    response.error = detail::TooLargeMessage(transfer.request.maxBodyBytes);
  } else {
    response.transportOk = true;
    response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    if (response.status >= 400) {
      response.body.clear();
      response.error = detail::StatusError(response.status, response.reason);
    }
  }
  if (!response.error.empty()) {
    Log::Debug("http: " + transfer.request.method + " " + transfer.request.url + " failed: " + response.error);
  }
  std::shared_ptr<PendingRequest> pending = transfer.pending;
  emscripten_fetch_close(fetch);
  Remove(transfer);
  if (!pending->_cancelled) pending->Finish(std::move(response));
}

void Client::Poll() {
  for (std::size_t index = _transfers.size(); index-- > 0;) {
    Transfer& transfer = *_transfers[index];
    if (transfer.hiddenReplyPost != 0) {
      if (const int state = HiddenReplyPostState(transfer.hiddenReplyPost); state != 0) Complete(transfer, state);
    } else if (transfer.reported) {
      Complete(transfer, 0);
    }
  }
}

bool Client::AnyInFlight() const {
  return std::any_of(_transfers.begin(), _transfers.end(),
                     [](const auto& transfer) { return !transfer->pending->IsDone(); });
}

void Client::CancelAll() {
  // Each reports "cancelled" now; the fetches themselves are closed once the browser is done.
  for (auto& transfer : _transfers) transfer->pending->Cancel();
}

void Client::WaitForActivity(int) {}

Response Fetch(Request request) {
  Response response;
  response.error = "a page cannot wait for a request (GET " + request.url + ")";
  return response;
}

}  // namespace platform::http
