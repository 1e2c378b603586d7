// The HTTP client in a browser page: emscripten's fetch (the browser's XMLHttpRequest) behind
// the same Client as on the desktop. Requests run in the browser; their callbacks only mark a
// transfer finished, and Poll (once per frame) hands the outcome back on the main loop.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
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
  bool overCap{false};   // stopped at the size limit

  static void OnDone(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    transfer->fetch = fetch;
    transfer->reported = true;
  }

  // The browser keeps the whole body until the request ends: a body over the limit is stopped
  // as soon as its declared length or the bytes so far pass it, not held to its end (600 MB
  // held 580 MB of the page's memory).
  static void OnProgress(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    if (transfer->reported) return;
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

Client& Client::Instance() {
  static Client client;
  return client;
}

Client::Client() = default;

Client::~Client() {
  // A fetch still in flight cannot be aborted, and closing it would free what the browser
  // still writes into: the transfers that have not reported back are left to the page's end.
  for (auto& transfer : _transfers) {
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

  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  std::strncpy(attributes.requestMethod, sent.method.c_str(), sizeof attributes.requestMethod - 1);
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.onsuccess = &Transfer::OnDone;
  attributes.onerror = &Transfer::OnDone;
  attributes.onprogress = &Transfer::OnProgress;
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

void Client::Complete(Transfer& transfer, int) {
  emscripten_fetch_t* fetch = transfer.fetch;
  Response response;
  response.status = fetch->status;
  response.reason = fetch->statusText;
  if (response.reason.empty()) response.reason = detail::StandardReason(response.status);
  if (transfer.overCap) {
    response.error = detail::TooLargeMessage(transfer.request.maxBodyBytes);
  } else if (fetch->status == 0) {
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
    if (_transfers[index]->reported) Complete(*_transfers[index], 0);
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
