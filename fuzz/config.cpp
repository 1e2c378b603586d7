// Configuration text of arbitrary bytes: it loads or is refused with a reason, never crashes,
// and a time setting read afterwards stays within its range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Config.h"
#include "platform/Log.h"

namespace {
const platform::ConfigSetting kTime{"fuzz.seconds", "5", "a time setting with a range", 0.25,
                                    600.0};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::Log::SetQuiet(true);
  platform::Config::Clear();
  std::string error;
  const bool loaded = platform::Config::LoadText(
      std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!loaded && error.empty()) __builtin_trap();
  (void)platform::Config::ReportUnknownKeys();
  const double seconds = kTime.Number();
  if (!(seconds >= 0.25 && seconds <= 600.0)) __builtin_trap();
  return 0;
}
