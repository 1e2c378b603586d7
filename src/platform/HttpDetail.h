#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Http.h"

// What the HTTP transports (the desktop's and the page's) share: the checks before a request
// is sent, and what a finished response is. A transport only moves bytes and reports them here.
namespace platform::http::detail {

// The standard reason phrase of `status`, or empty for an unusual one. HTTP/2 and some servers
// send none; the error text still names the status.
std::string StandardReason(long status);
// The error text of a reply larger than the request allows.
std::string TooLargeMessage(std::size_t cap);
// The error text of a final status of 400 or more: "<status> <reason>".
std::string StatusError(long status, const std::string& reason);
// Header names and values are refused when they hold a line break (they would end the header).
bool HasLineBreak(std::string_view text);
// Why no transport sends `method` (only GET and POST are), or empty when it may be sent.
std::string MethodRefusal(const std::string& method);
// Why no transport sends `headers` (the first with an empty name, a colon in its name or a
// line break), or empty when they may be sent.
std::string HeaderRefusal(const std::vector<std::pair<std::string, std::string>>& headers);
// Why `request` is not sent at all (method, address scheme, headers), or empty.
std::string Refusal(const Request& request);

// What a transport moved for one request, as it ended.
struct Moved {
  bool replied{false};  // a whole reply arrived (of any status)
  // The transport stopped reading because the body passed the request's cap (declared or
  // counted). Never set for a request that discards its body.
  bool overCap{false};
  long status{0};
  std::string reason;  // the final status line's phrase as sent; may be empty
  std::string body;
  std::string transportError;  // why no reply arrived
};

// The one decision of what a request's response is: a body over the cap is an error (unless
// it is discarded, which no cap applies to), a transport failure keeps no body, a discarded
// body stays empty, and a status of 400 or more is an error that keeps its body.
Response Settle(const Request& request, Moved moved);

// The seam a transport fills. It owns its transfers; Client has already refused what may not
// be sent. Main thread only.
class Transport {
 public:
  virtual ~Transport() = default;
  // Starts `request` for `pending`; returns why it could not start, or empty.
  virtual std::string Start(std::shared_ptr<PendingRequest> pending, Request request) = 0;
  // Moves bytes without blocking and delivers every finished transfer (Access::Deliver).
  virtual void Poll() = 0;
  virtual bool AnyInFlight() const = 0;
  // Cancels every transfer's request (each reports "cancelled") and lets go of what it can.
  virtual void CancelAll() = 0;
  // False where the thread may not block (a page): Fetch refuses there.
  virtual bool CanWait() const = 0;
  virtual void WaitForActivity(int timeoutMs) = 0;
};

// The platform's transport (HttpCurl.cpp on the desktop, web/HttpFetch.cpp in a page).
std::unique_ptr<Transport> MakeTransport();

// The transports' way into a request's outcome.
struct Access {
  static bool IsCancelled(const PendingRequest& pending) { return pending._cancelled; }
  static bool IsDone(const PendingRequest& pending) { return pending._done; }
  // Settles what was moved for `request` and hands it to `pending`, unless it was cancelled.
  static void Deliver(PendingRequest& pending, const Request& request, Moved moved);
  static void Finish(PendingRequest& pending, Response response) {
    pending.Finish(std::move(response));
  }
};

}  // namespace platform::http::detail
