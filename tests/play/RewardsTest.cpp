#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/SaveDataManager.h"
#include "platform/Config.h"
#include "platform/Presentation.h"
#include "platform/SettingsStore.h"
#include "play/PuzzleNotice.h"
#include "play/PuzzleScreenFixture.h"
#include "play/RewardFlight.h"

namespace {
class RewardsTest : public PuzzleScreenFixture {
 protected:
  // Types the letters the hints have not given away, in order: the cursor enters the others.
  void Solve() {
    const UI_GAME& screen = Screen();
    std::string letters;
    for (std::size_t k = 0; k < screen._answer.size(); ++k) {
      if (screen._indexKeys[k] == 0) letters.push_back(screen._answer[k]);
    }
    Type(letters);
    ASSERT_TRUE(Screen()._entryClosed) << "answer " << screen._answer << " not solved";
  }

  // A chapter of `count` stages with answers that spell their stage number.
  static std::vector<std::string> ChapterRiddles(int chapterId, int count) {
    std::vector<std::string> riddles;
    for (int stage = 1; stage <= count; ++stage) {
      std::string answer;
      for (int value = stage; value > 0; value /= 26)
        answer.push_back(static_cast<char>('A' + value % 26));
      riddles.push_back(Riddle(chapterId, stage, "KATA" + answer, 1));
    }
    return riddles;
  }
};

TEST_F(RewardsTest, RandomModePaysOneCoinAndThreeHintsAndCreditsTheRiddleSolved) {
  // Regression: random mode credited the solve to the stage selection's riddle index, which is
  // not the riddle on screen and, raised after every answer, ran past the end of the table.
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU"), Riddle(0, 3, "CABE")});
  GameController::_puzzleSelectId = 2;
  auto& ads = UseScriptedAds();
  const int loadsBefore = ads.interstitialLoads;
  const int32_t shown = Screen()._lpz;
  const int32_t position = Screen()._pz;
  Solve();
  EXPECT_EQ(GameController::_point, 1);
  EXPECT_EQ(GameController::_hint, 53);
  EXPECT_EQ(Store().GetInt("save_hint", 0), 53);
  EXPECT_EQ(Store().GetInt("save_point", 0), 1);
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzlePlayedKey(shown), 0), 1);
  EXPECT_EQ(Content()._items[static_cast<std::size_t>(shown)]._puzzlePlayed, 1);
  if (shown != 2) {
    EXPECT_EQ(Content()._items[2]._puzzlePlayed, 0);
  }
  EXPECT_EQ(GameController::_puzzleSelectId, 2);
  EXPECT_EQ(Store().GetInt("PuzzleFinished", 0), 1);
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", -1), (position + 1) % 3);
  EXPECT_EQ(Store().GetInt("PuzzleAlreadyPlayed" + std::to_string(shown), 0), 1);
  EXPECT_FALSE(Store().HasPendingWrites());
  // A fresh interstitial starts loading after every correct answer.
  EXPECT_EQ(ads.interstitialLoads, loadsBefore + 1);
  // Random mode never completes a stage.
  EXPECT_EQ(Content()._items[static_cast<std::size_t>(shown)]._complete, 0);
}

TEST_F(RewardsTest, RandomModeSolvesNeverRunTheSequencePositionPastTheTable) {
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU")});
  for (int round = 0; round < 5; ++round) {
    Solve();
    EXPECT_GE(Store().GetInt("PuzzlePlayed", -1), 0);
    EXPECT_LT(Store().GetInt("PuzzlePlayed", -1), 2);
    Press("button/ButtonLanjutaja");
  }
  EXPECT_EQ(Store().GetInt("PuzzleFinished", 0), 5);
  EXPECT_EQ(GameController::_point, 5);
}

struct StageRewardCase {
  const char* name;
  int32_t playedBefore;    // stored solve count of the riddle (random play counts too)
  int32_t completeBefore;  // stored star of the stage
  int32_t coins;
};

class StageRewardTest : public RewardsTest,
                        public ::testing::WithParamInterface<StageRewardCase> {};

TEST_P(StageRewardTest, PaysTheFirstSolvePremiumUntilTheStageHasItsStar) {
  const auto& scenario = GetParam();
  UseTables(JoinArray({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU"), Riddle(0, 3, "CABE")}),
            JoinArray({Chapter(1, 0)}));
  Store().SetInt(SaveDataManager::PuzzlePlayedKey(1), scenario.playedBefore);
  Store().SetInt(SaveDataManager::PuzzleCompleteKey(0, 2), scenario.completeBefore);
  StartGameScene();
  GameController::_chapterSelect = 0;
  GameController::_StageSelect = 2;
  GameController::_puzzleSelectId = 1;
  Screen().StartStage();
  ASSERT_EQ(Screen()._answer, "BATU");
  Solve();
  EXPECT_EQ(GameController::_point, scenario.coins);
  EXPECT_EQ(GameController::_hint, 53);
  EXPECT_EQ(Content()._items[1]._puzzlePlayed, scenario.playedBefore + 1);
  EXPECT_EQ(Content()._items[1]._complete, 1);
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleCompleteKey(0, 2), 0), 1);
  EXPECT_EQ(GameController::_StageSelect, 3);
  EXPECT_EQ(GameController::_puzzleSelectId, 2);
}

const StageRewardCase kStageRewardCases[] = {
    {"FirstSolvePaysTen", 0, 0, 10},
    {"NegativeCountCountsAsFirst", -1, 0, 10},
    // Regression: a riddle solved in random play first cost its stage the premium.
    {"SolvedInRandomPlayOnlyStillPaysTen", 3, 0, 10},
    {"StarredStagePaysOne", 1, 1, 1},
    {"StarWithoutCountPaysOne", 0, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, StageRewardTest, ::testing::ValuesIn(kStageRewardCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChapterBonusCase {
  const char* name;
  int playedInChapter;  // other stages of the chapter played before this solve
  int32_t storedComplete;
  int32_t coins;
};

class ChapterBonusTest : public RewardsTest,
                         public ::testing::WithParamInterface<ChapterBonusCase> {};

TEST_P(ChapterBonusTest, IsPaidOnceWhenMoreThanTwentyFourStagesWerePlayed) {
  const auto& scenario = GetParam();
  constexpr int kStages = 30;
  UseTables(JoinArray(ChapterRiddles(0, kStages)),
            JoinArray({Chapter(1, 0, 50), Chapter(2, 40, 70)}));
  for (int i = 0; i < scenario.playedInChapter; ++i)
    Store().SetInt(SaveDataManager::PuzzlePlayedKey(i), 1);
  Store().SetInt(SaveDataManager::ChapterCompleteKey(0), scenario.storedComplete);
  StartGameScene();
  GameController::_chapterSelect = 0;
  GameController::_StageSelect = kStages;
  GameController::_puzzleSelectId = kStages - 1;
  Screen().StartStage();
  Solve();
  EXPECT_EQ(GameController::_point, scenario.coins);
  const bool paid = scenario.coins > 10;
  EXPECT_EQ(Content()._chapterItems[0]._complete, scenario.storedComplete + (paid ? 1 : 0));
  EXPECT_EQ(Store().GetInt(SaveDataManager::ChapterCompleteKey(0), 0),
            scenario.storedComplete + (paid ? 1 : 0));
}

const ChapterBonusCase kChapterBonusCases[] = {
    {"TwentyFourPlayedIsNotYetEnough", 24, 0, 10},
    {"TwentyFivePlayedPaysTheBonus", 25, 0, 60},
    {"AlreadyPaidBonusIsNotPaidAgain", 25, 1, 10},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChapterBonusTest, ::testing::ValuesIn(kChapterBonusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole road a new player takes: the first riddle of random play, then the same riddle
// picked as a stage. Both solves count for the riddle; the stage pays its ten coins once.
TEST_F(RewardsTest, ARiddleSolvedInRandomPlayPaysItsStagePremiumWhenPlayedAsAStage) {
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU")});
  const int32_t shown = Screen()._lpz;
  Solve();
  ASSERT_EQ(GameController::_point, 1);
  GameController::_chapterSelect = 0;
  GameController::_StageSelect = Content()._items[static_cast<std::size_t>(shown)]._id;
  GameController::_puzzleSelectId = shown;
  Screen().StartStage();
  Solve();
  EXPECT_EQ(GameController::_point, 1 + 10);
  EXPECT_EQ(Content()._items[static_cast<std::size_t>(shown)]._puzzlePlayed, 2);
  EXPECT_EQ(Content()._items[static_cast<std::size_t>(shown)]._complete, 1);
  // Solved again as a stage, it has its star: one coin.
  GameController::_StageSelect = Content()._items[static_cast<std::size_t>(shown)]._id;
  GameController::_puzzleSelectId = shown;
  Screen().StartStage();
  Solve();
  EXPECT_EQ(GameController::_point, 1 + 10 + 1);
}

TEST_F(RewardsTest, AnAnswerCompletedTwiceIsRewardedOnce) {
  StartWith({Riddle(0, 1, "ABC", 3)});
  Type("AB");
  ASSERT_TRUE(Screen()._benar);
  Screen().CheckAnswer();
  Screen().UseHint(0);
  EXPECT_EQ(GameController::_hint, 53);
  EXPECT_EQ(GameController::_point, 1);
  EXPECT_EQ(Store().GetInt("PuzzleFinished", 0), 1);
  EXPECT_EQ(Screen()._kirimTebakan, 1);
}

TEST_F(RewardsTest, AStageWithAChapterIndexOutsideTheTablePaysWithoutABonus) {
  StartWith(ChapterRiddles(0, 3));
  GameController::_chapterSelect = 7;
  GameController::_StageSelect = 1;
  GameController::_puzzleSelectId = 0;
  Screen().StartStage();
  Solve();
  EXPECT_EQ(GameController::_point, 10);
  EXPECT_EQ(Screen()._tstage->Text(), "STAGE 8-1");
}
}  // namespace

namespace {
// The flights on their way: their texts, in the order they left.
std::vector<std::string> Flights(UI_GAME& screen) {
  std::vector<std::string> texts;
  if (screen._flights == nullptr) return texts;
  for (const auto& child : screen._flights->Children()) {
    if (auto* label = child->GetComponent<platform::Label>();
        label != nullptr && !child->IsMarkedForDestroy()) {
      texts.push_back(label->Text());
    }
  }
  return texts;
}
}  // namespace

// The puzzle screen had no coin counter, and the +3 hints and +1 coin of a solve appeared
// nowhere. The header shows both counters; the gains fly to them and pop them on arrival, and
// a bought letter's cost leaves the hint counter.
TEST_F(RewardsTest, TheCountersShowASolveAndAPurchaseAndTheGainsFlyToThem) {
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU")});
  EXPECT_EQ(Screen()._tCoin->Text(), "0");
  EXPECT_EQ(Screen()._tHint->Text(), "50");
  Solve();
  EXPECT_EQ(Screen()._tCoin->Text(), "1");
  EXPECT_EQ(Screen()._tHint->Text(), "53");
  EXPECT_EQ(Flights(Screen()), (std::vector<std::string>{"+3", "+1"}));
  const int32_t coinPops = Screen()._coinAnimation->PlayCount("AnimasiTambahBantuan");
  RunFrames(static_cast<uint64_t>(RewardFlight::kSeconds * 60.0f) + 5);
  EXPECT_TRUE(Flights(Screen()).empty());
  EXPECT_EQ(Screen()._coinAnimation->PlayCount("AnimasiTambahBantuan"), coinPops + 1);

  Press("button/ButtonLanjutaja");
  Screen().UseCoinForHint();
  EXPECT_EQ(Screen()._tHint->Text(), "48");
  EXPECT_EQ(Screen()._tCoin->Text(), "1");
  EXPECT_EQ(Flights(Screen()), std::vector<std::string>{"-5"});
}

// With reduced motion nothing flies; the counters still pop.
TEST_F(RewardsTest, WithReducedMotionTheGainsArriveAtOnce) {
  StartWith({Riddle(0, 1, "ABU")});
  platform::Presentation presentation = engine->GetPresentation();
  presentation.reducedMotion = true;
  engine->SetPresentation(presentation);
  const int32_t hintPops = Screen()._hintAnimation->PlayCount("AnimasiTambahBantuan");
  Solve();
  RunFrames(1);
  EXPECT_TRUE(Flights(Screen()).empty());
  EXPECT_EQ(Screen()._hintAnimation->PlayCount("AnimasiTambahBantuan"), hintPops + 1);
}

// The chapter bonus was paid without a word on screen.
TEST_F(RewardsTest, TheChapterBonusGetsANoticeOfItsOwn) {
  constexpr int kStages = 30;
  UseTables(JoinArray(ChapterRiddles(0, kStages)), JoinArray({Chapter(1, 0, 50)}));
  for (int i = 0; i < 25; ++i) Store().SetInt(SaveDataManager::PuzzlePlayedKey(i), 1);
  StartGameScene();
  GameController::_chapterSelect = 0;
  GameController::_StageSelect = kStages;
  GameController::_puzzleSelectId = kStages - 1;
  Screen().StartStage();
  Solve();
  ASSERT_EQ(GameController::_point, 60);
  ASSERT_NE(Screen()._rewardNotice, nullptr);
  EXPECT_TRUE(Screen()._rewardNotice->Showing());
  EXPECT_EQ(Screen()._rewardNotice->Text(), "Bab selesai! Bonus +50 koin");
  // The first solve's ten coins fly; the bonus is told, not flown.
  EXPECT_EQ(Flights(Screen()), (std::vector<std::string>{"+3", "+10"}));
  RunFrames(4 * 60);
  EXPECT_FALSE(Screen()._rewardNotice->Showing());
}

// A new achievement was unlocked in silence.
TEST_F(RewardsTest, ANewAchievementGetsANotice) {
  struct ConfigGuard {
    ~ConfigGuard() { platform::Config::Clear(); }
  } guard;
  platform::Config::Set("games.achievement.boleh_juga", "\"capaian-10\"");
  UseTables(JoinArray({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU")}), JoinArray({Chapter(1, 0)}));
  Store().SetInt("PuzzleFinished", 10);
  StartGameScene();
  RunFrames(90);  // the games service signs in a second after the start
  ASSERT_TRUE(State()["signedIn"].get<bool>());
  Solve();  // the 11th: past 10
  EXPECT_TRUE(Screen()._rewardNotice->Showing());
  EXPECT_EQ(Screen()._rewardNotice->Text(), "Pencapaian baru: Boleh Juga!");
  // The next solve unlocks nothing new: no notice comes back.
  RunFrames(4 * 60);
  Press("button/ButtonLanjutaja");
  Solve();
  EXPECT_FALSE(Screen()._rewardNotice->Showing());
}

namespace {
// A new player met only random play's one coin and never heard of the ten a stage pays. The
// solved panel of their first random solves says it; a player who has a stage's star, a stage
// solve itself and a player past the first solves are not told again.
TEST_F(RewardsTest, ANewPlayersFirstRandomSolvesTellWhatAStagePays) {
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU"), Riddle(0, 3, "CABE")});
  Solve();
  EXPECT_TRUE(Visible("_tStageTip"));
  EXPECT_EQ(Text("_tStageTip"), "Main LEVEL: tiap stage baru memberi " +
                                    std::to_string(kEconomy.firstStageSolveCoins) + " koin!");
  // The explanation makes room for it.
  EXPECT_LT(Screen()._tKeterangan->gameObject()->height, UI_GAME::kExplanationTextHeight);

  // A stage solved: its star is there, and a stage's own solve needs no tip.
  Press("button/ButtonLanjutaja");
  GameController::_chapterSelect = 0;
  GameController::_StageSelect = 1;
  GameController::_puzzleSelectId = 0;
  Screen().StartStage();
  Solve();
  EXPECT_FALSE(Visible("_tStageTip"));
  EXPECT_EQ(Screen()._tKeterangan->gameObject()->height, UI_GAME::kExplanationTextHeight);
  Press("button/ButtonLanjutaja");
  Screen().ResetGame();
  Solve();
  EXPECT_FALSE(Visible("_tStageTip"));
}

TEST_F(RewardsTest, TheStageTipStopsAfterTheFirstSolves) {
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU")});
  for (int solve = 1; solve <= UI_GAME::kStageTipSolves + 1; ++solve) {
    Solve();
    EXPECT_EQ(Visible("_tStageTip"), solve <= UI_GAME::kStageTipSolves) << "solve " << solve;
    Press("button/ButtonLanjutaja");
  }
}
}  // namespace

namespace {
// Regression: the "+3" of the hints and the "+1" of the coins left from one point and lay over
// each other. Each rises below its own counter, as far apart as the counters are.
TEST_F(RewardsTest, TheHintAndCoinGainsFlyApart) {
  StartWith({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU")});
  Solve();
  RunFrames(1);
  std::vector<const platform::GameObject*> flights;
  for (const auto& child : Screen()._flights->Children()) {
    if (!child->IsMarkedForDestroy()) flights.push_back(child.get());
  }
  ASSERT_EQ(flights.size(), 2u);
  EXPECT_GT(std::abs(flights[0]->localPosition.x - flights[1]->localPosition.x), 100.0f);
}
}  // namespace
