// The mail-link escape on arbitrary bytes: the result is plain ASCII without blanks or any of
// the escaped characters, and decoding it gives back exactly the bytes that went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "community/SupportManager.h"

namespace {
int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;  // upper-case digits are never written
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string escaped = SupportManager::MyEscapeURL(input);
  std::string decoded;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(escaped[i]);
    if (byte <= 32 || byte > 126) std::abort();
    if (escaped[i] != '%') {
      if (std::string_view("!\"#$&'+,/:;<=>?@[\\]^`{|}").find(escaped[i]) != std::string_view::npos)
        std::abort();
      decoded.push_back(escaped[i]);
      continue;
    }
    if (i + 2 >= escaped.size()) std::abort();  // a cut-off escape
    const int high = HexValue(escaped[i + 1]);
    const int low = HexValue(escaped[i + 2]);
    if (high < 0 || low < 0) std::abort();
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (decoded != input) std::abort();
  return 0;
}
