#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "play/KOSTUM_TIPE.h"
#include "play/PuzzleOrder.h"
#include "play/PuzzleScreenFixture.h"
#include "support/LogCapture.h"

namespace {
// Pearson's chi-square of how often each of the six orders of three came up, against equal
// chances. With five degrees of freedom a fair shuffle exceeds 20.5 once in a thousand runs;
// the classic biased shuffle (swapping with any place, so orders come up 4/27 or 5/27 of the
// time) gives about 74 at 6,000 draws, although every count stays within 850 to 1150.
double ChiSquareOfOrders(const std::map<std::vector<int32_t>, int>& counts, int draws) {
  const double expected = draws / 6.0;
  double sum = 0.0;
  for (const auto& [order, count] : counts)
    sum += (count - expected) * (count - expected) / expected;
  return sum;
}
constexpr double kChiSquareLimit = 20.52;  // five degrees of freedom, p = 0.001

TEST(PuzzleSequence, TheShuffleGivesPermutations) {
  for (int32_t length : {0, 1, 2, 7, 1000}) {
    auto sequence = UI_GAME::PopulatePuzzle(length);
    ASSERT_EQ(sequence.size(), static_cast<std::size_t>(length));
    std::sort(sequence.begin(), sequence.end());
    for (int32_t i = 0; i < length; ++i) EXPECT_EQ(sequence[static_cast<std::size_t>(i)], i);
  }
  EXPECT_TRUE(UI_GAME::PopulatePuzzle(-4).empty());
}

TEST(PuzzleSequence, EveryOrderOfThreeRiddlesIsAboutEquallyLikely) {
  // Fixed seed: the counts are the same on every run. A biased shuffle (swapping with any
  // place instead of the places not yet fixed) fails the chi-square, not only a wild one.
  platform::Random::Seed(20240601);
  std::map<std::vector<int32_t>, int> counts;
  constexpr int kDraws = 6000;
  for (int draw = 0; draw < kDraws; ++draw) ++counts[UI_GAME::PopulatePuzzle(3)];
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_LT(ChiSquareOfOrders(counts, kDraws), kChiSquareLimit);
}

TEST(PuzzleSequence, ASeedAloneMakesItsOrderAndEveryOrderIsAboutEquallyLikely) {
  for (int32_t length : {0, 1, 2, 7, 1000}) {
    auto order = SeededPuzzleOrder(length, -12345);
    EXPECT_EQ(order, SeededPuzzleOrder(length, -12345));
    std::sort(order.begin(), order.end());
    for (int32_t i = 0; i < length; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  }
  EXPECT_TRUE(SeededPuzzleOrder(-4, 1).empty());
  EXPECT_NE(SeededPuzzleOrder(180, 1), SeededPuzzleOrder(180, 2));
  // Saved games carry the seed, not the order: a change of the algorithm would move every
  // player's walk to another order. This pins it (SplitMix64 from the seed as an unsigned
  // 32-bit value, rejection of the biased tail, Fisher-Yates from the end), as worked out by an
  // independent script.
  EXPECT_EQ(SeededPuzzleOrder(6, 7), (std::vector<int32_t>{1, 5, 0, 2, 4, 3}));
  EXPECT_EQ(SeededPuzzleOrder(6, -12345), (std::vector<int32_t>{0, 3, 2, 4, 5, 1}));
  std::map<std::vector<int32_t>, int> counts;
  for (int32_t seed = 0; seed < 6000; ++seed) ++counts[SeededPuzzleOrder(3, seed)];
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_LT(ChiSquareOfOrders(counts, 6000), kChiSquareLimit);
}

class PuzzleScreenStartTest : public PuzzleScreenFixture {
 protected:
  // The game scene built again on the same store, as a new launch of the game finds it.
  void Relaunch(uint64_t randomSeed) {
    platform::Random::Seed(randomSeed);
    engine->LoadSceneImmediately(0);
    RunFrames(1);
  }
  static std::vector<std::string> Riddles(int count) {
    std::vector<std::string> riddles;
    for (int stage = 1; stage <= count; ++stage) {
      riddles.push_back(
          Riddle(0, stage, std::string("KAT") + static_cast<char>('A' + stage % 26), 1));
    }
    return riddles;
  }
};

// Regression: the order was shuffled anew at every start while the position survived, so after
// a restart the position pointed into another order.
TEST_F(PuzzleScreenStartTest, TheStoredPositionWalksOneOrderAcrossLaunches) {
  StartWith(Riddles(5));
  ASSERT_TRUE(Store().HasKey("PuzzleSequenceSeed"));
  EXPECT_EQ(Store().GetInt("PuzzleSequenceSize", 0), 5);
  const int32_t seed = Store().GetInt("PuzzleSequenceSeed", 0);
  const std::vector<int32_t> order = Screen()._puzzleSequence;
  EXPECT_EQ(order, SeededPuzzleOrder(5, seed));
  std::vector<int32_t> shown{Screen()._lpz};
  Press("_buttonSkip");
  shown.push_back(Screen()._lpz);
  for (const uint64_t launch : {11u, 12u, 13u}) {
    SCOPED_TRACE(launch);
    Relaunch(launch);
    EXPECT_EQ(Screen()._puzzleSequence, order);
    EXPECT_EQ(Screen()._lpz, order[shown.size() - 1]);
    if (shown.size() < 5) {
      Press("_buttonSkip");
      shown.push_back(Screen()._lpz);
    }
  }
  EXPECT_EQ(Store().GetInt("PuzzleSequenceSeed", 0), seed);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown, order);  // the whole order, each riddle once

  // Past the end a new order begins: a seed drawn again, the position back at its head.
  Press("_buttonSkip");
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", -1), 0);
  const int32_t next = Store().GetInt("PuzzleSequenceSeed", 0);
  EXPECT_NE(next, seed);
  EXPECT_EQ(Screen()._puzzleSequence, SeededPuzzleOrder(5, next));
  EXPECT_EQ(Screen()._lpz, Screen()._puzzleSequence[0]);
}

TEST_F(PuzzleScreenStartTest, AnotherTableSizeDrawsANewOrderAndTheSameSeedRepeatsARun) {
  platform::Random::Seed(5);
  StartWith(Riddles(5));
  const int32_t seed = Store().GetInt("PuzzleSequenceSeed", 0);
  Press("_buttonSkip");
  // A download adds a riddle: the old order does not cover it.
  UseTables(JoinArray(Riddles(6)), JoinArray({Chapter(1, 0)}));
  Relaunch(6);
  EXPECT_EQ(Store().GetInt("PuzzleSequenceSize", 0), 6);
  const int32_t redrawn = Store().GetInt("PuzzleSequenceSeed", 0);
  EXPECT_NE(redrawn, seed);
  EXPECT_EQ(Screen()._puzzleSequence, SeededPuzzleOrder(6, redrawn));
  EXPECT_EQ(Screen()._pz, 1);  // the position is kept, in the new order

  // The same random seed on a fresh save draws the same order seed: a run can be repeated.
  Store().DeleteKey("PuzzleSequenceSeed");
  Relaunch(5);
  const int32_t again = Store().GetInt("PuzzleSequenceSeed", 0);
  Store().DeleteKey("PuzzleSequenceSeed");
  Relaunch(5);
  EXPECT_EQ(Store().GetInt("PuzzleSequenceSeed", 0), again);
}

TEST_F(PuzzleScreenStartTest, TheGameStartsWithTheRiddleAtTheStoredPosition) {
  UseTables(JoinArray({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU"), Riddle(0, 3, "CABE")}),
            JoinArray({Chapter(1, 0)}));
  Store().SetInt("PuzzlePlayed", 2);
  Store().SetInt("PuzzleFinished", 9);
  StartGameScene();
  EXPECT_EQ(Screen()._puzzleSequence.size(), 3u);
  EXPECT_EQ(Screen()._pz, 2);
  EXPECT_EQ(Screen()._lpz, Screen()._puzzleSequence[2]);
  EXPECT_EQ(Screen()._puzzleFinishCount, 9);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  EXPECT_EQ(Text("_tstage"), "RANDOM MODE");
  const auto& riddle = Content()._items[static_cast<std::size_t>(Screen()._lpz)];
  EXPECT_EQ(Text("_tPertanyaan"), riddle._question);
  EXPECT_EQ(Screen()._answer, riddle._answer);
  EXPECT_EQ(Screen()._inputBoxList.size(), riddle._answer.size());
  EXPECT_EQ(Screen()._inputContainer->Children().size(), riddle._answer.size());
  EXPECT_EQ(Screen()._inputContainerHint->Children().size(), riddle._answer.size());
  EXPECT_EQ(Text("_tHint"), "50");
  EXPECT_EQ(Text("_tJumlahHint"), "Bantuan : 50");
  EXPECT_TRUE(Visible("_buttonSkip"));
  EXPECT_FALSE(Visible("_keteranganBox"));
}

TEST_F(PuzzleScreenStartTest, LettersAreLaidOutInBothRowsAndTheirContainersScaled) {
  StartWith({Riddle(0, 1, "batu akik", 1)});
  EXPECT_EQ(Screen()._answer, "BATUAKIK");
  ASSERT_EQ(Screen()._inputBoxList.size(), 8u);
  const float expectedX[] = {-359.775f, -279.775f, -199.775f, -119.775f,
                             40.225f,   120.225f,  200.225f,  280.225f};
  for (std::size_t k = 0; k < 8; ++k) {
    for (auto* box : {Screen()._inputBoxList[k], Screen()._inputHintBoxList[k]}) {
      EXPECT_NEAR(box->gameObject()->localPosition.x, expectedX[k], 1e-3);
      EXPECT_FLOAT_EQ(box->gameObject()->localPosition.y, 0.0f);
      EXPECT_FLOAT_EQ(box->gameObject()->localPosition.z, -0.1f);
    }
  }
  EXPECT_FLOAT_EQ(Screen()._inputContainer->localScale.x, 0.53f);
  EXPECT_FLOAT_EQ(Screen()._inputContainerHint->localScale.y, 0.53f);
  EXPECT_EQ(Screen()._inputBoxList[0]->gameObject()->Parent(), Screen()._inputContainer);
  EXPECT_EQ(Screen()._inputHintBoxList[0]->gameObject()->Parent(), Screen()._inputContainerHint);
}

TEST_F(PuzzleScreenStartTest, TheOldBoxesAreGoneAtTheEndOfTheFrameOfTheNextLayout) {
  StartWith({Riddle(0, 1, "ABCD", 1), Riddle(0, 2, "EFG", 1)});
  Screen().ResetGame();
  RunFrames(1);
  EXPECT_EQ(Screen()._inputContainer->Children().size(), Screen()._answer.size());
  EXPECT_EQ(Screen()._inputContainerHint->Children().size(), Screen()._answer.size());
}

struct SenderCase {
  const char* sender;
  const char* shown;
};

class SenderTest : public PuzzleScreenFixture, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(SenderTest, TheMakersOwnRiddlesShowNoSender) {
  StartWith({Riddle(0, 1, "ABU", 1, GetParam().sender)});
  EXPECT_EQ(Text("_tPengirim"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Senders, SenderTest,
                         ::testing::Values(SenderCase{"ADMIN", ""}, SenderCase{"Admin", "Admin"},
                                           SenderCase{"Sari Dewi", "Sari Dewi"}));

TEST_F(PuzzleScreenStartTest, TheMascotWearsOneOfItsCostumes) {
  StartWith({Riddle(0, 1, "ABU")});
  const std::set<std::string> costumes{"dorimba_SD", "dorimba_batik", "dorimba_blazer",
                                       "dorimba_casual", "dorimba_dildo"};
  EXPECT_TRUE(costumes.contains(Screen()._dorimbaSpine->Skin())) << Screen()._dorimbaSpine->Skin();
  std::set<std::string> seen;
  for (int draw = 0; draw < 200; ++draw) {
    Screen().RandomCostume();
    seen.insert(Screen()._dorimbaSpine->Skin());
  }
  EXPECT_EQ(seen, costumes);
  EXPECT_EQ(SkinName(KOSTUM_TIPE::dorimba_blazer), "dorimba_blazer");
}

TEST_F(PuzzleScreenStartTest, TheMascotsFirstIdleActionComesAfterSixtySeconds) {
  StartWith({Riddle(0, 1, "ABU")});
  auto* animator = Screen()._dorimbaAnim;
  RunFrames(59 * 60);
  EXPECT_EQ(animator->TriggerCount("triggerAksi"), 0);
  RunFrames(2 * 60);
  EXPECT_EQ(animator->TriggerCount("triggerAksi"), 1);
  const int32_t action = animator->GetInteger("aksiLucu");
  EXPECT_TRUE(action == 0 || action == 1);
  EXPECT_GE(Screen()._animRnd, 18.0f);
  EXPECT_LE(Screen()._animRnd, 119.0f);
}

TEST_F(PuzzleScreenStartTest, AnEmptyTableShowsAFriendlyTextAndNothingToPlay) {
  // Regression: an empty table indexed the empty order and crashed the screen.
  StartWith({Riddle(0, 1, "ABU")});
  Content()._items.clear();
  Screen().StartGame();
  RunFrames(1);
  EXPECT_EQ(Text("_tPertanyaan"), "Belum ada tebakan yang bisa dimainkan. Coba lagi nanti, ya!");
  EXPECT_TRUE(Screen()._inputContainer->Children().empty());
  EXPECT_EQ(Screen()._shownPuzzle, -1);
  EXPECT_FALSE(Visible("_buttonSkip"));
  Type("AB");
  Press("key/delete");
  Screen().ButtonSkip();
  Screen().ButtonLanjutaja();
  Screen().UseCoinForHint();
  Screen().UseHint(0);
  Screen().StartStage();
  Screen().UpdateProgress();
  EXPECT_EQ(GameController::_hint, 50);
  EXPECT_EQ(GameController::_point, 0);
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", -1), 0);
  EXPECT_EQ(State()["puzzle"]["index"], -1);
}

TEST_F(PuzzleScreenStartTest, AnAnswerWithoutLettersIsNeverJudgedAndCanBeSkipped) {
  // Regression: the empty entry equalled the empty answer and paid a reward at the first key.
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU")});
  for (auto& riddle : Content()._items) riddle._answer = "   ";
  Screen().ResetGame();
  EXPECT_EQ(Text("_tPertanyaan"),
            "Ups, tebakan ini belum punya jawaban. Lewati saja dan coba tebakan berikutnya, ya!");
  EXPECT_TRUE(Screen()._inputBoxList.empty());
  Type("A");
  Screen().UseCoinForHint();
  EXPECT_EQ(GameController::_point, 0);
  EXPECT_EQ(GameController::_hint, 50);
  EXPECT_FALSE(Screen()._benar);
  EXPECT_TRUE(Visible("_buttonSkip"));
  Content()._items[0]._answer = "ABU";
  Content()._items[1]._answer = "ABU";
  Press("_buttonSkip");
  EXPECT_EQ(Screen()._answer, "ABU");
}

TEST_F(PuzzleScreenStartTest, TheStartStepWithoutAPuzzleScreenOnlyLogs) {
  StartWith({Riddle(0, 1, "ABU")});
  Find("UI_GAME")->SetActive(false);
  engine->Destroy(Find("UI_GAME"));
  RunFrames(1);
  EXPECT_EQ(UI_GAME::Instance, nullptr);
  test_support::LogCapture log;
  StartPuzzleScreen();
  EXPECT_FALSE(State().contains("puzzle"));
  EXPECT_EQ(log.Lines("debug"), std::vector<std::string>{"no puzzle screen in this scene"});
  EXPECT_TRUE(log.Lines("error").empty());
}
}  // namespace
