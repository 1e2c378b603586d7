#include "platform/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace platform {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file{nullptr};
  bool quiet{false};
  bool development{false};
};

LogState& State() {
  static LogState state;
  return state;
}

void Write(const char* level, std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.quiet) {
    std::fprintf(stderr, "[%s] %.*s\n", level, static_cast<int>(message.size()), message.data());
  }
  if (state.file != nullptr) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
    std::fprintf(state.file, "%s [%s] %.*s\n", stamp, level, static_cast<int>(message.size()),
                 message.data());
    std::fflush(state.file);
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
  if (file.empty()) return;
  state.file = std::fopen(file.c_str(), "a");
  if (state.file == nullptr) {
    std::fprintf(stderr, "[error] cannot open log file %s\n", file.c_str());
  }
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
