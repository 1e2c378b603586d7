// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
// The page's HTTP transport: emscripten's fetch (the browser's XMLHttpRequest). Requests run in
// the browser; their callbacks only mark a transfer finished, and Poll (once per frame) hands
// what was moved to the shared part, which settles the response as on the desktop.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/Http.h"
#include "platform/HttpDetail.h"
#include "platform/Log.h"

namespace platform::http::detail {
namespace {

struct FetchTransfer {
  std::shared_ptr<PendingRequest> pending;
  Request request;  // owns the body and the header texts the browser reads from
  std::vector<const char*> headerPointers;
  emscripten_fetch_t* fetch{nullptr};
  bool reported{false};  // the browser called back: the fetch may be closed now
  int hiddenReplyPost{0};  // the page's id of a post sent with StartHiddenReplyPost, or 0
  bool overCap{false};   // stopped at the size limit

  static void OnDone(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<FetchTransfer*>(fetch->userData);
    transfer->fetch = fetch;
    transfer->reported = true;
  }

  // The browser keeps the whole body until the request ends: a body over the limit is stopped
  // as soon as its declared length or the bytes so far pass it, not held to its end (600 MB
  // held 580 MB of the page's memory).
  static void OnProgress(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<FetchTransfer*>(fetch->userData);
    if (transfer->reported || transfer->request.discardBody) return;
    const uint64_t limit = transfer->request.maxBodyBytes;
    const uint64_t seen = std::max<uint64_t>(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
    if (seen <= limit) return;
    // Aborted at the request itself (closing the fetch would not stop it); an aborted request
    // calls back no more, so the transfer counts as reported from here on.
    EM_ASM({
      var request = Fetch.xhrs[$0 - 1];
      if (request) request.abort();
    }, fetch->id);
    fetch->readyState = 4;
    transfer->fetch = fetch;
    transfer->overCap = true;
    transfer->reported = true;
  }
};

// A form post whose reply the caller does not read (a riddle to a hosted form) is sent with the
// browser's fetch in "no-cors" mode: a host that sends no CORS header still gets the post, and
// the browser hands back an opaque answer instead of an error, so completing counts as
// answered. Only a network failure (or the time running out) fails. The answer's status stays
// hidden either way. Returns the page's id of the post.
int StartHiddenReplyPost(const Request& request) {
  std::string contentType = "application/x-www-form-urlencoded";
  for (const auto& [name, value] : request.headers) {
    if (name.size() == 12 && std::equal(name.begin(), name.end(), "content-type", [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      contentType = value;
    }
  }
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

class FetchTransport final : public Transport {
 public:
  ~FetchTransport() override {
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

  std::string Start(std::shared_ptr<PendingRequest> pending, Request request) override {
    auto transfer = std::make_unique<FetchTransfer>();
    transfer->pending = std::move(pending);
    transfer->request = std::move(request);
    const Request& sent = transfer->request;
    for (const auto& [name, value] : sent.headers) {
      transfer->headerPointers.push_back(name.c_str());
      transfer->headerPointers.push_back(value.c_str());
    }
    transfer->headerPointers.push_back(nullptr);
    if (sent.method == "POST" && sent.discardBody) {
      transfer->hiddenReplyPost = StartHiddenReplyPost(sent);
      _transfers.push_back(std::move(transfer));
      return {};
    }

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strncpy(attributes.requestMethod, sent.method.c_str(),
                 sizeof attributes.requestMethod - 1);
    // A body that is thrown away is not copied into the program's memory at all.
    attributes.attributes = sent.discardBody ? 0 : EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.onsuccess = &FetchTransfer::OnDone;
    attributes.onerror = &FetchTransfer::OnDone;
    attributes.onprogress = &FetchTransfer::OnProgress;
    attributes.userData = transfer.get();
    attributes.requestHeaders = transfer->headerPointers.data();
    // The browser has no connect timeout of its own; the callers' budgets bound the wait.
    attributes.timeoutMSecs = static_cast<unsigned long>(std::max(sent.totalTimeoutMs, 0L));
    if (sent.method == "POST") {
      attributes.requestData = sent.body.data();
      attributes.requestDataSize = sent.body.size();
    }
    // Held before the fetch starts: a browser may call back at once.
    FetchTransfer* started = transfer.get();
    _transfers.push_back(std::move(transfer));
    emscripten_fetch_t* fetch = emscripten_fetch(&attributes, sent.url.c_str());
    if (!started->reported) started->fetch = fetch;
    return {};
  }

  void Poll() override {
    for (std::size_t index = _transfers.size(); index-- > 0;) {
      FetchTransfer& transfer = *_transfers[index];
      if (transfer.hiddenReplyPost != 0) {
        if (const int state = HiddenReplyPostState(transfer.hiddenReplyPost); state != 0) CompleteHidden(index, state);
      } else if (transfer.reported) {
        Complete(index);
      }
    }
  }

  bool AnyInFlight() const override {
    return std::any_of(_transfers.begin(), _transfers.end(),
                       [](const auto& transfer) { return !Access::IsDone(*transfer->pending); });
  }

  void CancelAll() override {
    // Each reports "cancelled" now; the fetches themselves are closed once the browser is done.
    for (auto& transfer : _transfers) transfer->pending->Cancel();
  }

  bool CanWait() const override { return false; }
  void WaitForActivity(int) override {}

 private:
  void CompleteHidden(std::size_t index, int state) {
    FetchTransfer& transfer = *_transfers[index];
    Moved moved;
    if (state == 1) {
      moved.replied = true;  // answered; its status is the browser's secret (status 0)
    } else {
      moved.transportError = "the request failed (network error or time out)";
    }
    Access::Deliver(*transfer.pending, transfer.request, std::move(moved));
    _transfers.erase(_transfers.begin() + static_cast<std::ptrdiff_t>(index));
  }

  void Complete(std::size_t index) {
    FetchTransfer& transfer = *_transfers[index];
    emscripten_fetch_t* fetch = transfer.fetch;
    Moved moved;
    if (transfer.overCap) {
      moved.replied = true;
      moved.status = fetch->status != 0 ? fetch->status : 200;
      moved.overCap = true;
    } else if (fetch->status == 0) {
      // The browser tells a page no more than this: offline, refused, timed out, or a server
      // that does not allow the page's origin (CORS).
      moved.transportError =
          "the request failed (network error or not allowed for this page's origin)";
    } else {
      moved.replied = true;
      moved.status = fetch->status;
      moved.reason = fetch->statusText;
      const auto bytes = static_cast<std::size_t>(fetch->numBytes);
      if (!transfer.request.discardBody && bytes > transfer.request.maxBodyBytes) {
        moved.overCap = true;  // not copied only to be refused
      } else if (fetch->data != nullptr) {
        moved.body.assign(fetch->data, bytes);
      }
    }
    Access::Deliver(*transfer.pending, transfer.request, std::move(moved));
    emscripten_fetch_close(fetch);
    _transfers.erase(_transfers.begin() + static_cast<std::ptrdiff_t>(index));
  }

  std::vector<std::unique_ptr<FetchTransfer>> _transfers;
};

}  // namespace

std::unique_ptr<Transport> MakeTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace platform::http::detail
