#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <ostream>
#include <thread>

#include "Commands.h"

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

  httplib::Server server;
  // The mount serves files below the folder only; paths with ".." are refused by the library.
  if (!server.set_mount_point("/", options.folder.string())) {
    error << "dorimba-content: cannot serve " << options.folder.string() << "\n";
    return kExitUsage;
  }
  // A bundle is public, and the game in a web page fetches it from another origin than the
  // page's: the browser hands the reply to the page only when the server allows that (CORS).
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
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
