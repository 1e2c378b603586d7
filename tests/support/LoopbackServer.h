#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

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
    using namespace std::chrono_literals;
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
    using namespace std::chrono_literals;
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

}  // namespace test_support
