// Faults of the start of a run: the save folder, the command line and the configuration.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "hardening/ChildGame.h"
#include "hardening/TempFolder.h"

namespace hardening {
namespace {

struct GameRun {
  int status{-1};
  std::string output;  // standard output and standard error together
};

// The game binary run through the shell: `prefix` goes before it (environment, folder), `arguments`
// after it; `input` is its standard input.
GameRun RunGame(const TempFolder& folder, const std::string& prefix, const std::string& arguments,
                const std::string& input) {
  const auto commands = folder.WriteFile("commands.txt", input);
  const std::string command = prefix + " '" + DORIMBA_TEST_BINARY_DIR + "/dorimba' " + arguments +
                              " < '" + commands.string() + "' 2>&1";
  GameRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Two games on one save folder each kept their own counters and the last writer won per key:
// 6 riddles solved, 3 kept. The second one must refuse to start, and a killed holder must not
// keep the folder locked.
TEST(SaveFolderLock, ASecondGameOnTheSameFolderRefusesToStartUntilTheFirstIsGone) {
  TempFolder folder("lock");
  const auto saveDir = folder.Path() / "save";
  ChildGame first({saveDir, 1, {}, {}});
  ASSERT_TRUE(first.Started());
  const auto answer =
      first.Ask({{"cmd", "frames"}, {"n", 1}}, Clock::now() + std::chrono::seconds(30));
  ASSERT_TRUE(answer && (*answer)["ok"] == true);

  const GameRun second = RunGame(folder, "", "--automation --save-dir " + Quoted(saveDir),
                                 "{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":5}\n");
  EXPECT_EQ(second.status, 2) << second.output;
  EXPECT_NE(second.output.find("is in use by another Dorimba game"), std::string::npos)
      << second.output;
  EXPECT_EQ(second.output.find("\"ok\""), std::string::npos) << "the second game answered commands";
  // Listing the settings touches no progress and may run beside the game.
  EXPECT_EQ(RunGame(folder, "", "--list-settings --save-dir " + Quoted(saveDir), "").status, 0);

  first.Kill();
  const GameRun after =
      RunGame(folder, "", "--automation --save-dir " + Quoted(saveDir),
              "{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":5}\n{\"cmd\":\"quit\"}\n");
  EXPECT_EQ(after.status, 0) << after.output;
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A lock that could not be opened was only logged, so a directory named dorimba.lock let two
// games share one folder (5 + 3 solves, 3 kept), and a link in its place had its target cut
// down to the game's process id. Whatever takes the lock's name, the start is refused like one
// beside a running game, and nothing outside the folder is touched.
TEST(SaveFolderLock, ALockThatCannotBeTakenRefusesTheStartAndFollowsNoLink) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& lock, const std::filesystem::path& outside);
  };
  const Case cases[] = {
      {"a folder", [](const std::filesystem::path& lock,
                      const std::filesystem::path&) { std::filesystem::create_directories(lock); }},
      {"a link to a file",
       [](const std::filesystem::path& lock, const std::filesystem::path& outside) {
         std::filesystem::create_symlink(outside, lock);
       }},
      {"a dangling link",
       [](const std::filesystem::path& lock, const std::filesystem::path& outside) {
         std::filesystem::create_symlink(outside.string() + ".missing", lock);
       }},
      {"a pipe", [](const std::filesystem::path& lock,
                    const std::filesystem::path&) { ::mkfifo(lock.c_str(), 0644); }},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    TempFolder folder("badlock");
    const auto saveDir = folder.Path() / "save";
    std::filesystem::create_directories(saveDir);
    const auto outside = folder.WriteFile("precious.txt", "not the game's\n");
    item.make(saveDir / "dorimba.lock", outside);
    const GameRun run =
        RunGame(folder, "timeout 20", "--automation --save-dir " + Quoted(saveDir),
                "{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":5}\n{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("cannot be locked"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\"ok\""), std::string::npos) << "the game answered commands";
    EXPECT_EQ(FileText(outside), "not the game's\n");
    EXPECT_FALSE(std::filesystem::exists(outside.string() + ".missing"));
  }
}

// A link named dorimba.log had the game's log appended to its target. The log is not written
// through a link nor into anything but a plain file; the game plays on and says so once.
TEST(SaveFolderLog, ALinkOrAFolderInTheLogsPlaceIsNotWrittenThrough) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "folder");
    TempFolder folder("badlog");
    const auto saveDir = folder.Path() / "save";
    std::filesystem::create_directories(saveDir);
    const auto outside = folder.WriteFile("precious.txt", "not the game's\n");
    if (link) {
      std::filesystem::create_symlink(outside, saveDir / "dorimba.log");
    } else {
      std::filesystem::create_directories(saveDir / "dorimba.log");
    }
    const GameRun run =
        RunGame(folder, "timeout 20", "--automation --save-dir " + Quoted(saveDir),
                "{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":5}\n{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cannot open log file"), std::string::npos) << run.output;
    EXPECT_EQ(FileText(outside), "not the game's\n");
  }
}

// `--list-settings` made the save folder with a store and a log in it, though it only prints.
TEST(SaveLocation, HelpAndTheSettingsListMakeNoFolder) {
  TempFolder folder("listing");
  const auto home = folder.Path() / "home";
  std::filesystem::create_directories(home);
  const auto saveDir = folder.Path() / "save";
  const std::string environment = "HOME=" + Quoted(home) + " XDG_DATA_HOME=";
  for (const std::string& arguments : std::vector<std::string>{
           "--help", "--list-settings", "--list-settings --save-dir " + Quoted(saveDir)}) {
    const GameRun run = RunGame(folder, environment, arguments, "");
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.output;
    EXPECT_GT(run.output.size(), 40u) << arguments << " printed too little: " << run.output;
  }
  EXPECT_TRUE(std::filesystem::is_empty(home));
  EXPECT_FALSE(std::filesystem::exists(saveDir));
}

// `--save-dir ""` said progress was kept in memory only, and wrote ./settings.db all the same.
TEST(SaveLocation, AnEmptySaveFolderIsRefusedOnTheCommandLine) {
  std::string error;
  EXPECT_FALSE(ParseCommandLine({"--save-dir", ""}, &error));
  EXPECT_NE(error.find("--save-dir"), std::string::npos) << error;
}

// Without HOME or XDG variables the save went to the current folder ("/dorimba-save" when
// started from "/"). Now the run says in one line that progress stays in memory, and leaves the
// folder it was started in as it was.
TEST(SaveLocation, WithoutHomeOrXdgProgressStaysInMemoryAndTheCurrentFolderIsLeftAlone) {
  TempFolder folder("nohome");
  const auto start = folder.Path() / "start";
  std::filesystem::create_directories(start);
  const GameRun run =
      RunGame(folder, "cd " + Quoted(start) + " && env -u HOME -u XDG_DATA_HOME", "--automation",
              "{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":5}\n{\"cmd\":\"quit\"}\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("progress is kept in memory only"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::is_empty(start))
      << std::filesystem::directory_iterator(start)->path();
}

// SIGTERM waited for a long `frames` command to finish (over 120 s for 216,000 frames). The
// signal must end it between two frames, with what was played committed.
TEST(Termination, ASignalEndsALongFramesCommandAndTheSaveIsCommitted) {
  TempFolder folder("term");
  const auto saveDir = folder.Path() / "save";
  ChildGame game({saveDir, 1, {}, {}});
  ASSERT_TRUE(game.Started());
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  const auto set = game.Ask({{"cmd", "set"}, {"key", "save_point"}, {"value", 77}}, deadline);
  ASSERT_TRUE(set && (*set)["ok"] == true);
  ASSERT_TRUE(game.Send(nlohmann::json{{"cmd", "frames"}, {"n", 216000}}.dump()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.Signal(SIGTERM);
  const auto answer = game.ReadLine(Clock::now() + std::chrono::seconds(10));
  ASSERT_TRUE(answer) << "no answer within 10 s of the signal";
  EXPECT_NE(answer->find("stopped by a termination signal"), std::string::npos) << *answer;
  EXPECT_EQ(game.Finish(std::chrono::seconds(10)), 0);

  const GameRun after = RunGame(folder, "", "--automation --save-dir " + Quoted(saveDir),
                                "{\"cmd\":\"get\",\"key\":\"save_point\"}\n");
  EXPECT_NE(after.output.find("\"value\":77"), std::string::npos) << after.output;
}

}  // namespace
}  // namespace hardening
