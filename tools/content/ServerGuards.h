#pragma once

// Guards for the tool's HTTP servers, which may face any client on their port: every
// connection has a time limit in all (a client sending a byte every few seconds is cut off, not
// only one that goes quiet), at most a fixed number of connections are served at once (a new
// one takes the place of the one that has waited longest for a request, so idle ones cannot
// starve a real client), and bodies are refused beyond a small limit before they are read.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <thread>

struct ServerLimits {
  // Connections served at once; the workers are a few more, so a surplus connection is
  // settled at once (served in place of an idle one, or closed).
  int connections{48};
  // A whole connection (all its requests) ends this long after it was accepted.
  std::chrono::milliseconds connectionTime{std::chrono::seconds(10)};
  // A client that sends nothing for this long is cut off.
  time_t quietSeconds{2};
  std::size_t bodyBytes{64 * 1024};
};

// Waits until the socket can be read (POLLIN) or written (POLLOUT), at most `seconds`.
inline bool WaitFor(int sock, short events, time_t seconds) {
  pollfd ready{sock, events, 0};
  int result = 0;
  do {
    result = ::poll(&ready, 1, static_cast<int>(seconds * 1000));
  } while (result < 0 && errno == EINTR);
  return result > 0 && (ready.revents & (events | POLLHUP)) != 0;
}

// A connection as the library's request handling reads and writes it.
class SocketStream : public httplib::Stream {
 public:
  SocketStream(int sock, time_t readSeconds, time_t writeSeconds)
      : _sock(sock), _readSeconds(readSeconds), _writeSeconds(writeSeconds) {}
  bool is_readable() const override { return WaitFor(_sock, POLLIN, _readSeconds); }
  bool is_writable() const override { return WaitFor(_sock, POLLOUT, _writeSeconds); }
  ssize_t read(char* data, size_t size) override {
    if (!is_readable()) return -1;
    ssize_t count = 0;
    do {
      count = ::recv(_sock, data, size, 0);
    } while (count < 0 && errno == EINTR);
    return count;
  }
  ssize_t write(const char* data, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t count = 0;
    do {
      count = ::send(_sock, data, size, MSG_NOSIGNAL);
    } while (count < 0 && errno == EINTR);
    return count;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Name(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Name(::getsockname, ip, port);
  }
  socket_t socket() const override { return _sock; }

 private:
  template <class Query>
  void Name(Query query, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (query(_sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
      const auto* inet = reinterpret_cast<const sockaddr_in*>(&address);
      ::inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text);
      port = ntohs(inet->sin_port);
    } else if (address.ss_family == AF_INET6) {
      const auto* inet = reinterpret_cast<const sockaddr_in6*>(&address);
      ::inet_ntop(AF_INET6, &inet->sin6_addr, text, sizeof text);
      port = ntohs(inet->sin6_port);
    }
    ip = text;
  }
  int _sock;
  time_t _readSeconds;
  time_t _writeSeconds;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ServerLimits limits = {}) : _limits(limits) {
    const int workers = limits.connections + 16;
    new_task_queue = [workers] {
      return new httplib::ThreadPool(static_cast<std::size_t>(workers));
    };
    set_read_timeout(limits.quietSeconds, 0);
    set_write_timeout(limits.quietSeconds, 0);
    set_keep_alive_timeout(limits.quietSeconds);
    set_keep_alive_max_count(20);
    set_payload_max_length(limits.bodyBytes);
    _watchdog = std::thread([this] { Watch(); });
  }
  ~GuardedServer() override {
    {
      std::lock_guard lock(_mutex);
      _ending = true;
    }
    _wake.notify_all();
    _watchdog.join();
  }
  GuardedServer(const GuardedServer&) = delete;
  GuardedServer& operator=(const GuardedServer&) = delete;

  // After binding: a queue of connections waiting to be accepted that a burst of clients does
  // not overflow (the library's own holds 5, after which new clients wait a second for a retry).
  void WidenBacklog(int connections = 1024) { ::listen(svr_sock_, connections); }

  // Called from a handler: the connection is closed once this reply is sent (a refused body is
  // then never read).
  static void CloseAfterThisReply() { ClosingThisConnection() = true; }

  // Connections closed at once because the server was full, since the start.
  std::size_t Refused() const { return _refused; }

 private:
  bool process_and_close_socket(socket_t sock) override {
    // The watchdog shuts the connection down through a second descriptor of its own, which
    // stays open until the connection is forgotten: the number cannot meanwhile name another.
    const int watched = ::dup(sock);
    if (watched < 0 || !Admit(watched)) {
      if (watched >= 0) ::close(watched);
      ++_refused;
      ::shutdown(sock, SHUT_RDWR);
      ::close(sock);
      return false;
    }
    // What the library's own connection handling does: requests one after another while the
    // client keeps the connection, each waited for at most the quiet time.
    bool served = true;
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
      SetWaiting(watched, true);
      const bool asked = WaitFor(sock, POLLIN, keep_alive_timeout_sec_);
      SetWaiting(watched, false);
      if (!asked) break;
      SocketStream stream(sock, read_timeout_sec_, write_timeout_sec_);
      bool connectionClosed = false;
      ClosingThisConnection() = false;
      served = process_request(stream, left == 1 || !is_running(), connectionClosed, nullptr);
      if (!served || connectionClosed || ClosingThisConnection()) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    {
      std::lock_guard lock(_mutex);
      _connections.erase(watched);
      ::close(watched);
    }
    return served;
  }

 private:
  struct Connection {
    std::chrono::steady_clock::time_point deadline;
    // Since when it waits for a request (the start of a connection included); max while a
    // request is read or answered.
    std::chrono::steady_clock::time_point waitingSince;
  };

  // A new connection is served when there is room, or when the connection that has waited
  // longest for a request can make room for it: idle clients cannot keep a real one out. Only
  // when every connection is busy with a request is the new one closed.
  bool Admit(int watched) {
    std::lock_guard lock(_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (_connections.size() >= static_cast<std::size_t>(_limits.connections)) {
      auto oldest = _connections.end();
      for (auto entry = _connections.begin(); entry != _connections.end(); ++entry) {
        if (entry->second.waitingSince == Never()) continue;
        if (oldest == _connections.end() ||
            entry->second.waitingSince < oldest->second.waitingSince)
          oldest = entry;
      }
      if (oldest == _connections.end()) return false;
      ::shutdown(oldest->first, SHUT_RDWR);
      oldest->second.waitingSince = Never();
      oldest->second.deadline = Never();
    }
    _connections[watched] = Connection{now + _limits.connectionTime, now};
    return true;
  }

  void SetWaiting(int watched, bool waiting) {
    std::lock_guard lock(_mutex);
    auto found = _connections.find(watched);
    if (found == _connections.end() || found->second.deadline == Never()) return;
    found->second.waitingSince = waiting ? std::chrono::steady_clock::now() : Never();
  }

  static bool& ClosingThisConnection() {
    thread_local bool closing = false;
    return closing;
  }

  static std::chrono::steady_clock::time_point Never() {
    return std::chrono::steady_clock::time_point::max();
  }

  void Watch() {
    std::unique_lock lock(_mutex);
    while (!_ending) {
      _wake.wait_for(lock, std::chrono::milliseconds(100));
      const auto now = std::chrono::steady_clock::now();
      for (auto& [descriptor, connection] : _connections) {
        if (now >= connection.deadline) {
          // Wakes the worker from its wait on the client; it then closes the connection.
          ::shutdown(descriptor, SHUT_RDWR);
          connection.deadline = Never();
          connection.waitingSince = Never();
        }
      }
    }
  }

  ServerLimits _limits;
  std::atomic<std::size_t> _refused{0};
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _ending{false};
  std::map<int, Connection> _connections;
  std::thread _watchdog;
};
