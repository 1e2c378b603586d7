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
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessRunner.h"

namespace community_test {

using namespace std::chrono_literals;

// A cpp-httplib server on 127.0.0.1. Handlers may wait at a gate that the test opens, so a
// reply can be held back while the game runs frames.
class LoopbackServer {
 public:
  LoopbackServer() {
    // One request per connection, so stopping never waits on an idle keep-alive socket.
    server.set_keep_alive_max_count(1);
  }
  ~LoopbackServer() {
    Release();
    server.stop();
    if (_thread.joinable()) _thread.join();
  }

  void Start() {
    _port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(_port, 0);
    _thread = std::thread([this] { server.listen_after_bind(); });
    for (int step = 0; step < 5000 && !server.is_running(); ++step) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(server.is_running());
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }

  // Called from a handler: blocks until Release() (bounded, so a faulty test cannot hang).
  void WaitAtGate() {
    entered = true;
    std::unique_lock lock(_mutex);
    _released.wait_for(lock, 30s, [this] { return _open; });
  }
  void Release() {
    {
      std::lock_guard lock(_mutex);
      _open = true;
    }
    _released.notify_all();
  }

  httplib::Server server;
  std::atomic<bool> entered{false};
  std::atomic<int> hits{0};

 private:
  int _port{0};
  std::thread _thread;
  std::mutex _mutex;
  std::condition_variable _released;
  bool _open{false};
};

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

// Sends every log line of its lifetime to a file of its own, readable with Text().
class LogCapture {
 public:
  LogCapture()
      : _file(std::filesystem::temp_directory_path() /
              ("dorimba-community-log-" + std::to_string(::getpid()) + "-" +
               std::to_string(_counter++) + ".txt")) {
    std::filesystem::remove(_file);
    platform::Log::SetFile(_file);
  }
  ~LogCapture() {
    platform::Log::SetFile({});
    std::filesystem::remove(_file);
  }
  std::string Text() const {
    std::ifstream stream(_file);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  }

 private:
  static inline int _counter{0};
  std::filesystem::path _file;
};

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
    engine->AddFrameHook([] { platform::http::Client::Instance().Poll(); });
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    runner->SetRealTimePacing([] { return platform::http::Client::Instance().AnyInFlight(); });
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
