#pragma once

#include <memory>
#include <string_view>

namespace platform {

// The browser's offer to install the game as an app: an icon on the home screen and a window
// of its own. Only a browser page can have one; the desktop's stand-in never offers.
class InstallOffer {
 public:
  enum class State {
    Unavailable,  // nothing to offer: the desktop, or a browser that has not said it can install
    Available,    // the browser said it can install the page; Ask() shows its prompt
    Asking,       // the browser's own prompt is on screen
    Accepted,     // the player installed the game (from our prompt or from the browser's menu)
    Dismissed,    // the player turned the browser's prompt down
    Standalone,   // running as the installed app
    ManualOnly,   // the browser installs only from its own menu and never offers (Safari on
                  // iPhone and iPad: Share, then "Add to Home Screen"); Ask() does nothing
  };

  virtual ~InstallOffer() = default;
  // Asked every frame while the title screen shows; cheap.
  virtual State Current() = 0;
  // Shows the browser's prompt. False, and nothing happens, unless the state is Available.
  virtual bool Ask() = 0;
};

std::string_view ToString(InstallOffer::State state);

// The offer in use: the stand-in unless the page backend (or a test) put another in place.
InstallOffer& Installation();
// Puts `offer` in place; null brings the stand-in back.
void SetInstallation(std::unique_ptr<InstallOffer> offer);

}  // namespace platform
