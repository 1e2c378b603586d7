/*
 * Applies one set of rules to HTTP requests and replies and leaves the moving of bytes to a
 * Transport. Send runs the checks behind Refusal, then hands the request to the transport; a
 * refusal at either step finishes the handle before Send returns. Once started, a transfer
 * advances through Client::Poll, and the transport reports its end to Access::Deliver, which lets
 * Settle build the Response and stores it unless the caller has cancelled. Fetch wraps the same
 * path in a loop that blocks. The form and URL helpers at the end are independent of the client.
 */
#include "platform/Http.h"

#include <array>
#include <cctype>

#include "platform/HttpDetail.h"
#include "platform/Log.h"

namespace platform::http {
namespace detail {
namespace {

struct ReasonEntry {
  long status;
  const char* reason;
};

constexpr std::array kStandardReasons{
    ReasonEntry{200, "OK"},
    ReasonEntry{201, "Created"},
    ReasonEntry{202, "Accepted"},
    ReasonEntry{204, "No Content"},
    ReasonEntry{301, "Moved Permanently"},
    ReasonEntry{302, "Found"},
    ReasonEntry{303, "See Other"},
    ReasonEntry{304, "Not Modified"},
    ReasonEntry{307, "Temporary Redirect"},
    ReasonEntry{308, "Permanent Redirect"},
    ReasonEntry{400, "Bad Request"},
    ReasonEntry{401, "Unauthorized"},
    ReasonEntry{403, "Forbidden"},
    ReasonEntry{404, "Not Found"},
    ReasonEntry{405, "Method Not Allowed"},
    ReasonEntry{408, "Request Timeout"},
    ReasonEntry{409, "Conflict"},
    ReasonEntry{410, "Gone"},
    ReasonEntry{413, "Payload Too Large"},
    ReasonEntry{429, "Too Many Requests"},
    ReasonEntry{500, "Internal Server Error"},
    ReasonEntry{501, "Not Implemented"},
    ReasonEntry{502, "Bad Gateway"},
    ReasonEntry{503, "Service Unavailable"},
    ReasonEntry{504, "Gateway Timeout"},
};

}  // namespace

std::string StandardReason(long status) {
  for (const ReasonEntry& entry : kStandardReasons) {
    if (entry.status == status) return entry.reason;
  }
  return {};
}

std::string TooLargeMessage(std::size_t cap) {
  return "reply body exceeds the limit of " + std::to_string(cap) + " bytes";
}

// With no reason the text is the bare number: 404 and "Not Found" give "404 Not Found", while 404
// and an empty reason give "404".
std::string StatusError(long status, const std::string& reason) {
  std::string error = std::to_string(status);
  if (!reason.empty()) error += " " + reason;
  return error;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// The comparison is case-sensitive, so "get" is refused like any unknown method.
std::string MethodRefusal(const std::string& method) {
  if (method == "GET" || method == "POST") return {};
  return "unsupported method \"" + method + "\"";
}

std::string HeaderRefusal(const std::vector<std::pair<std::string, std::string>>& headers) {
  for (const auto& [name, value] : headers) {
    // A colon in the name would move the point where name and value are split. An empty value is
    // accepted.
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
        name.find(':') != std::string::npos) {
      return "invalid header \"" + name + "\"";
    }
  }
  return {};
}

namespace {

// Only `text` is folded to lower case, so `prefix` must be given in lower case or it can never
// match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t index = 0; index < prefix.size(); ++index) {
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(text[index])) != prefix[index]) return false;
  }
  return true;
}

}  // namespace

std::string Refusal(const Request& request) {
  if (std::string refusal = MethodRefusal(request.method); !refusal.empty()) return refusal;
  if (!StartsWithNoCase(request.url, "http://") && !StartsWithNoCase(request.url, "https://")) {
    return "only http:// and https:// addresses are fetched";
  }
  return HeaderRefusal(request.headers);
}

Response Settle(const Request& request, Moved moved) {
  Response response;
  // The cap is tested before `replied` because a transport that stops at the cap has no whole
  // reply, and the caller would otherwise see a plain transport error. Comparing the size as well
  // catches a body whose transport did not set overCap. With a cap of 10, a body of 10 bytes
  // passes and one of 11 is refused.
  if (!request.discardBody && (moved.overCap || moved.body.size() > request.maxBodyBytes)) {
    response.error = TooLargeMessage(request.maxBodyBytes);
    return response;
  }
  if (!moved.replied) {
    response.error =
        moved.transportError.empty() ? "the request failed" : std::move(moved.transportError);
    return response;
  }
  // From here on a reply exists, so transportOk is true even for a 404 or 500; such a response has
  // both transportOk and an error text.
  response.transportOk = true;
  response.status = moved.status;
  // An empty phrase is filled in from the table, so status 503 without one still ends as "503
  // Service Unavailable".
  response.reason = moved.reason.empty() ? StandardReason(moved.status) : std::move(moved.reason);
  if (!request.discardBody) response.body = std::move(moved.body);
  // The body of an error page stays: a caller may show or log what the server said.
  if (response.status >= 400) response.error = StatusError(response.status, response.reason);
  return response;
}

void Access::Deliver(PendingRequest& pending, const Request& request, Moved moved) {
  Response response = Settle(request, std::move(moved));
  if (!response.error.empty()) {
    Log::Debug("http: " + request.method + " " + request.url + " failed: " + response.error);
  }
  // A cancelled request already holds its "cancelled" result, which the caller may have read; a
  // late reply must not replace it.
  if (!pending._cancelled) pending.Finish(std::move(response));
}

}  // namespace detail

namespace {

// Upper limit of a single wait in Fetch, not of the whole request; socket activity ends the wait
// sooner.
constexpr int kFetchWaitMs{100};

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

void AppendEscaped(std::string& out, std::string_view text, bool blankAsPlus) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (char character : text) {
    // The byte must be unsigned before it is shifted, or a negative char would give a negative
    // index into kHex. For example, 0xC3 splits into 12 and 3 and is written "%C3".
    const auto byte = static_cast<unsigned char>(character);
    if (IsUnreserved(byte)) {
      out.push_back(character);
    } else if (byte == ' ' && blankAsPlus) {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

}  // namespace

void PendingRequest::Cancel() {
  // A request that has finished keeps its result; cancelling it changes nothing.
  if (_done) return;
  // Transports look at this flag to drop the transfer, and Deliver looks at it to discard a late
  // outcome.
  _cancelled = true;
  Response response;
  response.error = "cancelled";
  Finish(std::move(response));
}

void PendingRequest::Finish(Response response) {
  _response = std::move(response);
  _done = true;
}

Client& Client::Instance() {
  static Client client;
  return client;
}

Client::Client() : _transport(detail::MakeTransport()) {}

// Defined here because the public header only forward-declares Transport, and destroying the
// unique_ptr needs the complete type.
Client::~Client() = default;

std::shared_ptr<PendingRequest> Client::Send(Request request) {
  auto pending = std::make_shared<PendingRequest>();
  // Taken before Start, which moves the request away; the log line below still needs method and
  // address.
  const std::string label = request.method + " " + request.url;
  std::string refusal = detail::Refusal(request);
  if (refusal.empty() && _transport == nullptr) refusal = "HTTP client is not available";
  // Each check runs only while `refusal` is empty, so the first reason wins and Start sees only
  // requests that passed the others.
  if (refusal.empty()) refusal = _transport->Start(pending, std::move(request));
  if (!refusal.empty()) {
    Log::Debug("http: " + label + " not started: " + refusal);
    Response response;
    response.error = std::move(refusal);
    detail::Access::Finish(*pending, std::move(response));
  }
  return pending;
}

void Client::Poll() {
  if (_transport != nullptr) _transport->Poll();
}

bool Client::AnyInFlight() const { return _transport != nullptr && _transport->AnyInFlight(); }

void Client::CancelAll() {
  if (_transport != nullptr) _transport->CancelAll();
}

void Client::WaitForActivity(int timeoutMs) {
  if (_transport != nullptr && _transport->CanWait()) _transport->WaitForActivity(timeoutMs);
}

Response Fetch(Request request) {
  Client& client = Client::Instance();
  // Checked before sending, because the loop below would never let the thread go where blocking is
  // not possible.
  if (client._transport == nullptr || !client._transport->CanWait()) {
    Response response;
    response.error =
        "a page cannot wait for a request (" + request.method + " " + request.url + ")";
    return response;
  }
  std::shared_ptr<PendingRequest> pending = client.Send(std::move(request));
  // Bounded only by the request's own timeouts; tools set totalTimeoutMs.
  while (true) {
    // Polling comes before the test and the wait, so a request refused by Send returns without
    // waiting. Poll also drives other transfers of the shared client.
    client.Poll();
    if (pending->IsDone()) break;
    client.WaitForActivity(kFetchWaitMs);
  }
  return pending->Result();
}

std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Every field adds at least "=", so an empty body reliably means that this is the first field.
    if (!body.empty()) body.push_back('&');
    AppendEscaped(body, name, true);
    body.push_back('=');
    AppendEscaped(body, value, true);
  }
  return body;
}

std::string UrlDecodeForm(std::string_view encoded) {
  std::string decoded;
  decoded.reserve(encoded.size());
  for (std::size_t index = 0; index < encoded.size(); ++index) {
    const char character = encoded[index];
    if (character == '+') {
      decoded.push_back(' ');
    } else if (character == '%' && index + 2 < encoded.size() &&
               HexValue(encoded[index + 1]) >= 0 && HexValue(encoded[index + 2]) >= 0) {
      decoded.push_back(
          static_cast<char>(HexValue(encoded[index + 1]) * 16 + HexValue(encoded[index + 2])));
      index += 2;
    } else {
      decoded.push_back(character);
    }
  }
  return decoded;
}

std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> fields;
  if (body.empty()) return fields;
  std::size_t start = 0;
  while (true) {
    std::size_t end = body.find('&', start);
    // Splitting happens before decoding, so an escaped "%26" or "%3D" stays inside its field.
    // "a=1&b" gives ("a", "1") and ("b", ""), only the first "=" of a pair separates, and a
    // trailing "&" adds a pair of empty strings.
    std::string_view pair = body.substr(start, end == std::string_view::npos ? end : end - start);
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      fields.emplace_back(UrlDecodeForm(pair), std::string());
    } else {
      fields.emplace_back(UrlDecodeForm(pair.substr(0, equals)),
                          UrlDecodeForm(pair.substr(equals + 1)));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

std::string UrlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, false);
  return out;
}

}  // namespace platform::http
