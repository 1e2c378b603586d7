// Form encoding against its decoder: whatever the fields hold, decoding the encoded body
// gives the fields back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/Http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Fields are separated by NUL bytes in the input; name and value by the first 0x01.
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  while (start <= input.size() && fields.size() < 8) {
    std::size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    const std::string piece = input.substr(start, end - start);
    const std::size_t split = piece.find('\x01');
    if (split == std::string::npos) {
      fields.emplace_back("entry." + std::to_string(fields.size()), piece);
    } else {
      fields.emplace_back(piece.substr(0, split), piece.substr(split + 1));
    }
    start = end + 1;
  }
  const std::string body = platform::http::FormUrlEncode(fields);
  if (platform::http::ParseForm(body) != fields) std::abort();
  (void)platform::http::UrlDecodeForm(input);
  return 0;
}
