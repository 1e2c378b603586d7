#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the HTTP backends (libcurl on the desktop, the browser's fetch on the web) say alike.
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
// Why neither backend sends `method` (only GET and POST are), or empty when it may be sent.
std::string MethodRefusal(const std::string& method);
// Why neither backend sends `headers` (the first with an empty name, a colon in its name or a
// line break), or empty when they may be sent.
std::string HeaderRefusal(const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace platform::http::detail
