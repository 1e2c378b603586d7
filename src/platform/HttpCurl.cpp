#include <curl/curl.h>

#include <algorithm>
#include <limits>

#include "platform/Http.h"
#include "platform/HttpDetail.h"
#include "platform/Log.h"

namespace platform::http {
namespace {

constexpr int kFetchWaitMs{100};

}  // namespace

using detail::StandardReason;
using detail::TooLargeMessage;

struct Client::Transfer {
  CURL* easy{nullptr};
  curl_slist* headerList{nullptr};
  std::shared_ptr<PendingRequest> pending;
  Request request;  // owns the POST body that libcurl reads from
  Response response;
  bool overCap{false};
  char errorBuffer[CURL_ERROR_SIZE]{};

  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headerList != nullptr) curl_slist_free_all(headerList);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->pending->_cancelled) return 0;
    if (transfer->request.discardBody) return bytes;
    if (bytes > transfer->request.maxBodyBytes - transfer->response.body.size()) {
      transfer->overCap = true;
      return 0;  // aborts the transfer with a write error
    }
    transfer->response.body.append(data, bytes);
    return bytes;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    // Every response of a redirect chain (and an interim 100) has its own status line; the
    // last one describes the reply we keep.
    if (line.starts_with("HTTP/")) {
      std::string_view rest = line;
      std::size_t first = rest.find(' ');
      std::string reason;
      if (first != std::string_view::npos) {
        std::size_t second = rest.find(' ', first + 1);
        if (second != std::string_view::npos) {
          reason = std::string(rest.substr(second + 1));
          while (!reason.empty() &&
                 (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
          }
        }
      }
      transfer->response.reason = std::move(reason);
      transfer->response.body.clear();
    }
    return bytes;
  }
};

Client& Client::Instance() {
  static Client client;
  return client;
}

Client::Client() {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    Log::Error("http: libcurl global initialisation failed");
  }
  _multi = curl_multi_init();
  if (_multi == nullptr) Log::Error("http: libcurl multi handle could not be created");
}

Client::~Client() {
  auto* multi = static_cast<CURLM*>(_multi);
  for (auto& transfer : _transfers) {
    if (multi != nullptr) curl_multi_remove_handle(multi, transfer->easy);
  }
  _transfers.clear();
  if (multi != nullptr) curl_multi_cleanup(multi);
  curl_global_cleanup();
}

std::shared_ptr<PendingRequest> Client::Send(Request request) {
  auto pending = std::make_shared<PendingRequest>();
  const std::string label = request.method + " " + request.url;
  auto fail = [&](const std::string& message) { return NotStarted(pending, label, message); };
  if (std::string refusal = detail::MethodRefusal(request.method); !refusal.empty()) {
    return fail(refusal);
  }
  if (_multi == nullptr) return fail("HTTP client is not available");

  auto transfer = std::make_unique<Transfer>();
  transfer->pending = pending;
  transfer->request = std::move(request);
  const Request& sent = transfer->request;
  if (std::string refusal = detail::HeaderRefusal(sent.headers); !refusal.empty()) {
    return fail(refusal);
  }
  for (const auto& [name, value] : sent.headers) {
    // "Name:" would tell libcurl to drop the header; "Name;" sends it with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
  }
  // libcurl waits for "100 Continue" before large POST bodies; form endpoints never send it.
  transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");

  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    return fail("libcurl handle could not be created");
  }
  transfer->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, sent.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A name lookup runs on a thread of libcurl's; removing a transfer (given up, cancelled, or at
  // exit) would otherwise wait on the main thread for the lookup to end, up to the system's own
  // limit (20 s and more with a stalled resolver): no frame is drawn and quitting hangs. The
  // lookup is left to finish on its own.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, sent.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(sent.maxRedirects, 0)));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(sent.connectTimeoutMs, 0L));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(sent.totalTimeoutMs, 0L));
  // Refuses a declared oversized body before any of it arrives; OnBody covers the rest. A body
  // that is thrown away has no size to refuse.
  if (!sent.discardBody) {
    curl_easy_setopt(
        easy, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::size_t>(
            sent.maxBodyBytes, static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max()))));
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
  if (sent.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, sent.body.data());
  }

  auto* multi = static_cast<CURLM*>(_multi);
  if (CURLMcode code = curl_multi_add_handle(multi, easy); code != CURLM_OK) {
    return fail(std::string("libcurl refused the transfer: ") + curl_multi_strerror(code));
  }
  _transfers.push_back(std::move(transfer));
  return pending;
}

void Client::Remove(Transfer& transfer) {
  curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer.easy);
  auto found = std::find_if(_transfers.begin(), _transfers.end(),
                            [&](const auto& held) { return held.get() == &transfer; });
  if (found != _transfers.end()) _transfers.erase(found);
}

void Client::Complete(Transfer& transfer, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  Response response = std::move(transfer.response);
  if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    response.body.clear();
    response.error = TooLargeMessage(transfer.request.maxBodyBytes);
  } else if (code != CURLE_OK) {
    response.body.clear();
    response.error = transfer.errorBuffer[0] != '\0' ? std::string(transfer.errorBuffer)
                                                     : std::string(curl_easy_strerror(code));
  } else {
    response.transportOk = true;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (response.reason.empty()) response.reason = StandardReason(response.status);
    if (response.status >= 400) response.error = detail::StatusError(response.status, response.reason);
  }
  if (!response.error.empty()) {
    Log::Debug("http: " + transfer.request.method + " " + transfer.request.url +
               " failed: " + response.error);
  }
  std::shared_ptr<PendingRequest> pending = transfer.pending;
  Remove(transfer);
  if (!pending->_cancelled) pending->Finish(std::move(response));
}

void Client::Poll() {
  auto* multi = static_cast<CURLM*>(_multi);
  if (multi == nullptr) return;
  // Cancelled transfers leave before libcurl touches them again.
  for (std::size_t index = _transfers.size(); index-- > 0;) {
    if (_transfers[index]->pending->_cancelled) Remove(*_transfers[index]);
  }
  if (_transfers.empty()) return;
  int running = 0;
  if (CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK) {
    Log::Debug(std::string("http: libcurl multi perform failed: ") + curl_multi_strerror(code));
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message dies with the handle's removal, so take what we need first.
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
    if (transfer != nullptr) Complete(*transfer, result);
  }
}

bool Client::AnyInFlight() const {
  return std::any_of(_transfers.begin(), _transfers.end(),
                     [](const auto& transfer) { return !transfer->pending->IsDone(); });
}

void Client::CancelAll() {
  for (auto& transfer : _transfers) transfer->pending->Cancel();
  while (!_transfers.empty()) Remove(*_transfers.back());
}

void Client::WaitForActivity(int timeoutMs) {
  if (_multi == nullptr) return;
  curl_multi_poll(static_cast<CURLM*>(_multi), nullptr, 0, timeoutMs, nullptr);
}

Response Fetch(Request request) {
  Client& client = Client::Instance();
  std::shared_ptr<PendingRequest> pending = client.Send(std::move(request));
  // Bounded only by the request's own timeouts; tools set totalTimeoutMs.
  while (true) {
    client.Poll();
    if (pending->IsDone()) break;
    client.WaitForActivity(kFetchWaitMs);
  }
  return pending->Result();
}

}  // namespace platform::http
