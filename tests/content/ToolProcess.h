#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tool_test {

// A running `dorimba-content` command that serves (serve, inbox): started with its arguments and
// extra environment, known by the address it prints, stopped by its own process id at the end.
class ToolProcess {
 public:
  ToolProcess(const std::filesystem::path& tool, std::vector<std::string> arguments,
              std::vector<std::string> environment = {}) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    arguments.insert(arguments.begin(), tool.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "DORIMBA_MODERATOR_TOKEN=", 24) != 0)
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawn(&_pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    _output = pipeEnds[0];
    // Wait (bounded) for the line that names the address.
    for (int step = 0; step < 100 && _base.empty(); ++step) {
      pollfd ready{_output, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t count = ::read(_output, buffer, sizeof buffer);
      if (count <= 0) break;
      _text.append(buffer, static_cast<std::size_t>(count));
      const std::size_t at = _text.find("http://127.0.0.1:");
      const std::size_t end = at == std::string::npos ? at : _text.find('/', at + 7);
      if (end != std::string::npos) {
        _base = _text.substr(at, end - at + 1);
        _port = std::stoi(_text.substr(at + 17, end - at - 17));
      }
    }
  }
  ~ToolProcess() { Stop(); }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Stops it with SIGTERM; its exit status.
  int Stop() {
    if (_pid <= 0) return _status;
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    ::close(_output);
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return _status;
  }
  // Waits for it to end by itself (a refused start); its exit status, -1 when it keeps running.
  int WaitForExit(int milliseconds) {
    for (int waited = 0; _pid > 0 && waited < milliseconds; waited += 10) {
      int status = 0;
      if (::waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        ::close(_output);
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return _status;
      }
      ::usleep(10000);
    }
    return _pid > 0 ? -1 : _status;
  }
  const std::string& Base() const { return _base; }
  int Port() const { return _port; }

 private:
  pid_t _pid{-1};
  int _output{-1};
  int _status{-1};
  std::string _text;
  std::string _base;
  int _port{0};
};

}  // namespace tool_test
