#include "platform/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
int gLockDescriptor = -1;

// The folder may be shared with or writable by others: a link in place of the lock file would
// make the game truncate whatever it points at, so links are never followed and only a plain
// file serves as the lock.
int OpenLockFile(const std::filesystem::path& file, std::string& problem) {
  constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int descriptor = ::open(file.c_str(), O_RDWR | kFlags, 0644);
  if (descriptor < 0 && (errno == EACCES || errno == EROFS)) {
    // A lock file that exists but cannot be written (a read-only folder) still takes a lock.
    descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  }
  if (descriptor < 0) {
    problem = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "it is not a plain file";
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// A lock file that cannot be made only in a folder nobody can write: there no second game can
// overwrite the save either, so the game plays on from memory.
bool FolderCannotBeWritten(const std::filesystem::path& folder, int openError) {
  if (openError == EROFS) return true;
  return openError == EACCES && ::access(folder.c_str(), W_OK) != 0;
}
}  // namespace

SaveFolderLockResult LockSaveFolder(const std::filesystem::path& folder, std::string* detail) {
  ReleaseSaveFolder();
  const std::filesystem::path file = folder / "dorimba.lock";
  std::string problem;
  errno = 0;
  const int descriptor = OpenLockFile(file, problem);
  if (descriptor < 0) {
    const int openError = errno;
    if (detail != nullptr) *detail = "cannot open " + file.string() + ": " + problem;
    struct stat info {};
    const bool present = ::lstat(file.c_str(), &info) == 0;
    if (!present && FolderCannotBeWritten(folder, openError))
      return SaveFolderLockResult::kUnavailable;
    if (detail != nullptr) {
      *detail = "the save folder " + folder.string() + " cannot be locked (" + file.string() +
                ": " + problem + "); remove that entry, or give this game another --save-dir";
    }
    return SaveFolderLockResult::kRefused;
  }
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int failure = errno;
    if (failure == EWOULDBLOCK) {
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
    // Without the lock nothing keeps a second game out, so this start is refused like one.
    if (detail != nullptr) {
      *detail = "the save folder " + folder.string() + " cannot be locked (" + file.string() +
                ": " + std::strerror(failure) + "); give this game another --save-dir";
    }
    ::close(descriptor);
    return SaveFolderLockResult::kRefused;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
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

}  // namespace platform
