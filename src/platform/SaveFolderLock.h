#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Two games on one save folder would each keep their own counters and the last one to write a
// key would win, so a folder is used by one process at a time. On the desktop the lock is an
// advisory lock on "dorimba.lock" inside the folder: it goes away with the process, even after
// a kill. On the page it is the browser's lock between tabs (src/platform/web/SaveFolderLock.cpp).
enum class SaveFolderLockResult {
  kHeld,         // this process now holds the folder
  kInUse,        // another process holds it; `detail` names it
  kUnavailable,  // no lock file can be made because nobody can write the folder; `detail` says why
  kRefused,      // the folder could be shared but cannot be locked (the lock's name taken by a
                 // folder, a link or a device, a failing lock call); `detail` says why
};

// Takes the folder for this process until ReleaseSaveFolder or the end of the process.
// Never waits.
SaveFolderLockResult LockSaveFolder(const std::filesystem::path& folder, std::string* detail);
void ReleaseSaveFolder();

}  // namespace platform
