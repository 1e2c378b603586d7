/*
 * Checks which riddle the game opens with when it is started from a link. A link is stored as
 * pending, the game scene starts, and the tests read the mode, riddle and texts the screen ended
 * up with. A link to one valid stage or day leads to that riddle; one that cannot be honoured
 * falls back to random play with one error line, and an address that asks for nothing falls back
 * without any.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DailyRiddle.h"
#include "platform/Clock.h"
#include "play/DailyPlay.h"
#include "play/LinkStart.h"
#include "play/PuzzleScreenFixture.h"
#include "support/LogCapture.h"

namespace {

// A table of three LEVELs (only the first bought), four stages each; the clock on a fixed date.
class LinkStartTest : public PuzzleScreenFixture {
 protected:
  void StartWithLink(const std::string& link) {
    const int64_t midday = DaysFromCivil({2027, 1, 5}) * 86400 + 12 * 3600;
    platform::Clock::SetFixed({midday, 0});
    std::vector<std::string> riddles;
    static const char* kAnswers[] = {"KUDA", "SAPI",  "KUCING", "ANJING", "ROTI",  "NASI",
                                     "SATE", "BAKSO", "MEJA",   "KURSI",  "PINTU", "LEMARI"};
    // Riddle counts the LEVEL from 0 and the stage from 1, while a link counts both from 1: i = 9
    // gives LEVEL 2, stage 2, answer KURSI, which a link calls 3-2.
    for (int i = 0; i < 12; ++i) riddles.push_back(Riddle(i / 4, i % 4 + 1, kAnswers[i]));
    // Must come before StartWith, because the pending link is opened during the scene's start.
    LinkStart::SetPending(link);
    StartWith(riddles, {Chapter(1, 0), Chapter(2, 500), Chapter(3, 900)});
  }

  int ErrorLinesAbout(const std::string& link) {
    const auto lines = log.Lines("error");
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("link " + link) != std::string::npos;
    }));
  }

  test_support::LogCapture log;
};

TEST_F(LinkStartTest, AStageLinkOpensItsRiddleEvenInALevelNotBought) {
  StartWithLink("https://main.dorimba.id/?tebakan=3-2");
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::LINKED);
  EXPECT_EQ(Screen()._shownPuzzle, 9);
  EXPECT_EQ(Screen()._answer, "KURSI");
  EXPECT_EQ(Text("_tstage"), "TEBAKAN 3-2");
  EXPECT_EQ(Content()._chapterItems[2]._unlocked, 0) << "the link buys nothing";
  EXPECT_TRUE(LinkStart::Pending().empty()) << "opened once";
  // It pays as random play, and the way back leads to the chapters.
  const int32_t coins = GameController::_point;
  std::string letters;
  // Only slots with _indexKeys 0 are typed. The cursor steps over given letters, so typing them
  // too would put them in the wrong boxes.
  for (std::size_t k = 0; k < Screen()._answer.size(); ++k) {
    if (Screen()._indexKeys[k] == 0) letters.push_back(Screen()._answer[k]);
  }
  Type(letters);
  EXPECT_EQ(GameController::_point, coins + 1);
  EXPECT_EQ(Content()._items[9]._complete, 0);
  Press("button/ButtonBackToStageMenu");
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_TITLE);
}

TEST_F(LinkStartTest, TodaysDailyLinkPlaysTheDailyRiddleAndAnotherDaysPlaysItsRiddleAlone) {
  const int32_t today = DailyNumber({2027, 1, 5});
  StartWithLink("?harian=" + std::to_string(today));
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::DAILY);
  EXPECT_EQ(Screen()._shownPuzzle, DailyPuzzleIndex(today, 12));
  EXPECT_EQ(Screen()._dailyNumber, today);

  LinkStart::SetPending("?harian=" + std::to_string(today - 3));
  // The scene is already running, so the second link is opened by hand. A refusal has to stop the
  // test, or the checks below would read what the first link left.
  ASSERT_TRUE(LinkStart::OpenPending(Screen()));
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::LINKED);
  EXPECT_EQ(Screen()._shownPuzzle, DailyPuzzleIndex(today - 3, 12));
  EXPECT_EQ(Screen()._dailyNumber, 0) << "another day's riddle is not today's daily";
}

struct BadLink {
  const char* link;
};

class LinkStartBadLinks : public LinkStartTest, public ::testing::WithParamInterface<BadLink> {};

TEST_P(LinkStartBadLinks, OpenTheGameAsUsualWithOneLogLine) {
  const std::string link = GetParam().link;
  StartWithLink(link);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  EXPECT_EQ(Text("_tstage"), "RANDOM MODE");
  EXPECT_EQ(ErrorLinesAbout(link), 1);
}

// The table has LEVELs 1 to 3 with stages 1 to 4. The last link names a stage that exists but asks
// for a day as well, and such a pair is refused as a whole.
INSTANTIATE_TEST_SUITE_P(Table, LinkStartBadLinks,
                         ::testing::Values(BadLink{"?tebakan=4-1"},       // no such LEVEL
                                           BadLink{"?tebakan=1-9"},       // no such stage
                                           BadLink{"?tebakan=satu-dua"},  // not numbers
                                           BadLink{"?harian=0"},          // before the first day
                                           BadLink{"?harian=1&tebakan=1-1"}));

TEST_F(LinkStartTest, AnAddressThatAsksForNoRiddleStartsQuietly) {
  StartWithLink("https://main.dorimba.id/?config=/x.json");
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  EXPECT_TRUE(log.Lines("error").empty());
}

}  // namespace
