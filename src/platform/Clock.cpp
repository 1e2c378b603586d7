#include "platform/Clock.h"

#include <ctime>
#include <optional>

namespace platform::Clock {
namespace {
std::optional<Reading>& Fixed() {
  static std::optional<Reading> fixed;
  return fixed;
}
}  // namespace

Reading Now() {
  if (Fixed()) return *Fixed();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  Reading reading{static_cast<int64_t>(now), 0};
  // The zone's offset at this instant, summer time included; UTC when the system has none.
  if (localtime_r(&now, &local) != nullptr)
    reading.offsetMinutes = static_cast<int32_t>(local.tm_gmtoff / 60);
  return reading;
}

void SetFixed(Reading reading) { Fixed() = reading; }
void UseDevice() { Fixed().reset(); }
bool IsFixed() { return Fixed().has_value(); }

}  // namespace platform::Clock
