// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
// Reachability in a browser page: what the browser says (navigator.onLine). It is true on any
// network link, the same meaning as an interface that is up on the desktop.
#include "platform/NetworkDetail.h"

#include <emscripten/emscripten.h>

namespace platform::detail {

bool DeviceHasNetwork() {
  return EM_ASM_INT({ return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; }) != 0;
}

}  // namespace platform::detail
