/*
 * Checks the texts a player shares and the links inside them, in both directions. Tables of cases
 * drive the letter-box pattern and the link parser, while one plain test builds links and messages
 * and searches them for the parts they need and for the answer, which has to be absent. The
 * builders write ?tebakan=3-17 and ?harian=123, and the parser table reads the same forms back, so
 * a change to one side has to be matched on the other.
 */
#include <gtest/gtest.h>

#include "play/ShareText.h"

namespace {

struct PatternCase {
  const char* answer;
  // Zero-based position among the letters, with blanks not counted: in BATU AKIK, 4 is the first A
  // of AKIK. A position of -1 or past the last letter shows no letter.
  int32_t given;
  const char* pattern;
};

class BoxPatternTable : public ::testing::TestWithParam<PatternCase> {};

TEST_P(BoxPatternTable, ShowsOnlyTheGivenLetter) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(BoxPattern(c.answer, c.given), c.pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxPatternTable,
    ::testing::Values(
        PatternCase{"BATU AKIK", 1, "_ A _ _   _ _ _ _"},
        PatternCase{"batu akik", 4, "_ _ _ _   A _ _ _"},  // upper-cased like the boxes
        PatternCase{"KUDA", 3, "_ _ _ A"}, PatternCase{"KUDA", 4, "_ _ _ _"},
        PatternCase{"KUDA", -1, "_ _ _ _"},
        PatternCase{" DUA  KATA ", 0, "D _ _   _ _ _ _"},  // blanks at the ends and doubled
        PatternCase{"", 0, ""}));

TEST(ShareText, TextsCarryTheLinkAndNeverTheAnswer) {
  const std::string link = StageLink("https://main.dorimba.id/", 3, 17);
  EXPECT_EQ(link, "https://main.dorimba.id/?tebakan=3-17");
  // The old query and fragment are dropped before the new query is added, while the path
  // index.html stays.
  EXPECT_EQ(DailyLink("https://main.dorimba.id/index.html?utm=x#top", 123),
            "https://main.dorimba.id/index.html?harian=123");

  const std::string ask =
      AskFriendText("Hewan apa yang paling kuat?", BoxPattern("KUDA LAUT", 0), link);
  EXPECT_NE(ask.find("Hewan apa yang paling kuat?"), std::string::npos);
  EXPECT_NE(ask.find("K _ _ _   _ _ _ _"), std::string::npos);
  EXPECT_NE(ask.find(link), std::string::npos);
  // The pattern gives away the K alone and the link holds only numbers, so the whole word appears
  // nowhere.
  EXPECT_EQ(ask.find("KUDA"), std::string::npos);

  const std::string daily =
      DailyResultText(123, false, 4, DailyLink("https://main.dorimba.id/", 123));
  EXPECT_NE(daily.find("#123"), std::string::npos);
  EXPECT_NE(daily.find("tanpa bantuan"), std::string::npos);
  EXPECT_NE(daily.find("4 hari"), std::string::npos);
  EXPECT_NE(daily.find("?harian=123"), std::string::npos);
  EXPECT_NE(DailyResultText(5, true, 1, "x").find("dengan bantuan"), std::string::npos);
  const std::string stage = StageResultText(2, 9, true, link);
  EXPECT_NE(stage.find("LEVEL 2 no. 9"), std::string::npos);
  EXPECT_NE(stage.find("dengan bantuan"), std::string::npos);
}

struct LinkCase {
  const char* link;
  RiddleLink::Kind kind;
  // Level and stage are filled for Stage, number for Daily; what a link does not ask for stays 0,
  // also when it is Bad.
  int32_t level;
  int32_t stage;
  int32_t number;
};

class RiddleLinkTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(RiddleLinkTable, ReadsWhatTheLinkAsksFor) {
  const LinkCase& c = GetParam();
  const RiddleLink link = ParseRiddleLink(c.link);
  EXPECT_EQ(link.kind, c.kind) << c.link << ": " << link.problem;
  EXPECT_EQ(link.level, c.level) << c.link;
  EXPECT_EQ(link.stage, c.stage) << c.link;
  EXPECT_EQ(link.number, c.number) << c.link;
  // The problem text is filled exactly when the kind is Bad; a link without a riddle is None and
  // has no problem.
  EXPECT_EQ(link.problem.empty(), c.kind != RiddleLink::Kind::Bad) << c.link;
}

using K = RiddleLink::Kind;
// Other parameters and the fragment are skipped, and %2D is decoded to a hyphen before the numbers
// are read. A value that is empty, incomplete, out of range or followed by other characters is
// Bad, as are two requests in one link.
INSTANTIATE_TEST_SUITE_P(
    Table, RiddleLinkTable,
    ::testing::Values(
        LinkCase{"https://main.dorimba.id/?tebakan=3-17", K::Stage, 3, 17, 0},
        LinkCase{"?harian=123", K::Daily, 0, 0, 123}, LinkCase{"harian=9", K::Daily, 0, 0, 9},
        LinkCase{"index.html?config=/x.json&tebakan=1-2#top", K::Stage, 1, 2, 0},
        LinkCase{"?tebakan=3%2D17", K::Stage, 3, 17, 0},
        LinkCase{"https://main.dorimba.id/", K::None, 0, 0, 0}, LinkCase{"", K::None, 0, 0, 0},
        LinkCase{"?config=/x.json", K::None, 0, 0, 0}, LinkCase{"?tebakan=3", K::Bad, 0, 0, 0},
        LinkCase{"?tebakan=0-5", K::Bad, 0, 0, 0}, LinkCase{"?tebakan=3-17x", K::Bad, 0, 0, 0},
        LinkCase{"?tebakan=-3-17", K::Bad, 0, 0, 0}, LinkCase{"?harian=", K::Bad, 0, 0, 0},
        LinkCase{"?harian=99999999999", K::Bad, 0, 0, 0},
        LinkCase{"?harian=12&harian=13", K::Bad, 0, 0, 0},
        LinkCase{"?tebakan=1-1&harian=3", K::Bad, 0, 0, 0}));

}  // namespace
