#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

namespace community_test {

using namespace std::chrono_literals;

using test_support::LoopbackServer;

// A loopback port on which nothing listens, so a connection to it is refused: bound once to
// learn a free port, then closed without listening.
inline int ClosedPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket);
  return port;
}

using LogCapture = test_support::LogCapture;

// Runs frames until `condition` holds, at most `maxFrames`. Frames are paced to real time
// while a request is in flight, so the bound is also a bound in seconds (50 s for 3000).
inline bool RunFramesUntil(platform::HeadlessRunner& runner, const std::function<bool()>& condition,
                           int maxFrames = 3000) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (condition()) return true;
    runner.RunFrames(1);
  }
  return condition();
}

// An engine that polls the HTTP client once per frame, as the game's does.
struct PollingEngine {
  PollingEngine() : engine(std::make_unique<platform::Engine>()) {
    platform::InstallFrameServices(*engine);
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
  }
  ~PollingEngine() {
    platform::http::Client::Instance().CancelAll();
    platform::http::Client::Instance().Poll();
    runner.reset();
    engine.reset();
  }
  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<platform::HeadlessRunner> runner;
};

// A fresh temporary folder, removed with its contents at the end.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& label)
      : _path(std::filesystem::temp_directory_path() /
              ("dorimba-community-" + label + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(_counter++))) {
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TemporaryFolder() {
    std::error_code error;
    std::filesystem::remove_all(_path, error);
  }
  const std::filesystem::path& Path() const { return _path; }

 private:
  static inline int _counter{0};
  std::filesystem::path _path;
};

}  // namespace community_test
