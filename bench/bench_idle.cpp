// What a screen nobody touches costs: the game's share of a processor core, the display
// server's, and the frames run and shown per second, over SECONDS once the first riddle is up,
// beside a bare SDL2 window that waits for events, in the same run. Needs a display (for
// example `Xvfb :99 -screen 0 720x1280x24 &` and DISPLAY=:99).
//
//   bench_idle [SECONDS]     (default 20)

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/PlayerSettings.h"
#include "platform/SettingsStore.h"

// Runs each subject as a child process and measures it from outside, one after the other so that
// they do not compete for the processor. main starts its own executable with --bare, then the game
// binary twice with different save folders. Measure reads the child's counters from a pipe on its
// standard output and takes processor times from /proc before and after a sleep. A child has to
// print a "first-riddle-frame" line once it is up and a "frames" line after SIGTERM; without both,
// its result stays not ok.
extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kStartTimeoutSeconds = 20.0;
// The goals on this machine.
constexpr double kStillGoalPercent = 0.5;
// The goals are printed beside the figures and do not affect the exit status.
constexpr double kNormalGoalPercent = 3.0;

// The reference: a window with one frame that then waits for events until it is told to end.
volatile std::sig_atomic_t gStop = 0;
// Prints the same two lines as the game is expected to, so Measure treats both alike. The signal
// handler just sets a flag, and the final line is printed from normal code after the loop.
int BareIdle() {
  std::signal(SIGTERM, [](int) { gStop = 1; });
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 405,
                                        720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // A failed window leaves the renderer null too, so one check covers both. Returning before the
  // first line closes the pipe, which Measure sees as a failed start.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer == nullptr) return 2;
  SDL_SetRenderDrawColor(renderer, 240, 200, 120, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  std::printf("first-riddle-frame 1 presents 1\n");
  // Standard output is a pipe here and therefore fully buffered; without the flush the line would
  // stay in this process while Measure waits for it.
  std::fflush(stdout);
  while (gStop == 0) {
    SDL_Event event;
    // The one-second limit makes the loop look at gStop again even when no event arrives.
    if (SDL_WaitEventTimeout(&event, 1000) != 0 && event.type == SDL_QUIT) break;
  }
  std::printf("frames 1 presents 1\n");
  std::fflush(stdout);
  SDL_Quit();
  return 0;
}

// Processor time of a process so far (user and system), in seconds; negative when unknown.
double CpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses, which may itself hold blanks or
  // parentheses, so counting starts after the last one. Skipping two characters lands on field 3,
  // hence the starting index.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long user = 0;
  long system = 0;
  for (int index = 3; fields >> field; ++index) {
    // Fields 14 and 15 are user and system time in clock ticks. With 100 ticks a second, 150 and
    // 50 ticks give 2.0 seconds.
    if (index == 14) user = std::atol(field.c_str());
    if (index == 15) {
      system = std::atol(field.c_str());
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The display server of `display` (":99"), found by its command line; 0 when not found.
pid_t DisplayServer(const std::string& display) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Entries of /proc with purely numeric names are processes; the others are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "cmdline");
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    // Arguments in cmdline are separated by zero bytes, so "Xvfb\0:99\0" becomes the words "Xvfb"
    // and ":99". Kernel threads have an empty command line and yield no words.
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = line.find('\0', at);
      words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? line.size() : end + 1;
    }
    if (words.empty()) continue;
    const std::string program = std::filesystem::path(words[0]).filename().string();
    if (program != "Xvfb" && program != "Xorg" && program != "X") continue;
    for (const std::string& word : words) {
      if (word == display) return static_cast<pid_t>(std::atol(name.c_str()));
    }
    // A server started with -displayfd names no display; take it when it is the only one.
    if (display.empty()) return static_cast<pid_t>(std::atol(name.c_str()));
  }
  return 0;
}

// The defaults describe a failed run. A negative serverPercent means the server's time is unknown,
// and Print then shows n/a.
struct Idle {
  bool ok{false};
  double seconds{0.0};
  double cpuPercent{0.0};
  double serverPercent{-1.0};
  double framesPerSecond{0.0};
  double presentsPerSecond{0.0};
};

// Reads the number right after name, or gives -1 when name is absent. In "frames 240 presents 12",
// "presents " gives 12.
long Field(const std::string& line, const char* name) {
  const std::size_t at = line.find(name);
  return at == std::string::npos ? -1 : std::atol(line.c_str() + at + std::strlen(name));
}

// Starts `arguments`, waits for its first riddle, then measures `seconds` of nobody touching it.
Idle Measure(const std::vector<std::string>& arguments, double seconds, pid_t server) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they were added, before its program starts.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers refer to the strings in arguments, which outlive the spawn call. posix_spawn
  // searches no PATH, so the first argument has to be a path.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its copy of the write end; otherwise read would never report the end of
  // output after the child has gone.
  close(pipeFds[1]);
  Idle idle;
  if (spawned != 0) {
    close(pipeFds[0]);
    return idle;
  }
  std::string output;
  // Returns the text from marker to the end of its line and drops everything up to that newline,
  // so the next call starts behind it. A line without its newline yet is left until more arrives.
  // End of output or a read error gives an empty string.
  auto readLine = [&](const char* marker, double timeout) -> std::string {
    const auto start = Clock::now();
    char buffer[256];
    while (std::chrono::duration<double>(Clock::now() - start).count() < timeout) {
      if (const std::size_t at = output.find(marker); at != std::string::npos) {
        const std::size_t end = output.find('\n', at);
        if (end != std::string::npos) {
          std::string line = output.substr(at, end - at);
          output.erase(0, end + 1);
          return line;
        }
      }
      const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
    return {};
  };
  const std::string first = readLine("first-riddle-frame", kStartTimeoutSeconds);
  if (!first.empty()) {
    // The first riddle's frame is drawn; the screen settles (the first riddle's entrance) first.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Both pairs of processor times are taken while the child still runs, so its shutdown work is
    // not counted.
    const double cpu0 = CpuSeconds(child);
    const double server0 = server != 0 ? CpuSeconds(server) : -1.0;
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = CpuSeconds(child);
    const double server1 = server != 0 ? CpuSeconds(server) : -1.0;
    idle.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(child, SIGTERM);
    const std::string last = readLine("frames ", 10.0);
    const long frames0 = Field(first, "first-riddle-frame ");
    const long presents0 = Field(first, "presents ");
    const long frames1 = Field(last, "frames ");
    const long presents1 = Field(last, "presents ");
    if (!last.empty() && cpu0 >= 0.0 && cpu1 >= 0.0) {
      idle.ok = true;
      // Share of one core: 0.2 s of processor time over 20 s is 1%.
      idle.cpuPercent = 100.0 * (cpu1 - cpu0) / idle.seconds;
      if (server0 >= 0.0 && server1 >= 0.0)
        idle.serverPercent = 100.0 * (server1 - server0) / idle.seconds;
      // Counted from the first riddle to the end, which includes the settling time.
      const double span = idle.seconds + 3.0;
      // With 10 frames at the first riddle, 240 at the end and a 20 s measurement, this is 230 /
      // 23 = 10 frames a second.
      idle.framesPerSecond = static_cast<double>(frames1 - frames0) / span;
      idle.presentsPerSecond = static_cast<double>(presents1 - presents0) / span;
    }
  } else {
    kill(child, SIGTERM);
  }
  // Closed before the wait, so a child still writing gets an error instead of blocking on a full
  // pipe. The wait reaps the child, and the next measurement starts after it has ended.
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return idle;
}

void Print(const char* name, const Idle& idle, const char* goal) {
  if (!idle.ok) {
    std::printf("  %-34s did not reach its first riddle\n", name);
    return;
  }
  char server[32] = "  n/a";
  if (idle.serverPercent >= 0.0)
    std::snprintf(server, sizeof server, "%5.2f %%", idle.serverPercent);
  std::printf("  %-34s %6.2f %% of a core, display server %s, %5.1f frames/s, %5.1f shown/s  %s\n",
              name, idle.cpuPercent, server, idle.framesPerSecond, idle.presentsPerSecond, goal);
}
}  // namespace

int main(int argc, char** argv) {
  // Comes before the display check and the setup, because this is the child that Measure starts
  // from this same executable.
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return BareIdle();
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::printf(
        "bench_idle: no display; run it under Xvfb (Xvfb :99 -screen 0 720x1280x24 & DISPLAY=:99)\n");
    return 0;
  }
  // At least one second, so the divisor is never zero; text that is no number reads as 0 and
  // becomes 1.
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dorimba-bench-idle-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto config = folder / "offline.json";
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // child is started with it.
  std::ofstream(config) << "{\"network.forceOffline\": true}\n";
  setenv("DORIMBA_REPORT_FRAMES", "1", 1);
  // The last argument 0 keeps a driver the caller has already chosen, while the line above
  // overwrites. Both must be set before the spawns, which pass environ on.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const pid_t server = DisplayServer(display);

  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const Idle bare = Measure({self, "--bare"}, seconds, server);
  const auto normal = folder / "normal";
  const auto still = folder / "kurangi";
  std::filesystem::create_directories(still);
  {
    // The player chose less motion ("Gerakan: Kurangi") in an earlier run.
    auto store = platform::SettingsStore::Open(still / "settings.db");
    store->SetInt(PlayerSettings::kMotionKey, static_cast<int32_t>(MotionSetting::Kurangi));
    // Written out before the game is started on this folder; the block also ends the store's local
    // handle by then.
    store->Flush();
  }
  const Idle atNormal =
      Measure({DORIMBA_GAME_BINARY, "--save-dir", normal.string(), "--config", config.string()},
              seconds, server);
  const Idle atKurangi =
      Measure({DORIMBA_GAME_BINARY, "--save-dir", still.string(), "--config", config.string()},
              seconds, server);
  std::filesystem::remove_all(folder);
  std::printf("%.0f s of nobody touching the puzzle screen, on DISPLAY=%s\n", seconds, display);
  Print("bare SDL2 window waiting on events", bare, "(reference)");
  char goal[64];
  std::snprintf(goal, sizeof goal, "(goal <= %.1f %%)", kNormalGoalPercent);
  Print("Dorimba, motion Normal", atNormal, goal);
  std::snprintf(goal, sizeof goal, "(goal <= %.1f %%, nothing shown)", kStillGoalPercent);
  Print("Dorimba, motion Kurangi", atKurangi, goal);
  // Tells whether all three runs were measured, not whether the goals were met.
  return bare.ok && atNormal.ok && atKurangi.ok ? 0 : 1;
}
