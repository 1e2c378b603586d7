#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/LinkOpenerDetail.h"
#include "platform/Log.h"

extern char** environ;

namespace platform::LinkOpener::detail {
namespace {

std::vector<pid_t>& Running() {
  static std::vector<pid_t> running;  // started openers not yet collected
  return running;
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

}  // namespace

void Collect(bool wait) {
  auto& running = Running();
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

bool Launch(const std::filesystem::path& openerPath, const std::string& link) {
  const std::string opener = openerPath.string();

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
  Running().push_back(pid);
  return true;
}

}  // namespace platform::LinkOpener::detail
