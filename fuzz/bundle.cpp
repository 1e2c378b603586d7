// Reading a downloaded bundle: arbitrary bytes as a zip held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Bundle.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::Log::SetQuiet(true);
  std::string error;
  auto bundle = platform::Bundle::FromZipBytes(
      std::string(reinterpret_cast<const char*>(data), size), 64 * 1024, &error);
  if (bundle) {
    for (const auto& name : bundle->EntryNames()) (void)bundle->LoadText(name);
    (void)bundle->LoadText("ttsDorimbaData.json");
  }
  return 0;
}
