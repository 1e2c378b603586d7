#include <fcntl.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>

#include "Commands.h"
#include "ServerGuards.h"

namespace {

std::string ContentType(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".txt") return "text/plain; charset=utf-8";
  if (extension == ".zip") return "application/zip";
  if (extension == ".json") return "application/json";
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".js") return "text/javascript";
  if (extension == ".css") return "text/css";
  if (extension == ".svg") return "image/svg+xml";
  if (extension == ".png") return "image/png";
  return "application/octet-stream";
}

// The bytes of the file the request path names inside `root` (already canonical). Nothing for
// a path that leaves the folder, also through a link (a link inside to /etc/passwd), for
// anything but a plain file, and for hidden names.
std::optional<std::string> ServedFile(const std::filesystem::path& root,
                                      std::string_view requestPath, std::string& type) {
  if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
  std::filesystem::path relative;
  std::size_t at = 1;
  while (at <= requestPath.size()) {
    std::size_t end = requestPath.find('/', at);
    if (end == std::string_view::npos) end = requestPath.size();
    const std::string_view part = requestPath.substr(at, end - at);
    if (!part.empty()) {
      if (part.front() == '.' || part.find('\\') != std::string_view::npos ||
          part.find('\0') != std::string_view::npos) {
        return std::nullopt;
      }
      relative /= std::string(part);
    }
    at = end + 1;
  }
  std::error_code error;
  std::filesystem::path wanted = root / relative;
  if (std::filesystem::is_directory(wanted, error)) wanted /= "index.html";
  const std::filesystem::path real = std::filesystem::canonical(wanted, error);
  if (error) return std::nullopt;
  // The real path must lie inside the folder: links are followed only as far as that.
  const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (rootEnd != root.end()) return std::nullopt;
  // Opened without following a link put there since, and only as a plain file.
  const int descriptor = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return std::nullopt;
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::read(descriptor, bytes.data() + done, bytes.size() - done);
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  ::close(descriptor);
  if (done != bytes.size()) return std::nullopt;
  type = ContentType(real);
  return bytes;
}

}  // namespace

int RunServe(const ServeOptions& options, std::ostream& out, std::ostream& error) {
  std::error_code code;
  if (!std::filesystem::is_directory(options.folder, code)) {
    error << "dorimba-content: " << options.folder.string() << " is not a folder\n";
    return kExitUsage;
  }
  if (options.port < 0 || options.port > 65535) {
    error << "dorimba-content: port " << options.port << " is outside 0 to 65535\n";
    return kExitUsage;
  }

  // Ctrl+C and SIGTERM are taken by one waiting thread, which stops the server cleanly; every
  // other thread (the server's workers included) has them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const std::filesystem::path root = std::filesystem::canonical(options.folder, code);
  if (code) {
    error << "dorimba-content: cannot serve " << options.folder.string() << "\n";
    return kExitUsage;
  }
  // Only what lies in the folder is served, nothing is taken in: no request needs a body.
  ServerLimits limits;
  limits.bodyBytes = 1024;
  GuardedServer server(limits);
  server.Get(".*", [&root](const httplib::Request& request, httplib::Response& response) {
    std::string type;
    if (auto bytes = ServedFile(root, request.path, type)) {
      response.set_content(std::move(*bytes), type);
    } else {
      response.status = 404;
      response.set_content("not found\n", "text/plain; charset=utf-8");
    }
  });
  // A bundle is public, and the game in a web page fetches it from another origin than the
  // page's: the browser hands the reply to the page only when the server allows that (CORS).
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  // Nothing here takes a body: any other method is refused before its body is read, and the
  // connection is closed rather than read through.
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "GET" || request.method == "HEAD" || request.method == "OPTIONS") {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    response.status = 405;
    response.set_header("Allow", "GET, HEAD, OPTIONS");
    response.set_header("Connection", "close");
    GuardedServer::CloseAfterThisReply();
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Options(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    response.set_header("Access-Control-Allow-Headers", "*");
    response.set_header("Access-Control-Max-Age", "86400");
    response.status = 204;
  });
  server.set_logger([&out](const httplib::Request& request, const httplib::Response& response) {
    out << request.method << " " << request.path << " " << response.status << "\n" << std::flush;
  });

  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    error << "dorimba-content: cannot listen on 127.0.0.1:" << options.port << "\n";
    return kExitUsage;
  }

  server.WidenBacklog();

  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  out << "serving " << options.folder.string() << " at " << base << " (Ctrl+C stops)\n"
      << "to try it, give the game a --config file with:\n"
      << "  {\"content.android.manifestUrl\": \"" << base << "version.txt\",\n"
      << "   \"content.android.assetUrl\": \"" << base << "quiz.zip\"}\n"
      << std::flush;

  std::atomic<bool> signalled{false};
  std::thread stopper([&server, &signalled, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    signalled = true;
    server.stop();
  });
  server.listen_after_bind();
  const bool stoppedBySignal = signalled;
  // The listener can also end on its own (a socket failure); the stopper is then woken to end.
  if (!stoppedBySignal) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  if (!stoppedBySignal) {
    error << "dorimba-content: the server stopped on its own\n";
    return kExitUsage;
  }
  out << "stopped\n";
  return kExitClean;
}
