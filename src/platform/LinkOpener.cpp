#include "platform/LinkOpener.h"

#include <algorithm>
#include <utility>

#include "platform/LinkOpenerDetail.h"
#include "platform/Log.h"

namespace platform::LinkOpener {
namespace {

#ifdef __APPLE__
constexpr const char* kDefaultOpener = "open";
#else
constexpr const char* kDefaultOpener = "xdg-open";
#endif

struct OpenerState {
  Mode mode{Mode::Record};
  std::filesystem::path opener{kDefaultOpener};
  std::string lastLink;
};

OpenerState& State() {
  static OpenerState state;
  return state;
}

// Why a link is refused, or empty when it may be handed over. A leading "-" would be read as
// an option by the opener; control characters have no place in a link and a NUL would cut it.
std::string Refusal(std::string_view link) {
  if (link.empty()) return "the link is empty";
  if (link.front() == '-') return "the link starts with '-'";
  const bool hasControl = std::any_of(link.begin(), link.end(), [](char character) {
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7f;
  });
  if (hasControl) return "the link holds control characters";
  return {};
}

}  // namespace

void SetMode(Mode mode) { State().mode = mode; }
Mode CurrentMode() { return State().mode; }

void SetOpenerPath(std::filesystem::path opener) {
  State().opener = opener.empty() ? std::filesystem::path(kDefaultOpener) : std::move(opener);
}
const std::filesystem::path& OpenerPath() { return State().opener; }

bool Open(std::string_view link) {
  detail::Collect(false);
  if (const std::string refusal = Refusal(link); !refusal.empty()) {
    Log::Error("link not opened: " + refusal);
    return false;
  }
  OpenerState& state = State();
  state.lastLink.assign(link);
  if (state.mode == Mode::Record) {
    Log::Debug("link recorded, not opened: " + state.lastLink);
    return true;
  }
  Log::Debug("opening link: " + state.lastLink);
  return detail::Launch(state.opener, state.lastLink);
}

const std::string& LastOpenedLink() { return State().lastLink; }
void ClearLastOpenedLink() { State().lastLink.clear(); }

void WaitForLaunched() { detail::Collect(true); }

}  // namespace platform::LinkOpener
