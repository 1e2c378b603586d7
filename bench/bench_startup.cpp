// Time from process start to the first frame that shows a riddle, beside a bare SDL2
// program that opens a window and draws one frame, measured in the same run: offline, with a
// content server on loopback that answers at once, and with a built-in table of 200,000
// riddles (time and peak memory). Needs a display (for example
// `Xvfb :99 -screen 0 720x1280x24 &` and DISPLAY=:99).
//
//   bench_startup [RUNS]     (default 7)

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Bundle.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn hands the children this
// process's environment, including the variables that main sets.
extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kTimeoutSeconds = 20.0;

// The bare program: a window, one cleared frame, a line on stdout. `software`: drawn by the
// processor into the window's pixels, as the game does by default.
int BareFrame(bool software) {
  // The hint has to be in place before SDL sets up the window's pixels, so it comes ahead of
  // everything else.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 405,
                                        720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  const Uint32 flags =
      software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  // Without a window the renderer stays null too, so the single check further down covers both
  // failures.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
  // If the requested kind of renderer cannot be made, the window is drawn in software. On a
  // machine without a usable GPU, both bare modes may therefore measure drawing by the processor.
  if (renderer == nullptr && window != nullptr)
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 2;
  }
  SDL_SetRenderDrawColor(renderer, 240, 200, 120, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  // Printed after the present call, so the marker stands for a frame that has been handed over for
  // display.
  std::printf("first-frame\n");
  // Standard output is a pipe here and therefore fully buffered. Without the flush the marker
  // would arrive only at exit, and the measured time would include the teardown.
  std::fflush(stdout);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// The result of one child process. The defaults describe a failed run, so an early return needs no
// further settings.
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
  // The child performs these actions in order before its program starts: its output goes into the
  // pipe, it closes the reading end, and its error output is discarded.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // posix_spawn wants pointers to non-const characters. They point into the strings of
  // `arguments`, which must stay unchanged until the spawn is done.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Started before the spawn, so that creating the process and loading its libraries count as
  // start-up time.
  const auto start = Clock::now();
  pid_t child = 0;
  // argv[0] is used as a path without a search through PATH, so callers have to pass the program's
  // location.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its copy of the writing end. Otherwise read would not report the end
  // of the output when the child exits without printing the marker.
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
    // Zero means the child has closed its output and a negative value is a read error; either way
    // the run stays marked as failed.
    if (got <= 0) break;
    // Output is collected because one read may end in the middle of the marker, such as "first-fr"
    // followed by "ame" and the newline.
    output.append(buffer, static_cast<std::size_t>(got));
    if (const std::size_t at = output.find(marker);
        at != std::string::npos && output.find('\n', at) != std::string::npos) {
      // Reached only once the newline has arrived too, so text after the marker is complete:
      // "first-riddle-frame 12" is kept whole, with its number.
      run.ok = true;
      run.line = output.substr(at, output.find('\n', at) - at);
      run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  close(pipeFds[0]);
  // A child that showed its marker is left to finish by itself. The others are asked to stop, so
  // that the wait below does not last as long as they would run.
  if (!run.ok) kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  // Collects the child and reports the resources of this one process, where the totals over all
  // children would mix the runs.
  wait4(child, &status, 0, &usage);
  // Linux gives the peak in kilobytes, so 153600 becomes 150 MB.
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An empty list gives 0. With an even count the upper of the two middle values is taken.
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// A quiz table of `riddles` playable riddles over the built-in chapters.
std::string MakeQuizText(int riddles) {
  constexpr int kChapters = 6;
  const char* const questions[] = {"Apa yang selalu datang tapi tidak pernah tiba?",
                                   "Binatang apa yang paling rajin sembahyang?",
                                   "Kenapa ayam menyeberang jalan di pagi hari?"};
  std::string text = "[\n";
  // Rounded up so that six chapters hold every riddle: 200,000 gives 33,334 per chapter, and the
  // last chapter receives the remaining 33,330. Rounding down would spill into a seventh.
  const int perChapter = (riddles + kChapters - 1) / kChapters;
  for (int index = 0; index < riddles; ++index) {
    std::string answer = "TEBAK ";
    // Writes the index in base 26, lowest digit first: 27 becomes "BBAA". Four letters tell
    // 456,976 riddles apart, more than the large table holds.
    for (int code = index, letter = 0; letter < 4; ++letter, code /= 26)
      answer += static_cast<char>('A' + code % 26);
    // The texts are put in without escaping, which works because the questions and answers made
    // here contain no quotes or backslashes.
    text += "{\"Id\":" + std::to_string(index % perChapter + 1) +
            ",\"ChapterId\":" + std::to_string(index / perChapter) + ",\"Jawaban\":\"" + answer +
            "\",\"Pertanyaan\":\"" + questions[index % 3] +
            "\",\"Type Tebakan\":1,\"Keterangan\":\"Karena jawabannya " + answer +
            ", tentu saja.\",\"Pengirim\":\"ADMIN\"}";
    // JSON allows no comma after the last element.
    text += index + 1 < riddles ? ",\n" : "\n";
  }
  return text + "]\n";
}

// The game's data folder with its quiz table replaced by `quiz`.
std::filesystem::path DataWithQuiz(const std::filesystem::path& folder, const std::string& quiz) {
  const std::filesystem::path source = std::filesystem::path(DORIMBA_SOURCE_DIR) / "data";
  std::filesystem::create_directories(folder / "Database");
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    // Database is a real folder in the copy, not a link. A link would make the new table land in
    // the source tree.
    if (entry.path().filename() != "Database")
      std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
  }
  for (const auto& entry : std::filesystem::directory_iterator(source / "Database")) {
    // The quiz table is not linked either: opening a link for writing would overwrite the file it
    // points to.
    if (entry.path().filename() != "ttsDorimbaData.json") {
      std::filesystem::create_symlink(entry.path(), folder / "Database" / entry.path().filename());
    }
  }
  // The temporary stream closes at the end of this statement, so the table is completely written
  // before the folder is returned.
  std::ofstream(folder / "Database" / "ttsDorimbaData.json", std::ios::binary) << quiz;
  return folder;
}

std::string ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty string rather than an error.
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
}  // namespace

int main(int argc, char** argv) {
  // The program starts itself as its own child for the bare windows and for writing the large
  // table. These modes return before any of the measuring set-up.
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return BareFrame(false);
  if (argc > 1 && std::strcmp(argv[1], "--bare-software") == 0) return BareFrame(true);
  if (argc > 3 && std::strcmp(argv[1], "--write-data") == 0) {
    // In a process of its own: a child's peak memory counts the memory of the process that
    // started it, so the 40 MB text is never made in the measuring one.
    DataWithQuiz(argv[2], MakeQuizText(std::atoi(argv[3])));
    return 0;
  }
  const char* display = std::getenv("DISPLAY");
  // Without a display there is nothing to measure, so the benchmark is skipped with a success
  // code.
  if (display == nullptr || *display == '\0') {
    std::printf(
        "bench_startup: no display; run it under Xvfb (Xvfb :99 -screen 0 720x1280x24 & DISPLAY=:99)\n");
    return 0;
  }
  // Zero, a negative number or text that is not a number ends up as one run, so the medians have
  // at least one sample.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("dorimba-bench-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto config = folder / "offline.json";
  std::ofstream(config) << "{\"network.forceOffline\": true}\n";
  // Makes the game end by itself after its first riddle, which TimeUntilLine relies on when it
  // waits for a successful child.
  setenv("DORIMBA_EXIT_AFTER_FIRST_RIDDLE", "1", 1);
  // The final 0 keeps an audio driver already chosen by the caller.
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  // A content server on loopback that answers at once, with the built-in table as its bundle.
  httplib::Server server;
  // Each connection ends after one request, so none lingers between the runs.
  server.set_keep_alive_max_count(1);
  const std::string builtIn =
      ReadFile(std::filesystem::path(DORIMBA_SOURCE_DIR) / "data/Database/ttsDorimbaData.json");
  // The bundle holds the same table the game has built in, so the online and offline starts work
  // with the same riddles.
  const std::string bundle = platform::MakeZipBytes({{"ttsDorimbaData.json", builtIn}});
  server.Get("/version.txt", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ManifestFileVersion: 0\nCRC: 470011\n", "text/plain");
  });
  // The handler refers to `bundle` without copying it, so `bundle` must outlive the serving
  // thread, which is joined further down.
  server.Get("/quiz.zip", [&bundle](const httplib::Request&, httplib::Response& response) {
    response.set_content(bundle, "application/zip");
  });
  // The system picks a free port. Binding comes before the thread starts because the addresses
  // written to online.json need the number.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&server] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const auto online = folder / "online.json";
  std::ofstream(online) << "{\"content.android.manifestUrl\": \"" << base << "/version.txt\", "
                        << "\"content.android.assetUrl\": \"" << base << "/quiz.zip\"}\n";
  constexpr int kLargeTable = 200'000;
  // An absolute path to this program, needed because the spawn does not search PATH.
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const auto largeData = folder / "large-data";
  if (std::system(("'" + self + "' --write-data '" + largeData.string() + "' " +
                   std::to_string(kLargeTable))
                      .c_str()) != 0) {
    std::printf("bench_startup: the large table could not be written\n");
    return 1;
  }
  std::vector<double> bare;
  std::vector<double> bareSoftware;
  std::vector<double> game;
  long riddleFrame = 0;
  std::vector<double> gameFirstStart;
  std::vector<double> onlineFirst;
  std::vector<double> onlineAgain;
  std::vector<double> large;
  double gamePeak = 0.0;
  double largePeak = 0.0;
  bool ok = true;
  for (int i = 0; i < runs && ok; ++i) {
    // Every kind of start is measured once per round, so a slow spell of the machine falls on all
    // of them rather than on one.
    const Run bareRun = TimeUntilLine({self, "--bare"}, "first-frame");
    const Run bareSoftwareRun = TimeUntilLine({self, "--bare-software"}, "first-frame");
    // A fresh save folder each time: the first start of a new player, then a returning one.
    const auto save = folder / ("save" + std::to_string(i));
    const std::vector<std::string> gameArguments{DORIMBA_GAME_BINARY, "--save-dir", save.string(),
                                                 "--config", config.string()};
    // The same arguments twice: the first start fills the new save folder, and the second finds
    // what it left there.
    const Run first = TimeUntilLine(gameArguments, "first-riddle-frame");
    const Run again = TimeUntilLine(gameArguments, "first-riddle-frame");
    const auto onlineSave = folder / ("online" + std::to_string(i));
    const std::vector<std::string> onlineArguments{
        DORIMBA_GAME_BINARY, "--save-dir", onlineSave.string(), "--config", online.string()};
    // The same pairing with the server: the first start downloads the bundle, the second one has
    // it stored.
    const Run onlineFirstRun = TimeUntilLine(onlineArguments, "first-riddle-frame");
    const Run onlineAgainRun = TimeUntilLine(onlineArguments, "first-riddle-frame");
    const auto largeSave = folder / ("large" + std::to_string(i));
    const std::vector<std::string> largeArguments{
        DORIMBA_GAME_BINARY, "--save-dir", largeSave.string(), "--config",
        config.string(),     "--data-dir", largeData.string()};
    (void)TimeUntilLine(largeArguments,
                        "first-riddle-frame");  // its first start keeps the pictures
    const Run largeRun = TimeUntilLine(largeArguments, "first-riddle-frame");
    // A round counts only if all its runs succeeded, which keeps the lists equally long. A failure
    // ends the loop, but the clean-up below still runs.
    if (!bareRun.ok || !bareSoftwareRun.ok || !first.ok || !again.ok || !onlineFirstRun.ok ||
        !onlineAgainRun.ok || !largeRun.ok) {
      std::printf("bench_startup: run %d did not reach its first frame within %.0f s\n", i,
                  kTimeoutSeconds);
      ok = false;
      break;
    }
    bare.push_back(bareRun.milliseconds);
    bareSoftware.push_back(bareSoftwareRun.milliseconds);
    // Reads the number that follows the marker; strtol skips the space, so "first-riddle-frame 12"
    // gives 12. The value of the last round is kept.
    riddleFrame = std::strtol(again.line.c_str() + std::strlen("first-riddle-frame"), nullptr, 10);
    gameFirstStart.push_back(first.milliseconds);
    game.push_back(again.milliseconds);
    onlineFirst.push_back(onlineFirstRun.milliseconds);
    onlineAgain.push_back(onlineAgainRun.milliseconds);
    large.push_back(largeRun.milliseconds);
    // Memory is reported as the highest peak over all rounds, unlike the times, which are medians.
    gamePeak = std::max({gamePeak, first.peakMegabytes, again.peakMegabytes});
    largePeak = std::max(largePeak, largeRun.peakMegabytes);
  }
  // Stopping makes the listening call return. Joining first would wait for a thread that has no
  // reason to end.
  server.stop();
  serving.join();
  std::filesystem::remove_all(folder);
  if (!ok) return 1;
  const double offline = Median(game);
  std::printf("start to first frame, median of %d runs on DISPLAY=%s\n", runs, display);
  std::printf("  bare SDL2 window, one frame (GPU)    %7.1f ms\n", Median(bare));
  std::printf(
      "  bare SDL2 window, one frame (CPU)    %7.1f ms  (the game's default way of drawing)\n",
      Median(bareSoftware));
  // Compared with the window drawn by the processor, since that is how the game draws by default.
  // For example, 150 ms against 100 ms prints as 1.50x.
  std::printf(
      "  Dorimba, first riddle on screen      %7.1f ms  (returning player, offline) = %.2fx the bare window (goal <= 1.5x)\n",
      offline, offline / Median(bareSoftware));
  std::printf("  Dorimba, first riddle, first start   %7.1f ms  (new save folder, offline)\n",
              Median(gameFirstStart));
  std::printf(
      "  with a content server on loopback    %7.1f ms  (returning, bundle stored) = %.2fx offline (goal <= 1.3x)\n",
      Median(onlineAgain), Median(onlineAgain) / offline);
  std::printf(
      "  same, first start                    %7.1f ms  (downloads the bundle) = %.2fx the offline first start\n",
      Median(onlineFirst), Median(onlineFirst) / Median(gameFirstStart));
  std::printf(
      "  a built-in table of %d riddles %7.1f ms  peak %.1f MB (goal <= 250 ms, 150 MB; %zu riddles: %.1f ms, %.1f MB)\n",
      kLargeTable, Median(large), largePeak, static_cast<std::size_t>(360), offline, gamePeak);
  // The riddle's own frame is not part of the start-up scenes: a riddle in frame 12 means they
  // took 11.
  std::printf("  the riddle is in frame %ld: the start-up scenes take %ld frames\n", riddleFrame,
              riddleFrame - 1);
  return 0;
}
