#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace platform {
namespace {

// The log file is kept under this size: past it the file becomes "<name>.1" (replacing the one
// before) and a new one starts, so the log never grows without limit.
constexpr long kFileBytes = 1024 * 1024;
// Longer lines are cut: a line is for a person to read, not for whole tables.
constexpr std::size_t kLineBytes = 4096;

struct LogState {
  std::mutex mutex;
  std::FILE* file{nullptr};
  std::filesystem::path path;
  long fileBytes{0};
  bool quiet{false};
  bool development{false};
};

// The save folder may be shared with or writable by others: a link in the log's place would
// make the game append to whatever it points at, so links are never followed and only a plain
// file is written. Null with `problem` set otherwise.
std::FILE* OpenForAppending(const std::filesystem::path& file, std::string& problem) {
  const int descriptor = ::open(
      file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "it is not a plain file";
    ::close(descriptor);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(descriptor, "a");
  if (stream == nullptr) {
    problem = std::strerror(errno);
    ::close(descriptor);
  }
  return stream;
}

LogState& State() {
  static LogState state;
  return state;
}

// With the lock held: moves the full file aside and starts a new one.
void Rotate(LogState& state) {
  if (state.file != nullptr) std::fclose(state.file);
  std::error_code error;
  std::filesystem::rename(state.path, state.path.string() + ".1", error);
  if (error) std::filesystem::remove(state.path, error);
  std::string problem;
  state.file = OpenForAppending(state.path, problem);
  state.fileBytes = 0;
}

void Write(const char* level, std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  std::string cut;
  if (message.size() > kLineBytes) {
    std::size_t end = kLineBytes;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0u) == 0x80u) --end;
    cut = std::string(message.substr(0, end)) + "... (" + std::to_string(message.size() - end) +
          " bytes more)";
    message = cut;
  }
  if (!state.quiet) {
    std::fprintf(stderr, "[%s] %.*s\n", level, static_cast<int>(message.size()), message.data());
  }
  if (state.file != nullptr) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
    const long lineBytes =
        static_cast<long>(std::strlen(stamp) + std::strlen(level) + message.size() + 5);
    if (state.fileBytes > 0 && state.fileBytes + lineBytes > kFileBytes) Rotate(state);
    if (state.file == nullptr) return;
    std::fprintf(state.file, "%s [%s] %.*s\n", stamp, level, static_cast<int>(message.size()),
                 message.data());
    std::fflush(state.file);
    state.fileBytes += lineBytes;
  }
}

}  // namespace

namespace Log {
void Debug(std::string_view message) { Write("debug", message); }
void Error(std::string_view message) { Write("error", message); }

void SetFile(const std::filesystem::path& file) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.file != nullptr) {
    std::fclose(state.file);
    state.file = nullptr;
  }
  state.path = file;
  state.fileBytes = 0;
  if (file.empty()) return;
  std::string problem;
  state.file = OpenForAppending(file, problem);
  if (state.file == nullptr) {
    std::fprintf(stderr, "[error] cannot open log file %s: %s\n", file.c_str(), problem.c_str());
    return;
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  state.fileBytes = error ? 0 : static_cast<long>(std::min<std::uintmax_t>(size, kFileBytes * 4L));
  if (state.fileBytes >= kFileBytes) Rotate(state);
}

void SetQuiet(bool quiet) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.quiet = quiet;
}
}  // namespace Log

bool IsDevelopmentBuild() { return State().development; }
void SetDevelopmentBuild(bool development) { State().development = development; }

}  // namespace platform
