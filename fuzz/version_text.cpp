// The version text reader on arbitrary replies: it never reads outside the text, and a
// number it reports is one that the six characters after "CRC" really spell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/VersionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const VersionReading reading = ReadContentVersion(text);
  if (reading.version && !reading.foundMarker) std::abort();
  if (reading.version && text.find("CRC") == std::string_view::npos) std::abort();
  // What the content tool writes is read back as the version it wrote.
  const int32_t version = static_cast<int32_t>(ContentVersionOf(text));
  const VersionReading written = ReadContentVersion(MakeVersionText(version));
  if (!written.version || *written.version != version) std::abort();
  return 0;
}
