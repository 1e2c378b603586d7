#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace hardening {

using Clock = std::chrono::steady_clock;

// The real game binary in automation mode, in a child process: commands go to its standard
// input, answers come back line by line from its standard output, its log goes to a file.
class ChildGame {
 public:
  struct Options {
    std::filesystem::path saveDir;
    uint64_t seed{1};
    std::vector<std::string> extraArguments;
    // Where the child's standard error goes (appended); empty discards it.
    std::filesystem::path logFile;
  };

  explicit ChildGame(const Options& options) {
    // A write to a child that was just killed must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
      ::close(input[0]);
      ::close(input[1]);
      return;
    }
    std::vector<std::string> arguments{std::string(DORIMBA_TEST_BINARY_DIR) + "/dorimba",
                                       "--automation",
                                       "--save-dir",
                                       options.saveDir.string(),
                                       "--seed",
                                       std::to_string(options.seed)};
    arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const std::string log =
        options.logFile.empty() ? std::string("/dev/null") : options.logFile.string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int spawned = ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
      _pid = -1;
      ::close(input[1]);
      ::close(output[0]);
      return;
    }
    _toChild = input[1];
    _fromChild = output[0];
  }

  ~ChildGame() {
    Kill();
    ClosePipes();
  }
  ChildGame(const ChildGame&) = delete;
  ChildGame& operator=(const ChildGame&) = delete;

  bool Started() const { return _pid > 0; }

  // Writes one command line; false when the child no longer reads.
  bool Send(const std::string& line) {
    if (_toChild < 0) return false;
    std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t count = ::write(_toChild, text.data() + written, text.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      written += static_cast<std::size_t>(count);
    }
    return true;
  }

  // The next answer line, or nothing when the deadline passes or the child closes its output.
  std::optional<std::string> ReadLine(Clock::time_point deadline) {
    while (true) {
      if (const auto end = _buffer.find('\n'); end != std::string::npos) {
        std::string line = _buffer.substr(0, end);
        _buffer.erase(0, end + 1);
        return line;
      }
      if (_fromChild < 0) return std::nullopt;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd descriptor{_fromChild, POLLIN, 0};
      const int ready = ::poll(&descriptor, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      char chunk[65536];
      const ssize_t count = ::read(_fromChild, chunk, sizeof chunk);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        ::close(_fromChild);
        _fromChild = -1;
        continue;
      }
      _buffer.append(chunk, static_cast<std::size_t>(count));
    }
  }

  // Sends one command and parses its answer; nothing on a timeout, a closed pipe or a line
  // that is not JSON.
  std::optional<nlohmann::json> Ask(const nlohmann::json& command, Clock::time_point deadline) {
    if (!Send(command.dump())) return std::nullopt;
    const auto line = ReadLine(deadline);
    if (!line) return std::nullopt;
    nlohmann::json answer = nlohmann::json::parse(*line, nullptr, false);
    if (answer.is_discarded()) return std::nullopt;
    return answer;
  }

  // Sends a signal to the child (it keeps running until it ends by itself).
  void Signal(int number) {
    if (_pid > 0) ::kill(_pid, number);
  }

  // SIGKILL, then reaps the child: once this returns, it can hold no file open any more.
  void Kill() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    Reap();
  }

  // Closes the child's input (end of input makes the driver commit and exit) and waits for it,
  // killing it after `patience`. The exit status, or -1 when it did not end by itself.
  int Finish(std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    if (_toChild >= 0) {
      ::close(_toChild);
      _toChild = -1;
    }
    if (_pid <= 0) return -1;
    const auto deadline = Clock::now() + patience;
    int status = 0;
    while (true) {
      const pid_t done = ::waitpid(_pid, &status, WNOHANG);
      if (done == _pid) break;
      if (done < 0 && errno != EINTR) return -1;
      if (Clock::now() >= deadline) {
        Kill();
        return -1;
      }
      ::usleep(2000);
    }
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int Reap() {
    int status = 0;
    if (_pid > 0) {
      while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {}
      _pid = -1;
    }
    return status;
  }
  void ClosePipes() {
    if (_toChild >= 0) ::close(_toChild);
    if (_fromChild >= 0) ::close(_fromChild);
    _toChild = _fromChild = -1;
  }

  pid_t _pid{-1};
  int _toChild{-1};
  int _fromChild{-1};
  std::string _buffer;
};

}  // namespace hardening
