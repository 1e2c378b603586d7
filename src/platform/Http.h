#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

struct Request {
  std::string method{"GET"};  // "GET" or "POST"; anything else fails at once
  std::string url;            // http:// or https:// only
  std::string body;           // POST body
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. Content-Type
  std::size_t maxBodyBytes{16u * 1024 * 1024};  // larger replies are refused with an error
  // The reply body is read off the connection and thrown away as it arrives: Response::body
  // stays empty and maxBodyBytes does not apply. For callers that judge by the status alone.
  bool discardBody{false};
  long connectTimeoutMs{10000};
  long totalTimeoutMs{0};  // 0 = none: callers apply their own game-time budget
  int maxRedirects{5};
};

struct Response {
  bool transportOk{false};  // completed without a transport failure
  long status{0};
  std::string reason;  // reason phrase of the final status line, e.g. "Not Found"
  std::string body;
  // Empty on success; otherwise the transport's message, or for status >= 400
  // "<status> <reason>" (e.g. "404 Not Found").
  std::string error;
};

namespace detail {
struct Access;
class Transport;
}  // namespace detail

// One request in flight. Shared between the client and the caller; the caller may drop its
// reference at any time and the transfer still runs to its end. Main thread only.
class PendingRequest {
 public:
  bool IsDone() const { return _done; }
  // Valid once IsDone().
  const Response& Result() const { return _response; }
  // Aborts the transfer; IsDone() becomes true at once with error "cancelled".
  void Cancel();

 private:
  friend struct detail::Access;
  void Finish(Response response);

  bool _done{false};
  bool _cancelled{false};
  Response _response;
};

// Process-wide HTTP client. Transfers advance only inside Poll(), which the engine calls once
// per frame on the main thread. What a finished response is, is decided here alike for every
// transport; the transport (the desktop's or the page's) only moves the bytes.
class Client {
 public:
  static Client& Instance();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts a request; the outcome is reported through the returned handle.
  std::shared_ptr<PendingRequest> Send(Request request);
  // Drives every transfer without blocking and completes the finished ones.
  void Poll();
  bool AnyInFlight() const;
  // Cancels every transfer in flight (each reports "cancelled").
  void CancelAll();
  // Blocks up to timeoutMs for socket activity of the transfers in flight (at once when there
  // is none, and always in a page, which cannot block); a frame loop waits here instead of
  // sleeping so that a reply is taken when it comes.
  void WaitForActivity(int timeoutMs);

 private:
  Client();
  friend Response Fetch(Request request);

  std::unique_ptr<detail::Transport> _transport;
};

// Blocking helper for tools and tests: sends and polls until done. Never use it in game code.
Response Fetch(Request request);

// Form body "k1=v1&k2=v2" in the application/x-www-form-urlencoded encoding of UTF-8: bytes
// A-Z a-z 0-9 - . _ ~ are kept, a blank becomes "+", every other byte "%XX" (upper-case hex).
std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields);
// Decodes one form component: "+" is a blank and "%XX" a byte; a "%" not followed by two hex
// digits is kept as it is.
std::string UrlDecodeForm(std::string_view encoded);
// Splits a form body back into its pairs, in order; the inverse of FormUrlEncode.
std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view body);
// Percent-encodes text for a URL component (query value, mailto subject): like the form
// encoding, but a blank becomes "%20".
std::string UrlEscape(std::string_view text);

}  // namespace platform::http
