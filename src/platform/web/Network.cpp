// Reachability in a browser page: what the browser says (navigator.onLine). It is true on any
// network link, the same meaning as an interface that is up on the desktop.
#include "platform/Network.h"

#include <emscripten/emscripten.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> forcedOffline{false};

}  // namespace

bool HasNetworkConnection() {
  if (forcedOffline.load()) return false;
  return EM_ASM_INT({ return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; }) != 0;
}

void ForceOffline(bool offline) { forcedOffline.store(offline); }

}  // namespace platform
