/*
 * Drives the popup that moves a player's progress between devices, as a code or as a file, and
 * checks what reaches the settings store and the running game. An import goes in steps: an entry
 * typed, dropped or picked becomes a preview or a refusal notice, a second press replaces the
 * progress, and a further press can undo that. Tests press controls by id, then compare
 * Snapshot(), the whole store, or Progress(), the part that travels. Saved values and tables are
 * put in place before the scene starts, because the game takes them up as it starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "content/GameContentManager.h"
#include "core/PlayerSettings.h"
#include "core/ProgressCode.h"
#include "core/ProgressTransfer.h"
#include "menus/MenuFixture.h"
#include "menus/TransferPopup.h"
#include "platform/FrameServices.h"
#include "platform/SettingsStore.h"
#include "platform/TransferChannel.h"
#include "play/UI_GAME.h"

namespace {
namespace fs = std::filesystem;

// Every key and value of the store, to see that a refused import changed nothing at all.
std::map<std::string, int32_t> Snapshot() {
  std::map<std::string, int32_t> all;
  // emplace builds an owned string from the view, so a snapshot stays comparable after the store
  // it came from is changed or replaced.
  platform::Settings().ForEach(
      [&all](std::string_view key, int32_t value) { all.emplace(key, value); });
  return all;
}

// A page whose browser refused to keep its storage.
class RefusedStorageChannel final : public platform::TransferChannel {
 public:
  bool CopyText(std::string_view) override { return false; }
  std::optional<std::string> OfferFile(std::string_view, std::string_view, const fs::path&,
                                       std::string& problem) override {
    problem = "no";
    return std::nullopt;
  }
  bool CanPickFile() const override { return true; }
  void PickFile() override { ++picks; }
  std::optional<ReceivedFile> TakeReceivedFile() override {
    auto file = std::move(next);
    // Moving from an optional leaves it holding a moved-from value. Without the reset the same
    // file would be handed over again, emptied, on the next call.
    next.reset();
    return file;
  }
  // This answer is what makes the settings show their storage warning and the state report
  // "mayBeCleared".
  Durability StorageDurability() const override { return Durability::MayBeCleared; }
  void AskLastingStorage() override { ++asks; }
  // The counters are read through a raw pointer the test keeps after handing the channel to the
  // platform.
  int picks{0};
  int asks{0};
  // Filled by a test to stand for the file the player picked; it is handed out once.
  std::optional<ReceivedFile> next;
};

// Gives each test a private folder for its files and undoes the process-wide transfer channel and
// export folder afterwards, so that neither leaks into the next test. The helpers play both ends
// of a move: PlaySome fills the old device, NewDevice starts an empty one, and OpenTransfer and
// Enter work the popup.
class TransferPopupTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // Process id and test name together keep test processes running side by side out of each
    // other's files.
    folder = fs::temp_directory_path() /
             ("dorimba-transfer-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The export folder is named but not created. A test relies on that: the folder still being
    // absent proves that a refused export wrote nothing.
    platform::SetExportFolder(folder / "export");
  }
  void TearDown() override {
    platform::SetTransfer(nullptr);
    platform::SetExportFolder({});
    MenuFixture::TearDown();
    fs::remove_all(folder);
  }

  void OpenTransfer() {
    ChangeScreen(GAME_SCENE::SCENE_TITLE);
    ASSERT_TRUE(Press("OpenSettings"));
    ASSERT_TRUE(Press("OpenTransfer"));
    ASSERT_TRUE(Visible("transferPopup"));
  }
  // What the player types or pastes, then the end of the edit (as automation's `text` does).
  void Enter(const std::string& text) {
    auto* field = Get<platform::InputField>("transfer/input");
    // A failed ASSERT returns from this helper only, which keeps the null field from being used
    // below; the calling test carries on with a recorded failure.
    ASSERT_NE(field, nullptr);
    field->SetText(text);
    field->EndEdit();
  }
  // A new device: a fresh store and a new run of the game, the same tables.
  void NewDevice() {
    // The runner was built on a reference to the engine, so it has to go first.
    runner.reset();
    engine.reset();
    platform::InstallSettings(platform::SettingsStore::InMemory());
    // Static game values and event listeners belong to the process, not to the engine. Left alone,
    // they would carry the old device's state into the new one and hide an import that failed to
    // set it.
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    engine = std::make_unique<platform::Engine>();
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    platform::InstallFrameServices(*engine);
    engine->RegisterScene("Game", BuildGameScene);
    StartGameScene();
  }
  // A player some way in: coins, hints, a bought LEVEL, solved stages, random play's place.
  void PlaySome() {
    Store().SetInt("save_point", 1234);
    Store().SetInt("save_hint", 77);
    // This key counts chapters from one, the puzzle keys count them from zero:
    // save_chapter_unlock2 is checked as _chapterItems[1], and save_PuzzleComplete_ch_1_pz_1 is a
    // stage of that same chapter.
    Store().SetInt("save_chapter_unlock2", 1);
    Store().SetInt("save_PuzzleUnlocked_ch_0_pz_2", 1);
    // Three completed stages, two in the first chapter and one in the second, are the "3 bintang"
    // of the preview.
    Store().SetInt("save_PuzzleComplete_ch_0_pz_1", 1);
    Store().SetInt("save_PuzzleComplete_ch_0_pz_2", 1);
    Store().SetInt("save_PuzzleComplete_ch_1_pz_1", 1);
    Store().SetInt("save_puzzlePlayed_0", 2);
    Store().SetInt("save_chapterComplete_0", 1);
    Store().SetInt("PuzzlePlayed", 5);
    Store().SetInt("PuzzleFinished", 9);
    Store().SetInt("PuzzleAlreadyPlayed3", 1);
    Store().SetInt("PuzzleSequenceSeed", 424242);
    // Equals 3 + 2 + 3, the stages in the chapters of the small tables.
    Store().SetInt("PuzzleSequenceSize", 8);
    Store().SetInt(PlayerSettings::kTextSizeKey, 1);
    Store().SetInt("daily.best", 6);
    Store().SetInt("stats.solvedStage", 3);
    Store().SetInt("stats.hintsSpent", 15);
  }
  // Reads the store the way an export does, within the current bounds, so keys that belong to the
  // device alone are left out. Each test calls it after the scene has started.
  ProgressCode::Progress Progress() const {
    return ProgressTransfer::Current(platform::Settings(), ProgressTransfer::CurrentBounds());
  }
  fs::path folder;
};

}  // namespace

TEST_F(TransferPopupTest, TheCodeCarriesEveryKindOfProgressToAFreshDeviceAfterGanti) {
  UseTables(SmallQuiz(), SmallChapters());
  PlaySome();
  StartGameScene();
  OpenTransfer();
  const std::string code = State()["progress"]["code"];
  ASSERT_FALSE(code.empty());
  const ProgressCode::Progress exported = Progress();
  // Makes sure the seed is really in the export; otherwise the later comparison could pass with
  // the random order missing on both sides.
  ASSERT_EQ(exported.count("PuzzleSequenceSeed"), 1u);
  ASSERT_TRUE(Press("CopyProgressCode"));
  EXPECT_EQ(platform::LastCopiedText(), code);

  NewDevice();
  // Taken after the new game has started, so that anything written at the start is not blamed on
  // the preview.
  const auto before = Snapshot();
  OpenTransfer();
  Enter(code);
  // Nothing is replaced before "Ganti": the preview stands beside what is here now.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Visible("ReplaceProgress"));
  EXPECT_EQ(Text("transfer/current"), "Sekarang: Koin 0 \xC2\xB7 0 bintang \xC2\xB7 LEVEL 1");
  // The literal is split before the 2 because a hex escape takes in every hex digit that follows:
  // \x93 followed directly by 2 would be read as one escape, too large for a char.
  EXPECT_EQ(Text("transfer/incoming"),
            "Dari kode: Koin 1.234 \xC2\xB7 3 bintang \xC2\xB7 LEVEL 1\xE2\x80\x93"
            "2");
  EXPECT_EQ(State()["progress"]["preview"],
            "Koin 1.234 \xC2\xB7 3 bintang \xC2\xB7 LEVEL 1\xE2\x80\x93"
            "2");

  ASSERT_TRUE(Press("ReplaceProgress"));
  EXPECT_EQ(Progress(), exported);
  // The running game follows at once: counters, the bought LEVEL, the text size, random play.
  EXPECT_EQ(GameController::_point, 1234);
  EXPECT_EQ(GameController::_hint, 77);
  EXPECT_EQ(GameContentManager::Instance->_chapterItems[1]._unlocked, 1);
  EXPECT_EQ(GameContentManager::Instance->_items[1]._complete, 1);
  EXPECT_EQ(GameContentManager::Instance->_items[0]._puzzlePlayed, 2);
  EXPECT_FLOAT_EQ(engine->GetPresentation().textScale, PlayerSettings::kBesarTextScale);
  // PlaySome saved PuzzlePlayed as 5, so random play resumes at position 5 without a restart.
  EXPECT_EQ(State()["puzzle"]["sequencePosition"], 5);
  EXPECT_EQ(Text("_tpointMenu"), "1234");
  EXPECT_EQ(State()["daily"]["best"], 6);
  EXPECT_EQ(State()["stats"]["solvedStage"], 3);
  EXPECT_EQ(State()["stats"]["hintsSpent"], 15);
  EXPECT_FALSE(Visible("ReplaceProgress"));
  EXPECT_TRUE(Visible("UndoProgressImport"));
  // The new device now shows the same code.
  EXPECT_EQ(State()["progress"]["code"], code);
}

TEST_F(TransferPopupTest, DamagedCodesAndFilesAreRefusedWithALineAndChangeNothing) {
  UseTables(SmallQuiz(), SmallChapters());
  PlaySome();
  StartGameScene();
  OpenTransfer();
  const std::string code = State()["progress"]["code"];
  std::string typo = code;
  // Swaps the middle symbol for 2, or for 3 when it already is 2, so the code is sure to differ
  // while its length stays the same.
  typo[typo.size() / 2] = typo[typo.size() / 2] == '2' ? '3' : '2';
  const auto writeFile = [this](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  };
  // A file from a game with a bigger table: a stage this one does not have.
  const std::string foreign = writeFile(
      "foreign.json", ProgressCode::ToFile({{"save_PuzzleComplete_ch_0_pz_9", 1}}, "2027-01-01"));
  std::string edited = ProgressCode::ToFile({{"save_point", 5}}, "2027-01-01");
  // 15 is the length of "save_point": 5 with its quotes: 12 + 1 colon + 1 space + 1 digit. Only
  // the value changes, so the checksum written for 5 no longer fits. Should the file's layout
  // change, find gives npos and replace throws, which fails the test.
  edited.replace(edited.find("\"save_point\": 5"), 15, "\"save_point\": 9");
  const std::string tampered = writeFile("tampered.json", edited);
  // One byte over the limit, the smallest size that must be refused.
  const std::string huge =
      writeFile("huge.json", std::string(ProgressCode::kMaxFileBytes + 1, ' '));
  // Codes and file paths go through the same input field, so one table covers both. Each case
  // expects its own reason in the notice, which shows that the entry was refused for that fault
  // and not for some other.
  const struct {
    const char* name;
    std::string entry;
    const char* says;  // a piece of the line the player reads
  } cases[] = {
      {"one symbol changed", typo, "keliru"},
      {"cut short", code.substr(0, code.size() - 3), "terpotong"},
      {"a stranger", code + "!", "tidak dipakai"},
      {"a newer version", ProgressCode::detail::Frame(9, {0, 0, 0, 0, 0, 0, 0, 0}), "lebih baru"},
      {"a stage the table lacks", foreign, "tidak ada"},
      {"an edited file", tampered, "checksum"},
      {"a huge file", huge, "terlalu besar"},
      {"no such file", (folder / "missing.json").string(), "tidak ditemukan"},
  };
  const auto before = Snapshot();
  // The cases run one after another in the same open popup, so a refusal must also leave no
  // preview behind for the next entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.entry);
    EXPECT_NE(Text("transfer/notice").find(c.says), std::string::npos) << Text("transfer/notice");
    EXPECT_FALSE(Visible("ReplaceProgress"));
    EXPECT_EQ(State()["progress"]["preview"], "");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(GameController::_point, 1234);
  }
}

TEST_F(TransferPopupTest, KembalikanPutsBackWhatWasThereBeforeTheImport) {
  UseTables(SmallQuiz(), SmallChapters());
  PlaySome();
  Store().SetInt("first", 1);  // a key of this device, not of the progress
  StartGameScene();
  const auto before = Snapshot();
  const ProgressCode::Progress mine = Progress();
  OpenTransfer();
  EXPECT_FALSE(Visible("UndoProgressImport"));
  Enter(ProgressCode::Encode({{"save_point", 3}, {"save_chapter_unlock1", 1}}));
  ASSERT_TRUE(Press("ReplaceProgress"));
  EXPECT_EQ(GameController::_point, 3);
  EXPECT_EQ(GameController::_hint, 50);  // the imported save has no hints of its own: a fresh one's
  // The code lacks save_chapter_unlock2, so the chapter bought here is locked again: an import
  // replaces the progress and does not merge it.
  EXPECT_EQ(GameContentManager::Instance->_chapterItems[1]._unlocked, 0);
  EXPECT_EQ(Store().GetInt("first", 0), 1);
  EXPECT_TRUE(State()["progress"]["backup"]);

  ASSERT_TRUE(Press("UndoProgressImport"));
  EXPECT_EQ(Progress(), mine);
  // Progress() alone would miss a leftover backup, since the whole store is compared only here.
  EXPECT_EQ(Snapshot(), before);  // the backup itself is gone too
  EXPECT_EQ(GameController::_point, 1234);
  EXPECT_EQ(GameContentManager::Instance->_chapterItems[1]._unlocked, 1);
  EXPECT_FALSE(Visible("UndoProgressImport"));
  EXPECT_FALSE(State()["progress"]["backup"]);
}

TEST_F(TransferPopupTest, TheBackKeyClosesThePopupThenTheSettings) {
  StartSmallGame();
  OpenTransfer();
  PressBackKey();
  EXPECT_FALSE(Visible("transferPopup"));
  EXPECT_TRUE(Visible("settingsPopup"));
  PressBackKey();
  EXPECT_FALSE(Visible("settingsPopup"));
}

TEST_F(TransferPopupTest, BatalLeavesTheProgressAsItWas) {
  UseTables(SmallQuiz(), SmallChapters());
  PlaySome();
  StartGameScene();
  const auto before = Snapshot();
  OpenTransfer();
  Enter(ProgressCode::Encode({{"save_point", 3}}));
  ASSERT_TRUE(Visible("ReplaceProgress"));
  ASSERT_TRUE(Press("CancelProgressImport"));
  EXPECT_FALSE(Visible("ReplaceProgress"));
  EXPECT_EQ(Snapshot(), before);
  // The undo is offered after a replacement, and a cancelled preview replaced nothing.
  EXPECT_FALSE(Visible("UndoProgressImport"));
}

TEST_F(TransferPopupTest, TheDesktopSavesAFileInTheExportFolderAndTakesItBackByPathOrDrop) {
  UseTables(SmallQuiz(), SmallChapters());
  PlaySome();
  StartGameScene();
  const ProgressCode::Progress exported = Progress();
  OpenTransfer();
  ASSERT_TRUE(Press("ExportProgressFile"));
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(folder / "export"))
    written.push_back(entry.path());
  // Guards the written[0] uses below and shows that one press makes one file.
  ASSERT_EQ(written.size(), 1u);
  const std::string name = written[0].filename().string();
  EXPECT_TRUE(name.starts_with("dorimba-progres-") && name.ends_with(".json")) << name;
  EXPECT_NE(Text("transfer/notice").find(written[0].string()), std::string::npos)
      << Text("transfer/notice");
  EXPECT_FALSE(Visible("PickProgressFile"));  // the desktop takes a path or a drop
  // A folder typed into the field is where the next file goes.
  fs::create_directories(folder / "chosen");
  Enter((folder / "chosen").string());
  EXPECT_FALSE(Visible("ReplaceProgress"));  // a folder is no progress
  EXPECT_NE(Text("transfer/notice").find("folder"), std::string::npos) << Text("transfer/notice");
  ASSERT_TRUE(Press("ExportProgressFile"));
  EXPECT_TRUE(fs::exists(folder / "chosen" / name));
  EXPECT_NE(Text("transfer/notice").find((folder / "chosen" / name).string()), std::string::npos);

  NewDevice();
  OpenTransfer();
  // The path arrives in quotes with a line break at its end; both have to be dropped before the
  // file can be found.
  Enter("\"" + written[0].string() + "\"\n");
  // rfind with position 0 matches only at the start of the text, so a result of 0 means the line
  // begins this way. It names a file as the source, where a typed code gives "Dari kode".
  EXPECT_EQ(Text("transfer/incoming").rfind("Dari berkas: Koin 1.234", 0), 0u)
      << Text("transfer/incoming");
  ASSERT_TRUE(Press("ReplaceProgress"));
  EXPECT_EQ(Progress(), exported);

  NewDevice();
  // Dropped before the popup is open: not taken for an import later.
  platform::DeliverDroppedFile(written[0], platform::kTransferFileLimit);
  OpenTransfer();
  // Gives the open popup a frame in which it would pick up the earlier drop if that had been kept.
  RunFrames(1);
  EXPECT_FALSE(Visible("ReplaceProgress"));
  platform::DeliverDroppedFile(written[0], platform::kTransferFileLimit);
  RunFrames(1);
  ASSERT_TRUE(Visible("ReplaceProgress"));
  ASSERT_TRUE(Press("ReplaceProgress"));
  EXPECT_EQ(Progress(), exported);
}

TEST_F(TransferPopupTest, WhereTheBrowserMayClearTheProgressTheSettingsSayItAndThePickerOpens) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("OpenSettings"));
  RunFrames(1);
  EXPECT_EQ(Text("settings/storageWarning"), "");
  auto channel = std::make_unique<RefusedStorageChannel>();
  // Ownership moves to the platform on the next line; the pointer stays usable until the channel
  // is replaced, which TearDown does.
  RefusedStorageChannel* page = channel.get();
  platform::SetTransfer(std::move(channel));
  RunFrames(1);
  EXPECT_NE(Text("settings/storageWarning").find("Pindahkan progres"), std::string::npos);
  ASSERT_TRUE(Press("OpenTransfer"));
  ASSERT_TRUE(Visible("PickProgressFile"));
  ASSERT_TRUE(Press("PickProgressFile"));
  EXPECT_EQ(page->picks, 1);
  page->next = platform::TransferChannel::ReceivedFile{
      "x.json", ProgressCode::ToFile({{"save_point", 42}}, "2027-01-01"), ""};
  RunFrames(1);
  ASSERT_TRUE(Press("ReplaceProgress"));
  EXPECT_EQ(GameController::_point, 42);
  EXPECT_EQ(State()["progress"]["storage"], "mayBeCleared");
}

TEST_F(TransferPopupTest, EverySolveGivesThePageTheChanceToAskTheBrowserToKeepItsStorage) {
  auto channel = std::make_unique<RefusedStorageChannel>();
  RefusedStorageChannel* page = channel.get();
  platform::SetTransfer(std::move(channel));
  StartSmallGame();
  ASSERT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
  // Starting a game must not ask by itself, so the single request counted at the end comes from
  // the solve.
  EXPECT_EQ(page->asks, 0);
  UI_GAME& screen = *UI_GAME::Instance;
  for (std::size_t k = 0; k < screen._answer.size(); ++k) {
    // Positions whose _indexKeys entry is not 0 are skipped; the rest of the answer is typed
    // letter by letter.
    if (screen._indexKeys[k] == 0) ASSERT_TRUE(Press(std::string("key/") + screen._answer[k]));
  }
  ASSERT_TRUE(screen._entryClosed);
  EXPECT_EQ(page->asks, 1);
}

TEST_F(TransferPopupTest, WithoutAQuizTableNoCodeOrFileIsMadeThatWouldDropTheStars) {
  // With no riddles in the table the saved stars match no known stage, so an export made now would
  // leave them out.
  UseTables("[]", SmallChapters());
  PlaySome();
  StartGameScene();
  OpenTransfer();
  EXPECT_EQ(State()["progress"]["code"], "");
  // A marker in the copy record: finding it unchanged after the press proves that nothing, not
  // even an empty code, was copied.
  platform::RecordCopiedText("before");
  ASSERT_TRUE(Press("CopyProgressCode"));
  EXPECT_NE(Text("transfer/notice").find("belum siap"), std::string::npos)
      << Text("transfer/notice");
  EXPECT_EQ(platform::LastCopiedText(), "before");
  ASSERT_TRUE(Press("ExportProgressFile"));
  EXPECT_FALSE(fs::exists(folder / "export"));
  EXPECT_EQ(Store().GetInt("save_PuzzleComplete_ch_0_pz_1", 0), 1);
}
