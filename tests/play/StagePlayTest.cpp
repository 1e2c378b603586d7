#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/SaveDataManager.h"
#include "platform/SettingsStore.h"
#include "play/PuzzleScreenFixture.h"

namespace {
// Two chapters: three stages in chapter 0 (list 0-2), two in chapter 1 (list 3-4).
class StagePlayTest : public PuzzleScreenFixture {
 protected:
  void SetUp() override {
    PuzzleScreenFixture::SetUp();
    StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU"), Riddle(0, 3, "CABE"),
               Riddle(1, 1, "DADU"), Riddle(1, 2, "EMAS")},
              {Chapter(1, 0), Chapter(2, 40)});
  }

  // What a stage button press does, followed by the stage selection's start of the stage.
  void PressStage(int32_t chapterIndex, int32_t stage, int32_t listIndex) {
    GameController::_chapterSelect = chapterIndex;
    GameController::_StageSelect = stage;
    GameController::_puzzleSelectId = listIndex;
    GameController::_curGameMode = GAME_MODE::CASUAL;
    Screen().StartStage();
  }

  void Solve() {
    std::string letters;
    for (std::size_t k = 0; k < Screen()._answer.size(); ++k) {
      if (Screen()._indexKeys[k] == 0) letters.push_back(Screen()._answer[k]);
    }
    Type(letters);
    ASSERT_TRUE(Screen()._entryClosed);
  }
};

TEST_F(StagePlayTest, TheFirstStageOfTheFirstChapterIsLabelledAsItsButton) {
  // Regression: the label added one to the stage number, which the buttons already count
  // from 1, so the first stage read STAGE 1-2.
  PressStage(0, 1, 0);
  EXPECT_EQ(Text("_tstage"), "STAGE 1-1");
  EXPECT_EQ(Screen()._answer, "ABU");
  EXPECT_EQ(Screen()._shownPuzzle, 0);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::CASUAL);
  EXPECT_EQ(State()["puzzle"]["index"], 0);
  EXPECT_FALSE(Screen()._entryClosed);
}

TEST_F(StagePlayTest, AStageOfTheSecondChapterShowsItsChapterAndStage) {
  PressStage(1, 2, 4);
  EXPECT_EQ(Text("_tstage"), "STAGE 2-2");
  EXPECT_EQ(Screen()._answer, "EMAS");
}

TEST_F(StagePlayTest, ContinueAfterASolvedStageLoadsTheNextStageOfTheChapter) {
  PressStage(0, 1, 0);
  Solve();
  Press("button/ButtonLanjutaja");
  EXPECT_EQ(Screen()._answer, "BATU");
  EXPECT_EQ(Text("_tstage"), "STAGE 1-2");
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::CASUAL);
  EXPECT_EQ(GameController::_StageSelect, 2);
  EXPECT_EQ(GameController::_puzzleSelectId, 1);
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
  EXPECT_FALSE(Screen()._entryClosed);
  // Regression: the progress step ran after the stage had been raised and marked the next,
  // unsolved stage complete.
  EXPECT_EQ(Content()._items[0]._complete, 1);
  EXPECT_EQ(Content()._items[1]._complete, 0);
  EXPECT_EQ(Content()._items[1]._unlocked, 1);
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleUnlockedKey(0, 2), 0), 1);
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleCompleteKey(0, 2), 0), 0);
  EXPECT_EQ(Content()._items[2]._unlocked, 0);
}

TEST_F(StagePlayTest, ContinueAfterTheLastStageReturnsToTheStageSelection) {
  PressStage(0, 3, 2);
  Solve();
  Press("button/ButtonLanjutaja");
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_EQ(Content()._items[2]._complete, 1);
  // The next chapter's first stage is not this chapter's to open.
  EXPECT_EQ(Content()._items[3]._complete, 0);
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleCompleteKey(0, 3), 0), 1);
}

// Regression: after the last stage the puzzle screen kept the closed stage behind the menus, so
// going back to the game showed a riddle that took no letters, and its skip led straight back
// to the stage selection.
TEST_F(StagePlayTest, AfterTheLastStageTheGameHoldsAFreshRiddleBehindTheMenus) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "solved");
    PressStage(0, 3, 2);
    if (skip) {
      Press("_buttonSkip");
    } else {
      Solve();
      Press("button/ButtonLanjutaja");
    }
    ASSERT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
    GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
    EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
    EXPECT_EQ(Text("_tstage"), "RANDOM MODE");
    EXPECT_FALSE(Screen()._entryClosed);
    Solve();
    EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
  }
}

TEST_F(StagePlayTest, PlayingAWholeChapterVisitsEveryStageOnce) {
  PressStage(0, 1, 0);
  std::vector<std::string> played;
  for (int step = 0; step < 10 && GameController::_curScene != GAME_SCENE::SCENE_STAGE_MENU;
       ++step) {
    played.push_back(Screen()._answer);
    Solve();
    Press("button/ButtonLanjutaja");
  }
  EXPECT_EQ(played, (std::vector<std::string>{"ABU", "BATU", "CABE"}));
  EXPECT_EQ(GameController::_point, 30);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Content()._items[static_cast<std::size_t>(i)]._complete, 1);
}

// Regression: a skip in stage play stored the skipped stage and the next one as unlocked, so a
// skip opened what only a solve should.
TEST_F(StagePlayTest, SkippingAStageLeadsToTheNextAndWritesNoUnlockOrCompletion) {
  // A stored position whose picks are not the stages played from it, to tell the two apart.
  const auto& order = Screen()._puzzleSequence;
  int32_t position = 0;
  while (position + 2 < static_cast<int32_t>(order.size()) &&
         (order[static_cast<std::size_t>(position)] == 0 ||
          order[static_cast<std::size_t>(position) + 1] == 1)) {
    ++position;
  }
  ASSERT_NE(order[static_cast<std::size_t>(position)], 0);
  ASSERT_NE(order[static_cast<std::size_t>(position) + 1], 1);
  Store().SetInt("PuzzlePlayed", position);
  PressStage(0, 1, 0);
  const int32_t pick = Screen()._lpz;
  ASSERT_NE(pick, 0);
  const std::size_t keysBefore = Store().Size();

  Press("_buttonSkip");
  EXPECT_EQ(Screen()._answer, "BATU");
  EXPECT_EQ(Text("_tstage"), "STAGE 1-2");
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::CASUAL);
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    EXPECT_EQ(Content()._items[static_cast<std::size_t>(stage - 1)]._complete, 0);
    EXPECT_FALSE(Store().HasKey(SaveDataManager::PuzzleCompleteKey(0, stage)));
    // The first stage's flag is written by every start; the others were never reached.
    if (stage > 1) {
      EXPECT_FALSE(Store().HasKey(SaveDataManager::PuzzleUnlockedKey(0, stage)));
      EXPECT_EQ(Content()._items[static_cast<std::size_t>(stage - 1)]._unlocked, 0);
    }
  }
  // The skip's only new key is the counter of the sequence's pick (the position existed).
  EXPECT_EQ(Store().Size(), keysBefore + 1);
  EXPECT_EQ(GameController::_point, 0);
  EXPECT_EQ(GameController::_hint, 50);
  // A skip moves the random order's position on in stage play too, as in random play, and
  // counts the riddle that position picked, not the stage on screen.
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", 0), position + 1);
  EXPECT_EQ(Store().GetInt("PuzzleAlreadyPlayed" + std::to_string(pick), 0), 1);
  EXPECT_FALSE(Store().HasKey("PuzzleAlreadyPlayed0"));

  // A solve still opens and completes, and counts its pick as well.
  const int32_t nextPick = Screen()._lpz;
  Solve();
  Press("button/ButtonLanjutaja");
  EXPECT_EQ(Screen()._answer, "CABE");
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleCompleteKey(0, 2), 0), 1);
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleUnlockedKey(0, 3), 0), 1);
  EXPECT_EQ(Store().GetInt("PuzzleAlreadyPlayed" + std::to_string(nextPick), 0),
            nextPick == pick ? 2 : 1);
  // The stage solved (list index 1) counts only if a pick named it.
  EXPECT_EQ(Store().GetInt("PuzzleAlreadyPlayed1", 0), (pick == 1) + (nextPick == 1));
}

struct LastStageCase {
  const char* name;
  bool chapterBought;
  GAME_SCENE leadsTo;
  friend void PrintTo(const LastStageCase& c, std::ostream* out) { *out << c.name; }
};

class LastStageTest : public StagePlayTest, public ::testing::WithParamInterface<LastStageCase> {};

// After the last stage of a chapter, solved or skipped, the way on is the stage selection, but
// never the stage selection of a chapter that was not bought.
TEST_P(LastStageTest, SkippingOrSolvingTheLastStageLeavesForTheStageSelection) {
  for (const bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "skipped" : "solved");
    Content()._chapterItems[1]._unlocked = GetParam().chapterBought ? 1 : 0;
    GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);  // out of the menus again
    PressStage(1, 2, 4);
    if (skip) {
      Press("_buttonSkip");
    } else {
      Solve();
      Press("button/ButtonLanjutaja");
    }
    EXPECT_EQ(GameController::_curScene, GetParam().leadsTo);
    EXPECT_EQ(Content()._items[4]._complete, skip ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chapters, LastStageTest,
    ::testing::Values(LastStageCase{"Bought", true, GAME_SCENE::SCENE_STAGE_MENU},
                      LastStageCase{"NotBought", false, GAME_SCENE::SCENE_TITLE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StagePlayTest, AStageOutsideTheTableFallsBackToRandomMode) {
  PressStage(0, 9, 99);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  EXPECT_EQ(Text("_tstage"), "RANDOM MODE");
  EXPECT_EQ(Screen()._shownPuzzle, Screen()._lpz);
  PressStage(0, 1, -1);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
}

// A correct answer moves the sequence position, the stage and the selected riddle on by one in
// either mode; the selected riddle never leaves the table.
TEST_F(StagePlayTest, ASolveMovesEveryPositionOnInEitherModeWithinTheTable) {
  PressStage(0, 1, 0);
  Solve();
  EXPECT_EQ(GameController::_StageSelect, 2);
  EXPECT_EQ(GameController::_puzzleSelectId, 1);
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", 0), 1);

  PressStage(1, 2, 4);
  Screen().ResetGame();
  EXPECT_EQ(Text("_tstage"), "RANDOM MODE");
  Solve();
  EXPECT_EQ(GameController::_StageSelect, 3);
  EXPECT_EQ(GameController::_puzzleSelectId, 4) << "the last riddle of the table stays selected";
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", 0), 2);
  EXPECT_EQ(GameController::_point, 11);
}
}  // namespace
