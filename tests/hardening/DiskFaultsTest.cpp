// A full disk and a read-only save folder: the game keeps playing and logging, nothing it had
// saved is lost, and once the disk can be written again what was played meanwhile is saved.
// The real faults come from a small tmpfs mounted over the save folder (the machine must let
// this process mount: root in CI); elsewhere those cases skip and the store's injected write
// failure stands in for them, in this process.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "ChildGame.h"
#include "Playing.h"
#include "SavedProgress.h"
#include "TempFolder.h"
#include "app/App.h"
#include "app/Automation.h"
#include "app/CommandLine.h"
#include "content/AssetBundleJSONLoader.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/headless/HeadlessRunner.h"

namespace hardening {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kTmpfsSize = "size=1m";

std::string ReadText(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// A tmpfs over a folder for the length of a test.
class ScratchMount {
 public:
  // Nothing (with the reason) when this process may not mount.
  static std::unique_ptr<ScratchMount> Tmpfs(const fs::path& at, std::string* why) {
    fs::create_directories(at);
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, kTmpfsSize) != 0) {
      *why = std::string("mount -t tmpfs: ") + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<ScratchMount>(new ScratchMount(at));
  }
  ~ScratchMount() { ::umount2(_at.c_str(), MNT_DETACH); }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool SetReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount(nullptr, _at.c_str(), nullptr, flags, kTmpfsSize) == 0;
  }
  // Writes a filler file until the file system says it is full.
  bool Fill() {
    std::ofstream filler(_at / "filler", std::ios::binary);
    const std::string chunk(64 * 1024, 'x');
    for (int step = 0;
         step < 1024 && filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
         ++step) {
      filler.flush();
    }
    filler.close();
    // A byte must no longer fit.
    std::ofstream probe(_at / "probe", std::ios::binary);
    probe << std::string(4096, 'y');
    probe.close();
    const bool full = !probe.good() || fs::file_size(_at / "probe") < 4096;
    fs::remove(_at / "probe");
    return full;
  }
  void Free() { fs::remove(_at / "filler"); }

 private:
  explicit ScratchMount(fs::path at) : _at(std::move(at)) {}
  fs::path _at;
};

enum class Fault { FullDisk, ReadOnly };
enum class When { BeforeStart, DuringPlay };
enum class End { KilledWhileFaulty, RepairedThenQuit };

struct DiskCase {
  const char* name;
  Fault fault;
  When when;
  End end;
  friend void PrintTo(const DiskCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ASaveFolderThatCannotBeWritten : public testing::TestWithParam<DiskCase> {};

TEST_P(ASaveFolderThatCannotBeWritten, LeavesTheGamePlayingAndLosesNothingSaved) {
  const DiskCase& testCase = GetParam();
  TempFolder folder("disk");
  const fs::path saveDir = folder.Path() / "save";
  std::string why;
  auto mount = ScratchMount::Tmpfs(saveDir, &why);
  if (mount == nullptr) GTEST_SKIP() << why << "; InjectedWriteFailure covers the store's side";
  const auto config = folder.WriteFile("offline.json", "{\"network.forceOffline\": true}");
  const std::vector<std::string> arguments{"--config", config.string()};
  const fs::path store = saveDir / "settings.db";
  const auto deadline = Clock::now() + 60s;

  // Progress saved while the disk was fine.
  {
    ChildGame first({saveDir, 3, arguments, folder.Path() / "first.log"});
    ScriptedGame play(first, deadline);
    ASSERT_TRUE(play.ReachGameScene());
    ASSERT_TRUE(play.AnswerRiddle());
    ASSERT_TRUE(play.AnswerRiddle());
    ASSERT_EQ(first.Finish(), 0);
  }
  auto opened = OpenAndRead(store);
  ASSERT_TRUE(opened);
  SavedProgress saved = *opened;
  ASSERT_EQ(saved.finished, 2);

  const auto breakDisk = [&] {
    if (testCase.fault == Fault::FullDisk) return mount->Fill();
    return mount->SetReadOnly(true);
  };
  const auto repairDisk = [&] {
    if (testCase.fault == Fault::FullDisk) {
      mount->Free();
      return true;
    }
    return mount->SetReadOnly(false);
  };

  if (testCase.when == When::BeforeStart) {
    ASSERT_TRUE(breakDisk());
  }
  const fs::path log = folder.Path() / "faulty.log";
  ChildGame game({saveDir, 4, arguments, log});
  ScriptedGame play(game, deadline);
  ASSERT_TRUE(play.ReachGameScene());
  ASSERT_TRUE(play.Counters().SameCounters(saved)) << "the game did not start from the save";
  if (testCase.when == When::DuringPlay) {
    ASSERT_TRUE(play.AnswerRiddle());
    ASSERT_TRUE(play.Ask(Frames(1)).value("ok", false));
    saved = play.Counters();  // committed by the frame's end
    ASSERT_TRUE(breakDisk());
  }

  // The game plays on: riddles are answered and paid, frames run.
  const uint64_t frameBefore = play.Ask(Frames(1)).value("frame", 0);
  for (int riddle = 0; riddle < 3; ++riddle)
    ASSERT_TRUE(play.AnswerRiddle()) << "riddle " << riddle;
  ASSERT_TRUE(play.Ask(TapAction("ButtonSkip")).value("ok", false));
  const json after = play.Ask(Frames(5));
  EXPECT_GT(after.value("frame", uint64_t{0}), frameBefore);
  const SavedProgress played = play.Counters();
  EXPECT_EQ(played.finished, saved.finished + 3);
  EXPECT_EQ(played.hint, saved.hint + 3 * kHintsPerAnswer);
  EXPECT_NE(ReadText(log).find("settings: cannot"), std::string::npos)
      << "no log line about the failed saving";

  if (testCase.end == End::KilledWhileFaulty) {
    game.Kill();
    ASSERT_TRUE(repairDisk());
    EXPECT_EQ(CorruptCopies(saveDir), std::vector<std::string>{});
    opened = OpenAndRead(store);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->SameCounters(saved)) << *opened << " instead of the saved " << saved;
    EXPECT_EQ(BrokenRelation(*opened, 0), "");
    return;
  }
  ASSERT_TRUE(repairDisk());
  // The next commit retries everything still pending.
  ASSERT_TRUE(play.AnswerRiddle());
  const SavedProgress last = play.Counters();
  ASSERT_EQ(game.Finish(), 0);
  EXPECT_EQ(CorruptCopies(saveDir), std::vector<std::string>{});
  opened = OpenAndRead(store);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->SameCounters(last)) << *opened << " instead of " << last;
  EXPECT_EQ(opened->finished, saved.finished + 4);
  EXPECT_EQ(BrokenRelation(*opened, 0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ASaveFolderThatCannotBeWritten,
    testing::Values(
        DiskCase{"FullBeforeStartKilled", Fault::FullDisk, When::BeforeStart,
                 End::KilledWhileFaulty},
        DiskCase{"FullBeforeStartFreed", Fault::FullDisk, When::BeforeStart, End::RepairedThenQuit},
        DiskCase{"FullDuringPlayKilled", Fault::FullDisk, When::DuringPlay, End::KilledWhileFaulty},
        DiskCase{"FullDuringPlayFreed", Fault::FullDisk, When::DuringPlay, End::RepairedThenQuit},
        // A mount with files open for writing cannot be made read-only, so a
        // read-only folder is one the game finds at its start.
        DiskCase{"ReadOnlyKilled", Fault::ReadOnly, When::BeforeStart, End::KilledWhileFaulty},
        DiskCase{"ReadOnlyThenWritable", Fault::ReadOnly, When::BeforeStart,
                 End::RepairedThenQuit}),
    [](const testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

// A save folder that could not be written was logged, but the player was never told that
// nothing was being saved. The window says it once at the start (PlayerNotice); all is quiet
// when the folder is fine.
TEST(AnUnwritableSaveFolder, IsToldToThePlayerOnce) {
  TempFolder folder("notice");
  struct Case {
    std::string name;
    fs::path saveDir;
    bool told;
  };
  std::vector<Case> cases{
      {"a writable folder", folder.Path() / "fine", false},
      {"a folder that cannot be made", folder.WriteFile("blocker", "x") / "save", true}};
  std::string why;
  const fs::path mounted = folder.Path() / "mounted";
  auto mount = ScratchMount::Tmpfs(mounted, &why);
  if (mount != nullptr) {
    std::ofstream(mounted / "dorimba.lock") << "";
    {
      auto store = platform::SettingsStore::Open(mounted / "settings.db");
      store->SetInt("save_point", 4);
    }
    if (mount->SetReadOnly(true)) cases.push_back({"a read-only folder", mounted, true});
  }
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    CommandLineOptions options;
    options.automation = true;
    options.saveDir = item.saveDir;
    options.dataDir = fs::path(DORIMBA_SOURCE_DIR) / "data";
    {
      App app(options);
      std::string error;
      ASSERT_TRUE(app.Initialise(&error)) << error;
      EXPECT_EQ(!app.PlayerNotice().empty(), item.told) << app.PlayerNotice();
      if (item.told)
        EXPECT_NE(app.PlayerNotice().find("Progres belum bisa disimpan"), std::string::npos);
    }
    platform::Log::SetFile({});
  }
  if (mount == nullptr) std::cout << "read-only case skipped: " << why << "\n";
}

// A store that could not write its file at the start (a full disk, a save in the rollback
// journal mode it switches to WAL) read the whole file again at every commit, that is every
// frame: 6.1 ms a frame with 30,000 rows against 0.035. A reconnect reads no row before the
// file takes writes, and a lasting fault is tried less often; freed, the disk gets the save.
TEST(AFullDisk, IsNotMetByReadingTheWholeSaveEveryFrame) {
  TempFolder folder("fullreads");
  const fs::path at = folder.Path() / "mount";
  std::string why;
  const auto mount = ScratchMount::Tmpfs(at, &why);
  if (mount == nullptr) GTEST_SKIP() << why;
  const fs::path file = at / "settings.db";
  {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            handle,
            "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO settings SELECT 'save_PuzzleComplete_ch_1_pz_' || i, i FROM n;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(handle);
  }
  ASSERT_TRUE(mount->Fill());
  auto store = platform::SettingsStore::Open(file);
  ASSERT_FALSE(store->IsPersistent());
  ASSERT_EQ(store->Size(), 10000u);
  const std::size_t before = platform::SettingsStore::RowLoadsForTesting();
  for (int frame = 0; frame < 100; ++frame) {
    store->SetInt("save_point", frame);
    EXPECT_FALSE(store->Flush());
  }
  EXPECT_EQ(platform::SettingsStore::RowLoadsForTesting() - before, 0u);

  mount->Free();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!store->Flush() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(store->IsPersistent());
  store.reset();
  auto reopened = platform::SettingsStore::Open(file);
  EXPECT_EQ(reopened->GetInt("save_point", 0), 99);
  EXPECT_EQ(reopened->Size(), 10001u);
}

// The same story in this process, with the store's injected failure in place of the disk.
// After a kill, progress committed only to the store's write-ahead log was lost when the next
// start found the save on a read-only mount without its "-shm" file: the read-only fallback
// ignored the log.
TEST(AReadOnlySave, WithoutItsShmFileStillShowsWhatWasCommittedToTheLog) {
  TempFolder root("rolog");
  const fs::path saveDir = root.Path() / "save";
  std::string why;
  auto mount = ScratchMount::Tmpfs(saveDir, &why);
  if (mount == nullptr) GTEST_SKIP() << why;
  const fs::path file = saveDir / "settings.db";
  {
    auto store = platform::SettingsStore::Open(file);
    store->SetInt("save_hint", 3);
    ASSERT_TRUE(store->Flush());
  }
  {
    // A game killed before its log was folded into the file.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(handle, "UPDATE settings SET value = 80 WHERE key = 'save_hint'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
  }
  ASSERT_TRUE(fs::exists(file.string() + "-wal"));
  fs::remove(file.string() + "-shm");
  ASSERT_TRUE(mount->SetReadOnly(true));

  auto store = platform::SettingsStore::Open(file);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("save_hint", 0), 80);
  store.reset();
  ASSERT_TRUE(mount->SetReadOnly(false));
}

class InjectedWriteFailure : public testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetFile(folder.Path() / "game.log");
    platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    AssetBundleJSONLoader::QuizData.reset();
    platform::InstallSettings(platform::SettingsStore::Open(file));
    StartGame();
  }
  void TearDown() override {
    StopGame();
    platform::InstallSettings(nullptr);
    platform::Log::SetFile({});
  }
  // The game scene with the frame commit of the real game.
  void StartGame() {
    engine = std::make_unique<platform::Engine>();
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    platform::InstallFrameServices(*engine);
    engine->RegisterScene("Game", BuildGameScene);
    engine->LoadSceneImmediately(0);
    driver = std::make_unique<AutomationDriver>(*engine, *runner);
  }
  void StopGame() {
    driver.reset();
    runner.reset();
    engine.reset();
    EventManager::ClearAllForTesting();
  }
  ScriptedGame Play() {
    return ScriptedGame(
        [this](const json& command) { return json::parse(driver->Handle(command.dump())); });
  }

  TempFolder folder{"injected"};
  fs::path file{folder.Path() / "settings.db"};
  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<platform::HeadlessRunner> runner;
  std::unique_ptr<AutomationDriver> driver;
};

TEST_F(InjectedWriteFailure, LeavesTheGamePlayingAndEverythingIsSavedOnceWritesWorkAgain) {
  ScriptedGame play = Play();
  ASSERT_TRUE(play.ReachGameScene());
  ASSERT_TRUE(play.AnswerRiddle());
  const SavedProgress saved = play.Counters();

  platform::Settings().InjectWriteFailureForTesting(true);
  for (int riddle = 0; riddle < 3; ++riddle)
    ASSERT_TRUE(play.AnswerRiddle()) << "riddle " << riddle;
  EXPECT_TRUE(platform::Settings().HasPendingWrites());
  EXPECT_NE(ReadText(folder.Path() / "game.log").find("settings: cannot save"), std::string::npos);
  const auto meanwhile = OpenAndRead(file);
  ASSERT_TRUE(meanwhile);
  EXPECT_TRUE(meanwhile->SameCounters(saved)) << "the file changed while writes failed";

  platform::Settings().InjectWriteFailureForTesting(false);
  ASSERT_TRUE(play.Ask(Frames(1)).value("ok", false));
  EXPECT_FALSE(platform::Settings().HasPendingWrites());
  const SavedProgress played = play.Counters();
  EXPECT_EQ(played.finished, saved.finished + 3);
  StopGame();
  platform::InstallSettings(nullptr);
  const auto reopened = OpenAndRead(file);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->SameCounters(played)) << *reopened << " instead of " << played;
  EXPECT_EQ(BrokenRelation(*reopened, 0), "");
}

TEST_F(InjectedWriteFailure, ThatLastsToTheEndKeepsWhatWasSavedBefore) {
  ScriptedGame play = Play();
  ASSERT_TRUE(play.ReachGameScene());
  ASSERT_TRUE(play.AnswerRiddle());
  const SavedProgress saved = play.Counters();
  platform::Settings().InjectWriteFailureForTesting(true);
  for (int riddle = 0; riddle < 2; ++riddle)
    ASSERT_TRUE(play.AnswerRiddle()) << "riddle " << riddle;
  // The game ends without ever being able to save again: the store is closed as it is.
  StopGame();
  platform::InstallSettings(nullptr);
  const auto reopened = OpenAndRead(file);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->SameCounters(saved)) << *reopened << " instead of " << saved;
  EXPECT_EQ(CorruptCopies(folder.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace hardening
