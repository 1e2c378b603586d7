#pragma once

#include <memory>

#include "platform/InstallOffer.h"

namespace platform::web {

// The browser's install offer as the page's script (page/app.js, window.dorimbaInstall) keeps
// it: the deferred `beforeinstallprompt`, the player's answer, `appinstalled`, standalone mode.
std::unique_ptr<InstallOffer> MakePageInstallOffer();

}  // namespace platform::web
