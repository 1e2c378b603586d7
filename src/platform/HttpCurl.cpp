// The desktop's HTTP transport: libcurl's multi interface, driven without blocking from Poll.
// It only moves bytes; what the response is, is settled by the shared part.
#include <curl/curl.h>

#include <algorithm>
#include <limits>

#include "platform/Http.h"
#include "platform/HttpDetail.h"
#include "platform/Log.h"

namespace platform::http::detail {
namespace {

struct CurlTransfer {
  CURL* easy{nullptr};
  curl_slist* headerList{nullptr};
  std::shared_ptr<PendingRequest> pending;
  Request request;  // owns the POST body that libcurl reads from
  Moved moved;
  char errorBuffer[CURL_ERROR_SIZE]{};

  ~CurlTransfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headerList != nullptr) curl_slist_free_all(headerList);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<CurlTransfer*>(user);
    const size_t bytes = size * count;
    if (Access::IsCancelled(*transfer->pending)) return 0;
    if (transfer->request.discardBody) return bytes;
    if (bytes > transfer->request.maxBodyBytes - transfer->moved.body.size()) {
      transfer->moved.overCap = true;
      return 0;  // aborts the transfer with a write error
    }
    transfer->moved.body.append(data, bytes);
    return bytes;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<CurlTransfer*>(user);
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
      transfer->moved.reason = std::move(reason);
      transfer->moved.body.clear();
    }
    return bytes;
  }
};

class CurlTransport final : public Transport {
 public:
  CurlTransport() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      Log::Error("http: libcurl global initialisation failed");
    }
    _multi = curl_multi_init();
    if (_multi == nullptr) Log::Error("http: libcurl multi handle could not be created");
  }

  ~CurlTransport() override {
    for (auto& transfer : _transfers) {
      if (_multi != nullptr) curl_multi_remove_handle(_multi, transfer->easy);
    }
    _transfers.clear();
    if (_multi != nullptr) curl_multi_cleanup(_multi);
    curl_global_cleanup();
  }

  std::string Start(std::shared_ptr<PendingRequest> pending, Request request) override {
    if (_multi == nullptr) return "HTTP client is not available";
    auto transfer = std::make_unique<CurlTransfer>();
    transfer->pending = std::move(pending);
    transfer->request = std::move(request);
    const Request& sent = transfer->request;
    for (const auto& [name, value] : sent.headers) {
      // "Name:" would tell libcurl to drop the header; "Name;" sends it with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
    }
    // libcurl waits for "100 Continue" before large POST bodies; form endpoints never send it.
    transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");

    CURL* easy = curl_easy_init();
    if (easy == nullptr) return "libcurl handle could not be created";
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, sent.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A name lookup runs on a thread of libcurl's; removing a transfer (given up, cancelled, or
    // at exit) would otherwise wait on the main thread for the lookup to end, up to the system's
    // own limit (20 s and more with a stalled resolver): no frame is drawn and quitting hangs.
    // The lookup is left to finish on its own.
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
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(std::min<std::size_t>(
                           sent.maxBodyBytes,
                           static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max()))));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    if (sent.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(sent.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, sent.body.data());
    }

    if (CURLMcode code = curl_multi_add_handle(_multi, easy); code != CURLM_OK) {
      return std::string("libcurl refused the transfer: ") + curl_multi_strerror(code);
    }
    _transfers.push_back(std::move(transfer));
    return {};
  }

  void Poll() override {
    if (_multi == nullptr) return;
    // Cancelled transfers leave before libcurl touches them again.
    for (std::size_t index = _transfers.size(); index-- > 0;) {
      if (Access::IsCancelled(*_transfers[index]->pending)) Remove(*_transfers[index]);
    }
    if (_transfers.empty()) return;
    int running = 0;
    if (CURLMcode code = curl_multi_perform(_multi, &running); code != CURLM_OK) {
      Log::Debug(std::string("http: libcurl multi perform failed: ") + curl_multi_strerror(code));
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      // The message dies with the handle's removal, so take what we need first.
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      CurlTransfer* transfer = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
      if (transfer != nullptr) Complete(*transfer, result);
    }
  }

  bool AnyInFlight() const override {
    return std::any_of(_transfers.begin(), _transfers.end(),
                       [](const auto& transfer) { return !Access::IsDone(*transfer->pending); });
  }

  void CancelAll() override {
    for (auto& transfer : _transfers) transfer->pending->Cancel();
    while (!_transfers.empty()) Remove(*_transfers.back());
  }

  bool CanWait() const override { return true; }

  void WaitForActivity(int timeoutMs) override {
    if (_multi == nullptr) return;
    curl_multi_poll(_multi, nullptr, 0, timeoutMs, nullptr);
  }

 private:
  void Remove(CurlTransfer& transfer) {
    curl_multi_remove_handle(_multi, transfer.easy);
    auto found = std::find_if(_transfers.begin(), _transfers.end(),
                              [&](const auto& held) { return held.get() == &transfer; });
    if (found != _transfers.end()) _transfers.erase(found);
  }

  void Complete(CurlTransfer& transfer, CURLcode code) {
    Moved moved = std::move(transfer.moved);
    if (code == CURLE_FILESIZE_EXCEEDED) moved.overCap = true;
    if (code == CURLE_OK) {
      moved.replied = true;
      curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &moved.status);
    } else {
      moved.transportError = transfer.errorBuffer[0] != '\0'
                                 ? std::string(transfer.errorBuffer)
                                 : std::string(curl_easy_strerror(code));
    }
    Access::Deliver(*transfer.pending, transfer.request, std::move(moved));
    Remove(transfer);
  }

  CURLM* _multi{nullptr};
  std::vector<std::unique_ptr<CurlTransfer>> _transfers;
};

}  // namespace

std::unique_ptr<Transport> MakeTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace platform::http::detail
