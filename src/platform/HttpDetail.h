#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace platform::http::detail
