#include "platform/LinkOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Log.h"

extern char** environ;

namespace platform::LinkOpener {
namespace {

#ifdef __APPLE__
constexpr const char* kDefaultOpener = "open";
#else
constexpr const char* kDefaultOpener = "xdg-open";
#endif

struct OpenerState {
  Mode mode{Mode::Record};
  std::filesystem::path opener{kDefaultOpener};
  std::string lastLink;
  std::vector<pid_t> running;  // started openers not yet collected
};

OpenerState& State() {
  static OpenerState state;
  return state;
}

// Why a link is refused, or empty when it may be handed over. A leading "-" would be read as
// an option by the opener; control characters have no place in a link and a NUL would cut it.
std::string Refusal(std::string_view link) {
  if (link.empty()) return "the link is empty";
  if (link.front() == '-') return "the link starts with '-'";
  const bool hasControl = std::any_of(link.begin(), link.end(), [](char character) {
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7f;
  });
  if (hasControl) return "the link holds control characters";
  return {};
}

void LogExit(pid_t pid, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    Log::Debug("link opener (process " + std::to_string(pid) + ") exited with status " +
               std::to_string(WEXITSTATUS(status)));
  } else if (WIFSIGNALED(status)) {
    Log::Debug("link opener (process " + std::to_string(pid) + ") ended by signal " +
               std::to_string(WTERMSIG(status)));
  }
}

void Collect(bool wait) {
  auto& running = State().running;
  std::erase_if(running, [wait](pid_t pid) {
    int status = 0;
    pid_t result = 0;
    do {
      result = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return false;  // still running
    if (result == pid) LogExit(pid, status);
    return true;  // finished, or no longer ours to wait for
  });
}

bool Launch(const std::string& link) {
  OpenerState& state = State();
  const std::string opener = state.opener.string();

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The opener needs no input; it gets none of the game's descriptors (the settings database,
  // sockets) and its own session, so the browser it starts outlives a Ctrl-C of the game.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
#ifdef POSIX_SPAWN_SETSID
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif

  // One argument vector: the link is a single argument, whatever characters it holds.
  std::vector<char*> arguments{const_cast<char*>(opener.c_str()), const_cast<char*>(link.c_str()),
                               nullptr};
  pid_t pid = 0;
  const bool searchPath = opener.find('/') == std::string::npos;
  const int error =
      searchPath
          ? ::posix_spawnp(&pid, opener.c_str(), &actions, &attributes, arguments.data(), environ)
          : ::posix_spawn(&pid, opener.c_str(), &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    Log::Error("cannot start the link opener " + opener + ": " + std::strerror(error));
    return false;
  }
  state.running.push_back(pid);
  return true;
}

}  // namespace

void SetMode(Mode mode) { State().mode = mode; }
Mode CurrentMode() { return State().mode; }

void SetOpenerPath(std::filesystem::path opener) {
  State().opener = opener.empty() ? std::filesystem::path(kDefaultOpener) : std::move(opener);
}
const std::filesystem::path& OpenerPath() { return State().opener; }

bool Open(std::string_view link) {
  Collect(false);
  if (const std::string refusal = Refusal(link); !refusal.empty()) {
    Log::Error("link not opened: " + refusal);
    return false;
  }
  OpenerState& state = State();
  state.lastLink.assign(link);
  if (state.mode == Mode::Record) {
    Log::Debug("link recorded, not opened: " + state.lastLink);
    return true;
  }
  Log::Debug("opening link: " + state.lastLink);
  return Launch(state.lastLink);
}

const std::string& LastOpenedLink() { return State().lastLink; }
void ClearLastOpenedLink() { State().lastLink.clear(); }

void WaitForLaunched() { Collect(true); }

}  // namespace platform::LinkOpener
