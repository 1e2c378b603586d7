// What one machine's inbox holds: riddle posts per second to `dorimba-content inbox` on
// loopback, from several clients at once (each post from its own address, as behind a reverse
// proxy), then the moderation page with thousands of riddles waiting. Players only ever fetch
// static files; these posts are all that reaches the inbox.
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "community/KirimTebakanController.h"
#include "community/StructTebakanKiriman.h"

// Loads a real inbox process over HTTP and reports its rate, page time and storage. StartInbox
// spawns the content tool and learns its port from the address it prints; main then posts from
// several threads that share two atomic counters. The moderation page is fetched after the threads
// have joined, so it sees the finished load. The process is stopped before its files are measured
// and the temporary folder is removed.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients{8};
// Together 8 x 500 = 4000 posts, each with its own number.
constexpr int kPostsPerClient{500};
constexpr const char* kToken{"token-bench-inbox-0123456789"};
// A busy evening for a riddle game: a few thousand players sending a riddle or a report each
// hour is about one post a second. The goal leaves a hundredfold margin.
constexpr double kGoalPostsPerSecond{100.0};

// The defaults mean no process and no known port. A pid with port 0 is a process that has not
// reported its address, and it still has to be stopped.
struct Inbox {
  pid_t pid{-1};
  int port{0};
};

Inbox StartInbox(const std::filesystem::path& folder) {
  const std::filesystem::path config = folder / "bench-settings.json";
  std::filesystem::create_directories(folder);
  // The limit of 1,000,000 lies far above the 4000 posts sent. The stream is a temporary, so the
  // file is closed before the tool starts.
  std::ofstream(config)
      << "{\"inbox.trustedProxy\": \"127.0.0.1\", \"inbox.postsPerWindow\": 1000000}";
  int pipeEnds[2];
  Inbox inbox;
  if (::pipe(pipeEnds) != 0) return inbox;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<std::string> arguments = {DORIMBA_CONTENT_TOOL,
                                        "inbox",
                                        (folder / "inbox").string(),
                                        "--port",
                                        "0",
                                        "--data-dir",
                                        DORIMBA_DATA_DIR,
                                        "--config",
                                        config.string()};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {std::string("DORIMBA_MODERATOR_TOKEN=") + kToken};
  // The inherited variables follow the token. Pointers are collected in a second loop, once the
  // vector has stopped growing, because a reallocation can move the strings' characters.
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // A failed spawn leaves the pid unspecified, so it is put back to -1 for StopInbox.
  if (posix_spawn(&inbox.pid, DORIMBA_CONTENT_TOOL, &actions, nullptr, argv.data(), envp.data()) !=
      0)
    inbox.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string text;
  // At most 100 rounds of up to 100 ms, about ten seconds for a silent tool. A round that reads
  // output counts as well, and end of output ends the loop early.
  for (int step = 0; step < 100 && inbox.port == 0; ++step) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    // The output is gathered in text because the address may arrive in pieces. The prefix is 17
    // characters long, and the slash after the port must be there before parsing: "54" followed
    // later by "321/" would otherwise be taken as port 54.
    const std::size_t at = text.find("http://127.0.0.1:");
    if (at != std::string::npos && text.find('/', at + 17) != std::string::npos) {
      inbox.port = std::stoi(text.substr(at + 17));
    }
  }
  ::close(pipeEnds[0]);
  return inbox;
}

void StopInbox(const Inbox& inbox) {
  // kill treats 0 and -1 as groups of processes rather than one, so an inbox that was not started
  // must not get that far.
  if (inbox.pid <= 0) return;
  ::kill(inbox.pid, SIGTERM);
  int status = 0;
  ::waitpid(inbox.pid, &status, 0);
}

}  // namespace

int main() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "dorimba-bench-inbox-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so folder is taken from pattern afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  const Inbox inbox = StartInbox(folder);
  if (inbox.port <= 0) {
    std::fprintf(stderr, "bench_inbox: the inbox did not start\n");
    // Needed here too: the process may be running although it reported no port.
    StopInbox(inbox);
    return 1;
  }

  std::atomic<int> accepted{0};
  std::atomic<int> failed{0};
  const auto start = Clock::now();
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client) {
    // The client number is copied because the loop variable changes. The rest is shared by
    // reference and stays alive until the joins below.
    clients.emplace_back([&, client] {
      httplib::Client http("127.0.0.1", inbox.port);
      // The connection is kept between posts, so the rate reflects posts rather than connection
      // set-up.
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);  // as the game's client (libcurl) does
      for (int post = 0; post < kPostsPerClient; ++post) {
        // Unique across the threads: client 7, post 499 is number 3999.
        const int number = client * kPostsPerClient + post;
        const std::string body = KirimTebakanController::FormBody(
            StructTebakanKiriman("Pemain " + std::to_string(number),
                                 "Apa yang dikirim pemain nomor " + std::to_string(number) + "?",
                                 "tebakan", "Karena dikirim."));
        // Dividing by 250 keeps both last parts within an address byte and gives each number its
        // own address: 3999 becomes 10.0.15.249.
        const std::string address =
            "10.0." + std::to_string(number / 250) + "." + std::to_string(number % 250);
        // A reply is empty when the request itself failed; that and a status other than 201 both
        // count as failed.
        const auto reply = http.Post("/kirim", {{"X-Forwarded-For", address}}, body,
                                     "application/x-www-form-urlencoded");
        (reply && reply->status == 201 ? accepted : failed)++;
      }
    });
  }
  for (auto& client : clients) client.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Failed posts add to the time but not to the count, so they lower the rate.
  const double rate = accepted / seconds;

  // The moderator's page with all of them waiting (it shows the oldest page of them).
  httplib::Client moderator("127.0.0.1", inbox.port);
  std::vector<double> pageMs;
  std::size_t pageBytes = 0;
  for (int run = 0; run < 5; ++run) {
    const auto begin = Clock::now();
    const auto page =
        moderator.Get("/moderasi", {{"Authorization", std::string("Bearer ") + kToken}});
    pageMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    if (page) pageBytes = page->body.size();
  }
  std::sort(pageMs.begin(), pageMs.end());
  StopInbox(inbox);
  std::uintmax_t databaseBytes = 0;
  // Counted after StopInbox has waited for the process, so it is no longer writing to these files.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "inbox")) {
    if (entry.is_regular_file()) databaseBytes += entry.file_size();
  }
  std::error_code error;
  // With an error code the removal does not throw, and a failed clean-up cannot lose the results.
  std::filesystem::remove_all(folder, error);

  std::printf(
      "inbox posts on loopback: %d clients x %d riddle posts, %d taken, %d refused, %.2f s\n",
      kClients, kPostsPerClient, accepted.load(), failed.load(), seconds);
  // One failed post is enough for NOT MET, however high the rate. The verdict is text; the exit
  // status stays 0.
  std::printf("  %.0f posts/s (goal: at least %.0f posts/s) %s\n", rate, kGoalPostsPerSecond,
              rate >= kGoalPostsPerSecond && failed == 0 ? "met" : "NOT MET");
  std::printf("  database after them: %.1f KiB (%.0f bytes a riddle)\n", databaseBytes / 1024.0,
              accepted > 0 ? static_cast<double>(databaseBytes) / accepted : 0.0);
  // Five sorted times, so the median is entry 2. The size is that of the last page received.
  std::printf("moderation page with %d waiting: median %.1f ms, %zu bytes\n", accepted.load(),
              pageMs[pageMs.size() / 2], pageBytes);
  return 0;
}
