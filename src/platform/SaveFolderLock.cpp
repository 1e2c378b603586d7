/*
 * Claims a save folder with a non-blocking flock on a file inside it and keeps the descriptor open
 * as long as the claim lasts. The holder writes its process id into that file, so a refused
 * process can name it in its message. In a browser build no lock is taken.
 */
#include "platform/SaveFolderLock.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace platform {

#if defined(__EMSCRIPTEN__)

// A browser tab's storage belongs to that tab's page: there is no second process to keep out.
SaveFolderLockResult LockSaveFolder(const std::filesystem::path&, std::string* detail) {
  if (detail != nullptr) *detail = "not needed";
  return SaveFolderLockResult::kNotNeeded;
}
void ReleaseSaveFolder() {}

#else

namespace {
int gLockDescriptor = -1;
}  // namespace

SaveFolderLockResult LockSaveFolder(const std::filesystem::path& folder, std::string* detail) {
  // flock belongs to the open file, so opening the same folder again would collide with this
  // process's own lock. The earlier claim is therefore gone even when the new one fails.
  ReleaseSaveFolder();
  const std::filesystem::path file = folder / "dorimba.lock";
  // No O_TRUNC: the file is opened before it is locked, and truncating would wipe the holder's id.
  // O_CLOEXEC keeps programs started through exec from inheriting the lock.
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    if (detail != nullptr) *detail = "cannot open " + file.string() + ": " + std::strerror(errno);
    return SaveFolderLockResult::kUnavailable;
  }
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because later calls may overwrite errno.
    const int problem = errno;
    if (problem == EWOULDBLOCK) {
      // The holder wrote its process id into the file; it helps the player find it.
      char text[32] = {};
      const ssize_t length = ::pread(descriptor, text, sizeof text - 1, 0);
      std::string holder(text, length > 0 ? static_cast<std::size_t>(length) : 0);
      while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
      if (detail != nullptr) {
        *detail = "the save folder " + folder.string() + " is in use by another Dorimba game" +
                  (holder.empty() ? std::string() : " (process " + holder + ")") +
                  "; close that one first, or give this one another --save-dir";
      }
      ::close(descriptor);
      return SaveFolderLockResult::kInUse;
    }
    if (detail != nullptr) *detail = "cannot lock " + file.string() + ": " + std::strerror(problem);
    ::close(descriptor);
    return SaveFolderLockResult::kUnavailable;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, or "42" written over "12345" would leave "45" on a second line. A failed write
  // costs only the id, not the lock.
  if (::ftruncate(descriptor, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, pid.data(), pid.size(), 0);
  }
  gLockDescriptor = descriptor;
  return SaveFolderLockResult::kHeld;
}

void ReleaseSaveFolder() {
  if (gLockDescriptor < 0) return;
  ::close(gLockDescriptor);  // closing the last descriptor drops the lock
  gLockDescriptor = -1;
}

#endif

}  // namespace platform
