/*
 * Pins how an answer is broken into rows of letter boxes, where the boxes stand and how far the
 * rows are scaled down. A table of answers with expected results runs through LayOutAnswer, and
 * two single tests cover word splitting and the empty answer. Positions are taken before scaling,
 * so neighbouring boxes are 80 apart whatever the scale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/PuzzleLayout.h"

namespace {
struct LayoutCase {
  const char* name;
  std::string answer;
  // Each word keeps a trailing space, even the last, and it counts when the row is centred: in a
  // row of n characters, character k stands at 80 * k - 40 * n + 40.225. In "A BC " n is 5, so A
  // is at -159.775 and B, with k = 2, at 0.225.
  std::vector<std::string> rows;
  // Expected positions of the first boxes, in letter order.
  std::vector<BoxPosition> boxes;
  // Follows the answer's length with its spaces: 1.0 up to 6 characters, 0.53 from 7 to 13, 0.4
  // from 14.
  float scale;
};

// The letter budget is 15 for each row opened. A first word of 16 letters exceeds it at once, so
// the first row stays empty but keeps its place, and the boxes start at y -100.8.
const LayoutCase kLayoutCases[] = {
    {"BatuAkikIsOneRowWithAGap",
     "BATU AKIK",
     {"BATU AKIK "},
     {{-359.775f, 0},
      {-279.775f, 0},
      {-199.775f, 0},
      {-119.775f, 0},
      {40.225f, 0},
      {120.225f, 0},
      {200.225f, 0},
      {280.225f, 0}},
     0.53f},
    {"ShortAnswerKeepsFullScale",
     "A BC",
     {"A BC "},
     {{-159.775f, 0}, {0.225f, 0}, {80.225f, 0}},
     1.0f},
    {"TenAndEightLettersOpenASecondRow",
     "ABCDEFGHIJ KLMNOPQR",
     {"ABCDEFGHIJ ", "KLMNOPQR "},
     {{-399.775f, 0},
      {-319.775f, 0},
      {-239.775f, 0},
      {-159.775f, 0},
      {-79.775f, 0},
      {0.225f, 0},
      {80.225f, 0},
      {160.225f, 0},
      {240.225f, 0},
      {320.225f, 0},
      {-319.775f, -100.8f},
      {-239.775f, -100.8f},
      {-159.775f, -100.8f},
      {-79.775f, -100.8f},
      {0.225f, -100.8f},
      {80.225f, -100.8f},
      {160.225f, -100.8f},
      {240.225f, -100.8f}},
     0.4f},
    {"FirstWordOfSixteenLeavesTheFirstRowEmpty",
     "ABCDEFGHIJKLMNOP",
     {"", "ABCDEFGHIJKLMNOP "},
     {{-639.775f, -100.8f}},
     0.4f},
    {"DoubleSpaceWidensTheGapAndShiftsTheRowLeft",
     "AB  CD",
     {"AB  CD "},
     {{-239.775f, 0}, {-159.775f, 0}, {80.225f, 0}, {160.225f, 0}},
     1.0f},
    {"SingleSpaceForComparison",
     "AB CD",
     {"AB CD "},
     {{-199.775f, 0}, {-119.775f, 0}, {40.225f, 0}, {120.225f, 0}},
     1.0f},
    // The budget counts letters over the whole answer and rises only when a row opens, so the
    // second row takes 8 + 12 = 20 letters.
    {"BudgetIsCumulativeSoARowCanHoldMoreThanFifteen",
     "ABCDEFGHIJ ABCDEFGH ABCDEFGHIJKL",
     {"ABCDEFGHIJ ", "ABCDEFGH ABCDEFGHIJKL "},
     {},
     0.4f},
    {"FifteenLettersStillFitTheFirstRow",
     "ABCDEFGHIJKLMNO P",
     {"ABCDEFGHIJKLMNO ", "P "},
     {},
     0.4f},
    {"LeadingSpaceGivesAnEmptyWord", " AB", {" AB "}, {{-39.775f, 0}, {40.225f, 0}}, 1.0f},
    {"SixCharactersKeepFullScale", "ABCDEF", {"ABCDEF "}, {}, 1.0f},
    {"SevenCharactersCountingTheSpaceHalveTheScale", "ABC DEF", {"ABC DEF "}, {}, 0.53f},
    {"ThirteenCharacters", "ABCDEF GHIJKL", {"ABCDEF GHIJKL "}, {}, 0.53f},
    {"FourteenCharacters", "ABCDEF GHIJKLM", {"ABCDEF GHIJKLM "}, {}, 0.4f},
};

class AnswerLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnswerLayoutTest, PlacesEveryLetterOfTheAnswer) {
  const LayoutCase& expected = GetParam();
  const AnswerLayout layout = LayOutAnswer(expected.answer);
  EXPECT_EQ(layout.rows, expected.rows);
  EXPECT_FLOAT_EQ(layout.scale, expected.scale);
  std::string letters = expected.answer;
  std::erase(letters, ' ');
  EXPECT_EQ(layout.letters, letters);
  // Checked for every case, even those that list no positions: spaces get no box, they only widen
  // the gap.
  ASSERT_EQ(layout.boxes.size(), letters.size());
  // The cases list the leading boxes they pin down.
  ASSERT_LE(expected.boxes.size(), layout.boxes.size());
  for (std::size_t k = 0; k < expected.boxes.size(); ++k) {
    EXPECT_NEAR(layout.boxes[k].x, expected.boxes[k].x, 1e-3) << "letter " << k;
    EXPECT_NEAR(layout.boxes[k].y, expected.boxes[k].y, 1e-3) << "letter " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Four spaces separate five words. The empty ones must survive, since each adds its own space to a
// row: that is how "AB  CD" gets its wider gap.
TEST(AnswerLayout, SplitKeepsEmptyWordsAtBothEnds) {
  const auto words = SplitWords(" A  B ");
  const std::vector<std::string_view> expected{"", "A", "", "B", ""};
  EXPECT_EQ(words, expected);
}

TEST(AnswerLayout, AnEmptyAnswerHasNoBoxes) {
  const AnswerLayout layout = LayOutAnswer("");
  EXPECT_TRUE(layout.boxes.empty());
  EXPECT_TRUE(layout.letters.empty());
  EXPECT_FLOAT_EQ(layout.scale, 1.0f);
}
}  // namespace
