#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DailyRiddle.h"
#include "core/DailyStatsStore.h"
#include "core/Economy.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/SettingsStore.h"
#include "platform/Share.h"
#include "play/DailyPlay.h"
#include "play/PuzzleNotice.h"
#include "play/PuzzleScreenFixture.h"

namespace {

constexpr int32_t kDailyCoins = kEconomy.dailySolveCoins;

// Twenty riddles in two chapters (ten stages each), the first chapter open; the clock fixed
// at midday of a date, in UTC.
class DailyPlayTest : public PuzzleScreenFixture {
 protected:
  void SetUp() override {
    PuzzleScreenFixture::SetUp();
    platform::Config::Set("share.pageUrl", "\"https://main.dorimba.id/\"");
    SetDate("2027-01-05");
    std::vector<std::string> riddles;
    static const char* kAnswers[] = {"KUDA",  "SAPI",      "KUCING", "ANJING", "BEBEK",
                                     "AYAM",  "IKAN LELE", "GAJAH",  "ZEBRA",  "SINGA",
                                     "ROTI",  "NASI",      "SATE",   "BAKSO",  "SOTO AYAM",
                                     "TEMPE", "TAHU",      "BUBUR",  "MIE",    "KUE"};
    for (int i = 0; i < 20; ++i) riddles.push_back(Riddle(i / 10, i % 10 + 1, kAnswers[i]));
    StartWith(riddles, {Chapter(1, 0), Chapter(2, 40)});
  }

  void TearDown() override {
    platform::Config::Clear();
    PuzzleScreenFixture::TearDown();
  }

  static void SetDate(const char* text, int32_t offsetMinutes = 0,
                      int32_t secondsIntoDay = 12 * 3600) {
    const auto date = ParseCalendarDate(text);
    ASSERT_TRUE(date.has_value());
    platform::Clock::SetFixed(
        {DaysFromCivil(*date) * 86400 + secondsIntoDay - offsetMinutes * 60, offsetMinutes});
  }

  void ToTitle() {
    GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
    RunFrames(1);
  }

  bool DailyButtonPressable() {
    auto* button = Find("PlayDaily")->GetComponent<platform::Button>();
    return button->interactable;
  }

  // Types the letters that are not given, as a player does.
  void Solve() {
    std::string letters;
    for (std::size_t k = 0; k < Screen()._answer.size(); ++k) {
      if (Screen()._indexKeys[k] == 0) letters.push_back(Screen()._answer[k]);
    }
    Type(letters);
    ASSERT_TRUE(Screen()._benar);
  }

  void PlayDailyFromTitle() {
    ToTitle();
    Press("PlayDaily");
    RunFrames(1);
    ASSERT_EQ(GameController::_curGameMode, GAME_MODE::DAILY);
  }

  int32_t Today() { return DailyPlay::TodayNumber(); }
};

TEST_F(DailyPlayTest, TheDailyRiddlePaysOnceAndLeavesRandomPlayAndTheStagesAlone) {
  const int32_t stage = GameController::_StageSelect;
  const int32_t selected = GameController::_puzzleSelectId;
  const int32_t position = Store().GetInt("PuzzlePlayed", -1);
  const int32_t seed = Store().GetInt("PuzzleSequenceSeed", 0);
  const int32_t coins = GameController::_point;
  PlayDailyFromTitle();
  const int32_t today = Today();
  EXPECT_EQ(today, DailyNumber({2027, 1, 5}));
  EXPECT_EQ(Screen()._shownPuzzle, DailyPuzzleIndex(today, 20));
  EXPECT_EQ(Text("_tstage"), "HARIAN #" + std::to_string(today));
  EXPECT_FALSE(Visible("_buttonSkip"));
  const int32_t shown = Screen()._shownPuzzle;
  Solve();

  EXPECT_EQ(GameController::_point, coins + kDailyCoins);
  EXPECT_EQ(Store().GetInt("daily.lastSolved", 0), today);
  EXPECT_EQ(State()["daily"]["done"], true);
  EXPECT_EQ(State()["daily"]["streak"], 1);
  // Nothing of random play or the stages moved.
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", -1), position);
  EXPECT_EQ(Store().GetInt("PuzzleSequenceSeed", 0), seed);
  EXPECT_FALSE(Store().HasKey("PuzzleAlreadyPlayed" + std::to_string(Screen()._lpz)));
  EXPECT_FALSE(Store().HasKey("save_puzzlePlayed_" + std::to_string(shown)));
  EXPECT_EQ(Content()._items[static_cast<std::size_t>(shown)]._complete, 0);
  EXPECT_EQ(GameController::_StageSelect, stage);
  EXPECT_EQ(GameController::_puzzleSelectId, selected);

  // "Lanjut" goes on with random play where it was.
  Press("button/ButtonLanjutaja");
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  EXPECT_EQ(State()["puzzle"]["sequencePosition"], std::max(position, 0));

  // Today's is done: the title says so and counts down; the button no longer plays it.
  ToTitle();
  EXPECT_FALSE(DailyButtonPressable());
  EXPECT_EQ(Text("PlayDaily/number"), "#" + std::to_string(today) + " \u2713 selesai");
  EXPECT_EQ(Text("PlayDaily/status"), "Lagi 12:00:00");
  // Played again some other way, it pays nothing more.
  Press("BackToGame");
  ASSERT_TRUE(Screen().StartDaily(today));
  Solve();
  EXPECT_EQ(GameController::_point, coins + kDailyCoins);
}

TEST_F(DailyPlayTest, TheStreakWalksAcrossDaysAMissedDayAClockSetBackAndAZoneChange) {
  const int32_t coins = GameController::_point;
  PlayDailyFromTitle();
  Solve();
  // The next day, late in the evening.
  SetDate("2027-01-06", 0, 23 * 3600);
  PlayDailyFromTitle();
  Solve();
  EXPECT_EQ(State()["daily"]["streak"], 2);
  // Flying east (UTC+7): it is the 7th there already, a new date that keeps the streak going.
  platform::Clock::SetFixed({platform::Clock::Now().utcSeconds, 7 * 60});
  EXPECT_EQ(State()["daily"]["number"], DailyNumber({2027, 1, 7}));
  PlayDailyFromTitle();
  Solve();
  EXPECT_EQ(State()["daily"]["streak"], 3);
  EXPECT_EQ(GameController::_point, coins + 3 * kDailyCoins);

  // The clock set back two days: done, nothing to pay, the streak as it was.
  SetDate("2027-01-05", 7 * 60);
  ToTitle();
  EXPECT_FALSE(DailyButtonPressable());
  EXPECT_EQ(State()["daily"]["streak"], 3);
  // The 8th is missed; on the 9th the streak shows 0 and the next solve starts it again.
  SetDate("2027-01-09", 7 * 60);
  ToTitle();
  EXPECT_TRUE(DailyButtonPressable());
  EXPECT_EQ(State()["daily"]["streak"], 0);
  EXPECT_EQ(Text("PlayDaily/status"), "Ayo jawab!");
  PlayDailyFromTitle();
  Solve();
  EXPECT_EQ(State()["daily"]["streak"], 1);
  EXPECT_EQ(State()["daily"]["best"], 3);
  EXPECT_EQ(GameController::_point, coins + 4 * kDailyCoins);
  EXPECT_EQ(State()["stats"]["solvedDaily"], 4);
  EXPECT_EQ(State()["stats"]["daysPlayed"], 4);
}

TEST_F(DailyPlayTest, TanyaTemanSharesTheQuestionAndItsBoxesButNeverTheAnswer) {
  // The sixth riddle of the table is "AYAM", LEVEL 1 stage 6.
  ASSERT_TRUE(Screen().StartLinked(5));
  ASSERT_TRUE(Visible("button/AskFriend"));
  Press("button/AskFriend");
  const std::string shared = platform::Share::LastShared();
  EXPECT_NE(shared.find("Tebak AYAM?"), std::string::npos)
      << shared;  // the fixture's question names it
  const int32_t given = Screen()._givenLetter;
  ASSERT_GE(given, 0);
  std::string pattern;
  for (int32_t k = 0; k < 4; ++k)
    pattern += (k ? " " : "") + (k == given ? std::string(1, "AYAM"[k]) : std::string("_"));
  EXPECT_NE(shared.find("\n" + pattern + "\n"), std::string::npos) << shared;
  EXPECT_NE(shared.find("https://main.dorimba.id/?tebakan=1-6"), std::string::npos) << shared;
  EXPECT_EQ(State()["lastShared"], shared);
  EXPECT_TRUE(Screen()._shareNotice->Showing());
  EXPECT_EQ(Screen()._shareNotice->Text(), "Disalin");

  // Solved: the result replaces the question, and the answer stays out of it.
  Solve();
  EXPECT_FALSE(Visible("button/AskFriend"));
  ASSERT_TRUE(Visible("button/ShareResult"));
  Press("button/ShareResult");
  const std::string result = platform::Share::LastShared();
  EXPECT_NE(result.find("LEVEL 1 no. 6 terjawab tanpa bantuan"), std::string::npos) << result;
  EXPECT_EQ(result.find("AYAM"), std::string::npos) << result;
}

TEST_F(DailyPlayTest, AShareThatCannotLeaveTheGameSaysSoAndTheSheetNeedsNoNotice) {
  std::vector<std::string> handed;
  platform::Share::Outcome next = platform::Share::Outcome::Failed;
  platform::Share::SetHandler([&](const std::string& text) {
    handed.push_back(text);
    return next;
  });
  Press("button/AskFriend");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(Screen()._shareNotice->Text(), "Belum bisa dibagikan");
  Screen()._shareNotice->HideNow();
  next = platform::Share::Outcome::Sheet;
  Press("button/AskFriend");
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_FALSE(Screen()._shareNotice->Showing());
}

TEST_F(DailyPlayTest, ThePageIsToldWhichTextTheVisibleShareButtonWouldShare) {
  // The page opens its share sheet inside the tap's own event, so it must know beforehand.
  struct Armed {
    bool armed{false};
    std::string text;
    float width{0.0f};
  } armed;
  int calls = 0;
  platform::Share::SetArmHandler(
      [&](bool on, const std::string& text, float, float, float width, float) {
        ++calls;
        armed = {on, text, width};
      });
  // A new riddle on screen: the page hears of it in the next frame.
  ASSERT_TRUE(Screen().StartLinked(3));
  RunFrames(2);
  ASSERT_TRUE(armed.armed);
  EXPECT_EQ(armed.text, Screen().AskFriendText());
  EXPECT_GT(armed.width, 0.0f);
  const int settled = calls;
  RunFrames(3);
  EXPECT_EQ(calls, settled) << "told again although nothing changed";
  // The title covers the puzzle screen: nothing to share there.
  ToTitle();
  EXPECT_FALSE(armed.armed);
  Press("BackToGame");
  RunFrames(1);
  Solve();
  RunFrames(1);
  EXPECT_TRUE(armed.armed);
  EXPECT_EQ(armed.text, Screen().ResultText());
}

TEST_F(DailyPlayTest, StatisticsCountFirstTriesHintsSpentAndTheChartOfToday) {
  // A full wrong entry first: solved, but not at the first try.
  std::string wrong(Screen()._answer.size(), 'X');
  for (std::size_t k = 0; k < wrong.size(); ++k) {
    if (Screen()._indexKeys[k] == 1) wrong[k] = ' ';
  }
  std::erase(wrong, ' ');
  Type(wrong);
  for (std::size_t i = 0; i < wrong.size(); ++i) Press("key/delete");
  Solve();
  Press("button/ButtonLanjutaja");
  // A letter bought with hints: solved, not at the first try, five hints spent.
  Screen().UseCoinForHint();
  Solve();
  Press("button/ButtonLanjutaja");
  Solve();
  const auto stats = State()["stats"];
  EXPECT_EQ(stats["solvedRandom"], 3);
  EXPECT_EQ(stats["firstTry"], 1);
  EXPECT_EQ(stats["firstTryPercent"], 33);
  EXPECT_EQ(stats["hintsSpent"], 5);
  EXPECT_EQ(stats["daysPlayed"], 1);
  EXPECT_EQ(stats["last14"][13], 3);
  EXPECT_EQ(stats["last14"][12], 0);
  // The popup shows the same figures.
  ToTitle();
  Press("OpenStats");
  RunFrames(1);
  EXPECT_TRUE(Visible("statsPopup"));
  EXPECT_EQ(Text("stats/row0/value"), "3");
  EXPECT_EQ(Text("stats/row2/value"), "33%");
  EXPECT_EQ(Text("stats/chart/13/count"), "3");
  EXPECT_EQ(Text("stats/chart/13/day"), "5");
  EXPECT_GT(Find("stats/chart/13/bar")->height, Find("stats/chart/12/bar")->height);
}

}  // namespace

namespace {
TEST_F(DailyPlayTest, ASkipThatReachesADailyRiddleMovesNoPositionOfRandomPlay) {
  // The button is hidden there; the operation is still reachable by name.
  const int32_t position = Store().GetInt("PuzzlePlayed", -1);
  PlayDailyFromTitle();
  EXPECT_FALSE(Visible("_buttonSkip"));
  Screen().ButtonSkip();
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  EXPECT_EQ(Store().GetInt("PuzzlePlayed", -1), position);
  EXPECT_EQ(State()["daily"]["done"], false);
}
}  // namespace
