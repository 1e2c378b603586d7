#include "platform/InstallOffer.h"

#include <utility>

namespace platform {
namespace {

// A desktop game is installed already: there is never anything to offer.
class NoInstallOffer final : public InstallOffer {
 public:
  State Current() override { return State::Unavailable; }
  bool Ask() override { return false; }
};

std::unique_ptr<InstallOffer>& Slot() {
  static std::unique_ptr<InstallOffer> offer = std::make_unique<NoInstallOffer>();
  return offer;
}

}  // namespace

std::string_view ToString(InstallOffer::State state) {
  switch (state) {
    case InstallOffer::State::Unavailable:
      return "unavailable";
    case InstallOffer::State::Available:
      return "available";
    case InstallOffer::State::Asking:
      return "asking";
    case InstallOffer::State::Accepted:
      return "accepted";
    case InstallOffer::State::Dismissed:
      return "dismissed";
    case InstallOffer::State::Standalone:
      return "standalone";
    case InstallOffer::State::ManualOnly:
      return "manual";
  }
  // Reached only by a value outside the listed states.
  return "unavailable";
}

InstallOffer& Installation() { return *Slot(); }

// Passing null brings the default back. The previous offer is destroyed here, so a reference
// obtained earlier from Installation must not be used afterwards.
void SetInstallation(std::unique_ptr<InstallOffer> offer) {
  Slot() = offer != nullptr ? std::move(offer) : std::make_unique<NoInstallOffer>();
}

}  // namespace platform
