// Time from process start to the first frame that shows a riddle, beside a bare SDL2
// program that opens a window and draws one frame, measured in the same run. Needs a display
// (for example `Xvfb :99 -screen 0 720x1280x24 &` and DISPLAY=:99).
//
//   bench_startup [RUNS]     (default 7)

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Spawns programs and measures how long each takes to print its first-frame marker. This binary
// plays two parts: with --bare or --bare-software it is the small SDL program, otherwise it is the
// harness that starts itself and the game in turn. Parent and child talk through a pipe:
// TimeUntilLine spawns, reads until the marker line is complete, then waits for the child and
// takes its peak memory. Each round runs both bare variants and then the game twice on one save
// folder; the medians come after the last round.
extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kTimeoutSeconds = 20.0;

// The bare program: a window, one cleared frame, a line on stdout. `software`: drawn by the
// processor into the window's pixels, as the game does by default.
int BareFrame(bool software) {
  // Set before the window exists, so that SDL does not put its window surface on top of a 3D
  // texture.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 405, 720,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // The conditional binds more loosely than |, so the accelerated case gets both flags, including
  // the wait for vertical sync.
  const Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
  // A display without an accelerated renderer still gets a software one, so the bare run can
  // finish there too.
  if (renderer == nullptr && window != nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 2;
  }
  SDL_SetRenderDrawColor(renderer, 240, 200, 120, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  std::printf("first-frame\n");
  // Output to a pipe is held back in a buffer. Without the flush the marker would leave only at
  // exit, and the teardown would be timed as well.
  std::fflush(stdout);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// The defaults describe a failed run. The time and the line are filled in only when the marker was
// seen, the peak memory whenever a child was started and waited for.
struct Run {
  bool ok{false};
  double milliseconds{0.0};
  double peakMegabytes{0.0};
  std::string line;  // the marker line
};

// Starts `arguments`, and times how long until it prints a line starting with `marker`.
Run TimeUntilLine(const std::vector<std::string>& arguments, const std::string& marker) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // posix_spawn wants non-const pointers. They point into the strings of `arguments`, which must
  // stay unchanged until the call returns, and the list must end with a null.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Taken before the spawn, so creating the process and loading its libraries count as start-up
  // time.
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write end, or read would never report the end of output after
  // the child exits.
  close(pipeFds[1]);
  Run run;
  if (spawned != 0) {
    close(pipeFds[0]);
    return run;
  }
  std::string output;
  char buffer[256];
  while (std::chrono::duration<double>(Clock::now() - start).count() < kTimeoutSeconds) {
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    // Zero means the output has ended and a negative value is an error; both leave the run marked
    // as not ok.
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
    // A read can end in the middle of a line, so the pieces are collected and the newline is
    // awaited too. If "first-riddle-fra" arrives first and "me 4" with its newline next, the match
    // comes on the second read and the line is "first-riddle-frame 4".
    if (const std::size_t at = output.find(marker); at != std::string::npos && output.find('\n', at) != std::string::npos) {
      run.ok = true;
      run.line = output.substr(at, output.find('\n', at) - at);
      run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  close(pipeFds[0]);
  // A child that printed its marker is left to exit by itself, and wait4 blocks until it does; one
  // that did not is told to stop first.
  if (!run.ok) kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  // Linux gives ru_maxrss in kilobytes, so 51200 becomes 50 MB.
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  // Checked before anything else, so a copy spawned as the bare program does none of the harness's
  // work.
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return BareFrame(false);
  if (argc > 1 && std::strcmp(argv[1], "--bare-software") == 0) return BareFrame(true);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::printf("bench_startup: no display; run it under Xvfb (Xvfb :99 -screen 0 720x1280x24 & DISPLAY=:99)\n");
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dorimba-bench-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto config = folder / "offline.json";
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // game reads it.
  std::ofstream(config) << "{\"network.forceOffline\": true}\n";
  setenv("DORIMBA_EXIT_AFTER_FIRST_RIDDLE", "1", 1);
  // The final 0 keeps an audio driver the caller has already chosen, while the 1 above overwrites.
  // Children receive both through environ.
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<double> bare;
  std::vector<double> bareSoftware;
  std::vector<double> game;
  long riddleFrame = 0;
  std::vector<double> gameFirstStart;
  double gamePeak = 0.0;
  for (int i = 0; i < runs; ++i) {
    const Run bareRun = TimeUntilLine({self, "--bare"}, "first-frame");
    const Run bareSoftwareRun = TimeUntilLine({self, "--bare-software"}, "first-frame");
    // A fresh save folder each time: the first start of a new player, then a returning one.
    const auto save = folder / ("save" + std::to_string(i));
    const std::vector<std::string> gameArguments{DORIMBA_GAME_BINARY, "--save-dir", save.string(), "--config",
                                                 config.string()};
    const Run first = TimeUntilLine(gameArguments, "first-riddle-frame");
    const Run again = TimeUntilLine(gameArguments, "first-riddle-frame");
    if (!bareRun.ok || !bareSoftwareRun.ok || !first.ok || !again.ok) {
      std::printf("bench_startup: run %d did not reach its first frame within %.0f s\n", i, kTimeoutSeconds);
      std::filesystem::remove_all(folder);
      return 1;
    }
    bare.push_back(bareRun.milliseconds);
    bareSoftware.push_back(bareSoftwareRun.milliseconds);
    // strtol skips the blank after the marker, so "first-riddle-frame 4" gives 4. Each round
    // overwrites the value, and the last one is reported, with 3 frames before it in this example.
    riddleFrame = std::strtol(again.line.c_str() + std::strlen("first-riddle-frame"), nullptr, 10);
    gameFirstStart.push_back(first.milliseconds);
    game.push_back(again.milliseconds);
    gamePeak = std::max({gamePeak, first.peakMegabytes, again.peakMegabytes});
  }
  std::filesystem::remove_all(folder);
  std::printf("start to first frame, median of %d runs on DISPLAY=%s (goal: riddle < 150 ms)\n", runs, display);
  std::printf("  bare SDL2 window, one frame (GPU)    %7.1f ms\n", Median(bare));
  std::printf("  bare SDL2 window, one frame (CPU)    %7.1f ms  (the game's default way of drawing)\n",
              Median(bareSoftware));
  std::printf("  Dorimba, first riddle on screen      %7.1f ms  (returning player)\n", Median(game));
  std::printf("  Dorimba, first riddle, first start   %7.1f ms  (new save folder)\n", Median(gameFirstStart));
  std::printf("  Dorimba peak memory                  %7.1f MB  (goal < 80 MB)\n", gamePeak);
  std::printf("  the riddle is in frame %ld: the start-up scenes take %ld frames, not paced to the display\n",
              riddleFrame, riddleFrame - 1);
  return 0;
}
