/*
 * Replaces a file's contents in one step by writing a temporary and renaming it over the target.
 * Both paths must be on the same filesystem, or the rename fails.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {
bool WriteAll(int descriptor, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      // A signal interrupted the call before any byte was written, so the same range is tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         const std::filesystem::path& temporary, std::string* error) {
  const auto fail = [&](const char* step) {
    // The message is built before unlink, which could overwrite errno.
    if (error != nullptr) *error = std::string(step) + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  };
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return fail("open");
  if (!WriteAll(descriptor, bytes)) {
    const int saved = errno;
    ::close(descriptor);
    errno = saved;
    return fail("write");
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (::fsync(descriptor) != 0) {
    const int saved = errno;
    ::close(descriptor);
    errno = saved;
    return fail("fsync");
  }
  if (::close(descriptor) != 0) return fail("close");
  if (::rename(temporary.c_str(), file.c_str()) != 0) return fail("rename");
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The new file is already in place, so a folder that cannot be opened does not turn success into
  // failure.
  if (const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

}  // namespace platform
