// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
#include "platform/SaveFolderLock.h"

#include <emscripten/emscripten.h>

#include "platform/Log.h"

namespace platform {

// The page's script asks the browser for the folder's lock (navigator.locks) before the
// program starts, since the answer comes asynchronously (src/platform/web/pre.js); this reads
// what it got. A browser without the lock API cannot be asked: the tab plays as the only one.
SaveFolderLockResult LockSaveFolder(const std::filesystem::path&, std::string* detail) {
  const int state = EM_ASM_INT({
    var state = Module['dorimbaSaveLock'];
    if (state === 'held') return 1;
    if (state === 'busy') return 2;
    return state === undefined ? 0 : 3;
  });
  switch (state) {
    case 1:
      return SaveFolderLockResult::kHeld;
    case 2:
      if (detail != nullptr) *detail = "the game is open in another tab";
      return SaveFolderLockResult::kInUse;
    case 0:
      Log::Debug("save folder: this browser has no lock between tabs; a second tab is not kept out");
      return SaveFolderLockResult::kHeld;
    default:
      Log::Error("save folder: the browser refused the lock between tabs; a second tab is not kept out");
      return SaveFolderLockResult::kHeld;
  }
}

// The lock goes with the page.
void ReleaseSaveFolder() {}

}  // namespace platform
