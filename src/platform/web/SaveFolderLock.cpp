#include "platform/SaveFolderLock.h"

namespace platform {

// A browser tab's storage belongs to that tab's page: there is no second process to keep out.
SaveFolderLockResult LockSaveFolder(const std::filesystem::path&, std::string* detail) {
  if (detail != nullptr) *detail = "not needed";
  return SaveFolderLockResult::kNotNeeded;
}
void ReleaseSaveFolder() {}

}  // namespace platform
