// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
#include "platform/web/PageInstallOffer.h"

#include <emscripten/emscripten.h>

namespace platform::web {
namespace {

// 0 unavailable (also a page without app.js), 1 available, 2 asking, 3 accepted, 4 dismissed,
// 5 standalone, 6 manual.
EM_JS(int, dorimba_install_state, (), {
  var install = window['dorimbaInstall'];
  if (!install) return 0;
  var index = ['unavailable', 'available', 'asking', 'accepted', 'dismissed', 'standalone', 'manual']
      .indexOf(String(install['state']()));
  return index < 0 ? 0 : index;
});

// Yields 1 only if the script exists and its ask() returns something truthy.
EM_JS(int, dorimba_install_ask, (), {
  var install = window['dorimbaInstall'];
  return install && install['ask']() ? 1 : 0;
});

class PageInstallOffer final : public InstallOffer {
 public:
  State Current() override {
    switch (dorimba_install_state()) {
      case 1: return State::Available;
      case 2: return State::Asking;
      case 3: return State::Accepted;
      case 4: return State::Dismissed;
      case 5: return State::Standalone;
      case 6: return State::ManualOnly;
      default: return State::Unavailable;
    }
  }

  bool Ask() override { return dorimba_install_ask() != 0; }
};

}  // namespace

std::unique_ptr<InstallOffer> MakePageInstallOffer() { return std::make_unique<PageInstallOffer>(); }

}  // namespace platform::web
