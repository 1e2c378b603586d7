#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hardening {

// How a loopback server misbehaves.
enum class Misbehaviour {
  kNone,            // answers 200 with the body it was given
  kSilent,          // accepts, reads the request and never answers
  kResetMidBody,    // announces a body, sends part of it and resets the connection
  kTrickle,         // sends the headers, then the body one byte a second
  kHugeBody,        // announces and sends a body larger than the game accepts
  kHugeUnannounced  // sends such a body without a length, ending it by closing
};

// Size of the huge bodies: past the 16 MiB the game accepts.
constexpr std::size_t kHugeBodyBytes = 17u * 1024 * 1024;

// A raw-socket HTTP server on 127.0.0.1, one thread per connection, for the faults that a
// well-behaved server library cannot produce. Stops promptly when destroyed.
class FaultServer {
 public:
  explicit FaultServer(Misbehaviour misbehaviour, std::string body = {})
      : _misbehaviour(misbehaviour), _body(std::move(body)) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(_listener, 16) == 0 &&
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      _port = ntohs(address.sin_port);
      _acceptor = std::thread([this] { AcceptLoop(); });
    }
  }
  ~FaultServer() {
    _stop = true;
    if (_acceptor.joinable()) _acceptor.join();
    std::vector<std::thread> handlers;
    {
      std::lock_guard lock(_mutex);
      handlers.swap(_handlers);
    }
    for (auto& handler : handlers) handler.join();
    if (_listener >= 0) ::close(_listener);
  }
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int Port() const { return _port; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }
  int Connections() const { return _connections; }

 private:
  void AcceptLoop() {
    while (!_stop) {
      pollfd descriptor{_listener, POLLIN, 0};
      if (::poll(&descriptor, 1, 50) <= 0) continue;
      const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++_connections;
      std::lock_guard lock(_mutex);
      _handlers.emplace_back([this, client] {
        Serve(client);
        ::close(client);
      });
    }
  }

  // Waits up to `milliseconds` for the client to send something or go; false once it is gone
  // or the server stops.
  bool ClientStillThere(int client, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!_stop && std::chrono::steady_clock::now() < end) {
      pollfd descriptor{client, POLLIN, 0};
      if (::poll(&descriptor, 1, 20) <= 0) continue;
      char sink[4096];
      if (::recv(client, sink, sizeof sink, MSG_DONTWAIT) == 0) return false;
    }
    return !_stop;
  }

  // Reads the request head and a body of the announced length (bounded by time).
  void ReadRequest(int client) {
    std::string request;
    std::size_t needed = std::string::npos;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!_stop && std::chrono::steady_clock::now() < end) {
      if (needed == std::string::npos) {
        if (const auto head = request.find("\r\n\r\n"); head != std::string::npos) {
          std::size_t bodyLength = 0;
          if (const auto field = request.find("Content-Length: ");
              field != std::string::npos && field < head) {
            bodyLength = std::stoul(request.substr(field + 16));
          }
          needed = head + 4 + bodyLength;
        }
      }
      if (needed != std::string::npos && request.size() >= needed) return;
      pollfd descriptor{client, POLLIN, 0};
      if (::poll(&descriptor, 1, 20) <= 0) continue;
      char chunk[4096];
      const ssize_t count = ::recv(client, chunk, sizeof chunk, 0);
      if (count <= 0) return;
      request.append(chunk, static_cast<std::size_t>(count));
    }
  }

  bool SendAll(int client, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size() && !_stop) {
      const ssize_t count = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) return false;
      sent += static_cast<std::size_t>(count);
    }
    return sent == bytes.size();
  }

  static std::string Head(std::size_t length) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(length) + "\r\nConnection: close\r\n\r\n";
  }

  void Serve(int client) {
    ReadRequest(client);
    switch (_misbehaviour) {
      case Misbehaviour::kNone:
        SendAll(client, Head(_body.size()) + _body);
        break;
      case Misbehaviour::kSilent:
        while (ClientStillThere(client, 1000)) {}
        break;
      case Misbehaviour::kResetMidBody: {
        SendAll(client, Head(100000) + std::string(1000, 'x'));
        // A zero linger turns the close into a reset.
        const linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        break;
      }
      case Misbehaviour::kTrickle:
        if (!SendAll(client, Head(100000))) break;
        while (SendAll(client, "x") && ClientStillThere(client, 1000)) {}
        break;
      case Misbehaviour::kHugeBody:
      case Misbehaviour::kHugeUnannounced: {
        const std::string head =
            _misbehaviour == Misbehaviour::kHugeBody
                ? Head(kHugeBodyBytes)
                : "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                  "Connection: close\r\n\r\n";
        if (!SendAll(client, head)) break;
        const std::string chunk(64 * 1024, 'x');
        for (std::size_t sent = 0; sent < kHugeBodyBytes && SendAll(client, chunk);
             sent += chunk.size()) {}
        break;
      }
    }
  }

  Misbehaviour _misbehaviour;
  std::string _body;
  int _listener{-1};
  int _port{0};
  std::atomic<bool> _stop{false};
  std::atomic<int> _connections{0};
  std::thread _acceptor;
  std::mutex _mutex;
  std::vector<std::thread> _handlers;
};

// A loopback port on which nothing listens: a connection to it is refused.
inline int RefusedPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(probe);
  return port;
}

}  // namespace hardening
