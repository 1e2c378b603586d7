/*
 * Runs the game scene on a small set of tables and checks how hints, coins, riddle flags and
 * chapter flags move between the settings store, the static counters of GameController and the
 * rows of GameContentManager. The fixture sets up six riddles and three chapters; StartGameScene
 * then makes stored values take effect, so a test writes its keys before that call and reads the
 * rows after it. Later tests cover event order, a rebuilt scene and damaged quiz text.
 */
#include <gtest/gtest.h>

#include <climits>

#include "content/AssetBundleJSONLoader.h"
#include "content/GameContentManager.h"
#include "core/SaveDataManager.h"
#include "support/GameSceneFixture.h"
#include "support/LogCapture.h"

namespace {

// Counts currency announcements, the way the chapter menu listens for them.
struct CurrencyCounter {
  int raises{0};
  int32_t hintSeen{0};
  // Read from the store inside the handler, so it shows whether the write came before the
  // announcement; -1 would mean the key was still missing.
  int32_t storedHintSeen{0};
  void OnCurrency() {
    ++raises;
    hintSeen = GameController::_hint;
    storedHintSeen = platform::Settings().GetInt("save_hint", -1);
  }
};

// Tests address riddles by position: 0 and 1 are chapter 0, stages 1 and 2; 2 is chapter 1, stage
// 1; 3 and 4 share chapter 1, stage 2; 5 is chapter 1, stage 3. Reordering the rows shifts all
// these indexes.
class SavedProgressTest : public GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    // Two chapters; chapter 0 has stages 1 and 2, chapter 1 has stage 1 and a duplicate pair.
    UseTables("[" + Riddle(0, 1, "ABU") + "," + Riddle(0, 2, "BATU") + "," + Riddle(1, 1, "CABE") +
                  "," + Riddle(1, 2, "DADU") + "," + Riddle(1, 2, "EMAS") + "," +
                  Riddle(1, 3, "FAJAR") + "]",
              "[" + Chapter(10, 0) + "," + Chapter(20, 40) + "," + Chapter(30, 90) + "]");
  }
  // A reference to the manager's own rows, not a copy: writing through it changes the running
  // game. Instance must exist, so call it after the scene has started.
  std::vector<PuzzleTebakanClass>& Items() { return GameContentManager::Instance->_items; }
  std::vector<ChapterDataClass>& Chapters() { return GameContentManager::Instance->_chapterItems; }
};

}  // namespace

TEST_F(SavedProgressTest, EmptyStoreStartsWithFiftyHintsNoCoinsAndOnlyTheFirstChapterOpen) {
  CurrencyCounter counter;
  // Subscribed before the scene starts, so that an announcement made while loading is counted.
  EventManager::onUpdateUICurrencyEvent.Subscribe(
      UpdateUICurrency::Bind<&CurrencyCounter::OnCurrency>(&counter));
  StartGameScene();
  EXPECT_EQ(GameController::_hint, 50);
  EXPECT_EQ(GameController::_point, 0);
  ASSERT_EQ(Chapters().size(), 3u);
  EXPECT_EQ(Chapters()[0]._unlocked, 1);
  EXPECT_EQ(Chapters()[1]._unlocked, 0);
  EXPECT_EQ(Chapters()[2]._unlocked, 0);
  EXPECT_GE(counter.raises, 1);
  EventManager::onUpdateUICurrencyEvent.Remove(
      UpdateUICurrency::Bind<&CurrencyCounter::OnCurrency>(&counter));
}

TEST_F(SavedProgressTest, StoredCountersReplaceTheInitialValuesIncludingAStoredZero) {
  // A stored 0 must be told apart from a missing key, which would give 50.
  Store().SetInt("save_hint", 0);
  Store().SetInt("save_point", 123);
  Store().SetInt("save_chapter_unlock10", 0);  // the first chapter's stored 0 is respected
  Store().SetInt("save_chapter_unlock30", 1);
  EXPECT_EQ(GameController::_hint, 50);  // before the game scene starts
  StartGameScene();
  EXPECT_EQ(GameController::_hint, 0);
  EXPECT_EQ(GameController::_point, 123);
  EXPECT_EQ(Chapters()[0]._unlocked, 0);
  EXPECT_EQ(Chapters()[2]._unlocked, 1);
}

TEST_F(SavedProgressTest, RiddlesWithStageOneAreAlwaysOpenAndOthersFollowTheStore) {
  Store().SetInt("save_PuzzleUnlocked_ch_0_pz_1", 0);
  Store().SetInt("save_PuzzleUnlocked_ch_1_pz_3", 1);
  Store().SetInt("save_PuzzleComplete_ch_1_pz_3", 1);
  StartGameScene();
  EXPECT_EQ(Items()[0]._unlocked, 1);
  // Stage 2 has no key here, so it stays locked, while index 2 below opens without a key because
  // it is stage 1.
  EXPECT_EQ(Items()[1]._unlocked, 0);
  EXPECT_EQ(Items()[2]._unlocked, 1);
  EXPECT_EQ(Items()[5]._unlocked, 1);
  EXPECT_EQ(Items()[5]._complete, 1);
  EXPECT_EQ(Store().GetInt("save_PuzzleUnlocked_ch_0_pz_1", -1), 1);  // stored back
}

TEST_F(SavedProgressTest, SavePuzzleCompleteMarksBothFlagsAndBothKeys) {
  StartGameScene();
  SaveDataManager::Instance->SavePuzzleComplete(5);
  EXPECT_EQ(Items()[5]._unlocked, 1);
  EXPECT_EQ(Items()[5]._complete, 1);
  EXPECT_EQ(Store().GetInt("save_PuzzleUnlocked_ch_1_pz_3", 0), 1);
  EXPECT_EQ(Store().GetInt("save_PuzzleComplete_ch_1_pz_3", 0), 1);
}

TEST_F(SavedProgressTest, RiddlesSharingChapterAndStageShareTheirFlagKeys) {
  StartGameScene();
  SaveDataManager::Instance->SavePuzzleComplete(3);
  // The reload carries the flag over: index 4 builds the same key that saving index 3 wrote.
  SaveDataManager::Instance->LoadDataProgression();
  EXPECT_EQ(Items()[4]._complete, 1);  // index 4 has the same (chapter 1, stage 2) as index 3
}

TEST_F(SavedProgressTest, SolveCountsAreKeyedByPositionAndCountUp) {
  StartGameScene();
  // Called twice to tell counting from setting a flag: 0, then 1, then 2.
  SaveDataManager::Instance->SavePuzzlePlayer(2);
  SaveDataManager::Instance->SavePuzzlePlayer(2);
  EXPECT_EQ(Store().GetInt("save_puzzlePlayed_2", 0), 2);
  EXPECT_EQ(Items()[2]._puzzlePlayed, 2);
}

TEST_F(SavedProgressTest, ChapterCompletionCountsUpUnderTheChapterIndex) {
  StartGameScene();
  SaveDataManager::Instance->SaveChapterProgress(1);
  EXPECT_EQ(Chapters()[1]._complete, 1);
  EXPECT_EQ(Store().GetInt("save_chapterComplete_1", 0), 1);
  // Changed directly in the row, since SaveChapter takes no index and stores what the rows hold.
  Chapters()[2]._unlocked = 1;
  SaveDataManager::Instance->SaveChapter();
  EXPECT_EQ(Store().GetInt("save_chapter_unlock30", 0), 1);  // keyed by the chapter's id
}

TEST_F(SavedProgressTest, IndexesOutsideTheTablesAreRefusedWithoutTouchingTheStore) {
  StartGameScene();
  const auto before = Store().Size();
  // The nearest invalid indexes: -1 lies below the tables, 6 is just past riddles 0 to 5, and 3
  // just past chapters 0 to 2.
  SaveDataManager::Instance->SavePuzzleComplete(-1);
  SaveDataManager::Instance->SavePuzzlePlayer(6);
  SaveDataManager::Instance->SaveChapterProgress(3);
  EXPECT_EQ(Store().Size(), before);
}

TEST_F(SavedProgressTest, CounterOperationsAddStoreAndAnnounceInThatOrder) {
  StartGameScene();
  // Subscribed after the start, so announcements from loading do not count and the first AddHint
  // gives exactly 1.
  CurrencyCounter counter;
  EventManager::onUpdateUICurrencyEvent.Subscribe(
      UpdateUICurrency::Bind<&CurrencyCounter::OnCurrency>(&counter));
  GameController::AddHint(0);
  EXPECT_EQ(counter.raises, 1);  // AddHint(0) still stores and announces
  GameController::AddHint(-7);
  EXPECT_EQ(counter.hintSeen, 43);
  EXPECT_EQ(counter.storedHintSeen, 43);  // the handler finds the new value stored
  GameController::AddPoint(-5);           // spending more than held is the caller's concern
  EXPECT_EQ(GameController::_point, -5);
  EXPECT_EQ(Store().GetInt("save_point", 0), -5);
  // The binding holds the address of the local counter, so it has to go before the counter does.
  EventManager::onUpdateUICurrencyEvent.Remove(
      UpdateUICurrency::Bind<&CurrencyCounter::OnCurrency>(&counter));
}

TEST_F(SavedProgressTest, CountersWrapLikePlainThirtyTwoBitArithmetic) {
  StartGameScene();
  // 2147483647 + 1 must give -2147483648. Signed overflow is undefined in C++, so AddHint cannot
  // rely on a plain int32_t addition.
  GameController::_hint = INT32_MAX;
  GameController::AddHint(1);
  EXPECT_EQ(GameController::_hint, INT32_MIN);
}

namespace {
struct SceneWatcher {
  // Starts at a value other than the SCENE_EXIT the test expects, so a handler that never runs
  // fails the test too.
  GAME_SCENE seenInHandler{GAME_SCENE::SCENE_INGAME};
  // Ignores the scene passed in and reads the static state, because the test is about when
  // _curScene is updated.
  void OnScene(GAME_SCENE) { seenInHandler = GameController::_curScene; }
};
}  // namespace

TEST_F(SavedProgressTest, UpdateSceneRecordsTheScreenBeforeAnyHandlerRuns) {
  StartGameScene();
  SceneWatcher watcher;
  EventManager::onChangeGameSceneEvent.Subscribe(
      ChangeGameScene::Bind<&SceneWatcher::OnScene>(&watcher));
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_EXIT);
  EXPECT_EQ(watcher.seenInHandler, GAME_SCENE::SCENE_EXIT);
  EventManager::onChangeGameSceneEvent.Remove(
      ChangeGameScene::Bind<&SceneWatcher::OnScene>(&watcher));
}

TEST_F(SavedProgressTest, TheGameStateSurvivesARebuiltGameScene) {
  StartGameScene();
  GameController::_chapterSelect = 2;
  GameController::AddPoint(9);
  engine->LoadScene("Game");
  RunFrames(2);
  EXPECT_EQ(GameController::_chapterSelect, 2);
  EXPECT_EQ(GameController::_point, 9);
  ASSERT_NE(GameContentManager::Instance, nullptr);
  // Six again, not twelve: the rebuild must not append to the earlier rows.
  EXPECT_EQ(GameContentManager::Instance->_items.size(), 6u);
}

// With nothing downloaded the loader hands over the built-in text itself; a damaged one was
// logged as the "downloaded" table, then read and logged again as the built-in one. Each table
// is named for what it is, once.
TEST_F(SavedProgressTest, AQuizTextIsBlamedOnTheTableItCameFrom) {
  struct Case {
    bool downloaded;
    const char* blamed;
    const char* notBlamed;
  };
  for (const Case& item :
       {Case{false, "built-in quiz table cannot be read", "downloaded"},
        Case{true, "downloaded quiz table cannot be read", "built-in quiz table"}}) {
    SCOPED_TRACE(item.blamed);
    test_support::LogCapture log;
    // The JSON breaks off in the middle of a record, so parsing fails. The second field is true
    // for built-in text, hence the negation.
    AssetBundleJSONLoader::QuizData = AssetBundleJSONLoader::QuizText{
        std::make_shared<const TableText>("[{\"Id\": 1, \"Jawaban\": "), !item.downloaded};
    engine->LoadSceneImmediately(0);
    runner->RunFrames(1);
    int blamed = 0;
    // Counts matching error lines instead of stopping at the first, because a second report of the
    // same table is also a failure.
    for (const std::string& line : log.Lines("error")) {
      blamed += line.find(item.blamed) != std::string::npos ? 1 : 0;
      EXPECT_EQ(line.find(item.notBlamed), std::string::npos) << line;
    }
    EXPECT_EQ(blamed, 1) << log.Text();
    // A damaged download still leaves the built-in riddles to play.
    if (item.downloaded) EXPECT_EQ(Items().size(), 6u);
  }
}

// Regression: a quiz text that cannot be parsed used to leave the game on an empty table.
TEST_F(SavedProgressTest, AnUnreadableDownloadedQuizFallsBackToTheBuiltInTable) {
  // Unlike the cut-off text above, this is well-formed JSON, but its Id is a string instead of a
  // number; the whole table must still be rejected, leaving six riddles and not one.
  AssetBundleJSONLoader::QuizData =
      AssetBundleJSONLoader::QuizText{std::make_shared<const TableText>("[{\"Id\":\"3\"}]"), false};
  StartGameScene();
  EXPECT_EQ(Items().size(), 6u);
  EXPECT_EQ(Items()[0]._answer, "ABU");
}
