/*
 * Tests the rules that decide whether a riddle table and a chapter table can be played, and how
 * many rows an answer fills. The parameterised fault checks build a table without faults, let the
 * case spoil it, and compare the number of faults, the element named and the message text with
 * what the case expects. A fault in the clean quiz would upset the cases built on it, so that quiz
 * has a test of its own. Whether a single riddle stops play is tested apart from the full check,
 * because a riddle may break a rule for authors and still be playable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/Playability.h"

namespace {

// Fills in the question, explanation and sender, since a blank one is a fault of its own and would
// hide what a case is after. Type 1 suits an answer with at least one letter; other types are
// passed by the caller.
PuzzleTebakanClass Riddle(int32_t chapterId, int32_t id, std::string answer, int32_t type = 1) {
  PuzzleTebakanClass riddle(id);
  riddle._chapterId = chapterId;
  riddle._answer = std::move(answer);
  riddle._type = type;
  riddle._question = "Apa yang selalu datang tapi tidak pernah tiba?";
  riddle._keterangan = "Karena besok selalu jadi hari ini.";
  riddle._pengirim = "ADMIN";
  return riddle;
}

// Two chapters that play: lower case, the last letter as given letter, a random letter,
// three full rows, an answer that holds another answer as a word.
std::vector<PuzzleTebakanClass> CleanQuiz() {
  // The cases below address these riddles by position, 0 to 4, so adding or moving one changes
  // what they spoil. Stage ids run from 1 without a gap and start again at 1 in chapter 1. "kopi
  // susu" has 8 letters, so type 8 is the highest that names one of them. The types 10000 and
  // 2147483647 are the two ends of the range that stands for a random letter.
  return {
      Riddle(0, 1, "BATU AKIK"),
      Riddle(0, 2, "kopi susu", 8),
      Riddle(0, 3, "ABCDEFGHIJKLMNO ABCDEFGHIJKLMNP ABCDEFGHIJKLMNQ", 10000),
      Riddle(1, 1, "BATU", 2147483647),
      Riddle(1, 2, "A"),
  };
}

// Reports each fault by its message instead of comparing a count with zero, so a failure tells
// which rule the clean quiz broke.
TEST(Playability, CleanQuizHasNoFault) {
  for (const PlayabilityFault& fault : CheckPuzzlePlayability(CleanQuiz(), 2)) {
    ADD_FAILURE() << fault.message;
  }
}

// The function changes the quiz in place and may also remove or add elements, so the index counts
// positions in the quiz as it is after the change.
struct RiddleFaultCase {
  const char* name;
  std::function<void(std::vector<PuzzleTebakanClass>&)> spoil;
  std::size_t index;                  // element every fault must name
  std::vector<std::string> problems;  // one part of each expected fault message, in order
};

class PlayabilityFinds : public testing::TestWithParam<RiddleFaultCase> {};

// Expects exactly the listed faults and no others. A case that breaks two rules at once must
// therefore list both parts, in the order the check reports them.
TEST_P(PlayabilityFinds, TheFaultOfTheSpoiltRiddle) {
  const RiddleFaultCase& testCase = GetParam();
  std::vector<PuzzleTebakanClass> quiz = CleanQuiz();
  testCase.spoil(quiz);
  const std::vector<PlayabilityFault> faults = CheckPuzzlePlayability(quiz, 2);
  // Stops the test on a different count, because the loop below reads the expected parts by the
  // position of the fault.
  ASSERT_EQ(faults.size(), testCase.problems.size());
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const PlayabilityFault& fault = faults[i];
    // Read from the spoilt quiz, so the expected chapter and stage are the changed ones. After the
    // erase in StageGap, for example, index 1 is the riddle with stage id 3.
    const PuzzleTebakanClass& riddle = quiz[testCase.index];
    EXPECT_EQ(fault.index, testCase.index) << fault.message;
    EXPECT_EQ(fault.chapterId, riddle._chapterId);
    EXPECT_EQ(fault.id, riddle._id);
    const std::string name = "chapter " + std::to_string(riddle._chapterId) + " stage " +
                             std::to_string(riddle._id) + " (element " +
                             std::to_string(testCase.index) + "): ";
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // message to begin with the name of the riddle.
    EXPECT_EQ(fault.message.rfind(name, 0), 0u) << fault.message;
    EXPECT_NE(fault.message.find(testCase.problems[i]), std::string::npos) << fault.message;
  }
}

// Sets the type together with the answer because the riddle at index 1 has type 8. With "BATU "
// and its 4 letters, type 8 would name no letter and add a second fault. Answers without letters
// are given type 10000 for the same reason: there is no letter for a type to number.
void SetAnswer(std::vector<PuzzleTebakanClass>& quiz, std::size_t index, std::string answer,
               int32_t type = 1) {
  quiz[index]._answer = std::move(answer);
  quiz[index]._type = type;
}

// A case spoils the quiz so that only the listed rules break. ChapterOutOfOrder breaks two: the
// riddle of chapter 0 follows chapter 1, and the stage count starts again at 1 on each change of
// chapter, so id 4 is wrong although it would have continued the first run. The smallest 32-bit
// type is written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
// applied.
INSTANTIATE_TEST_SUITE_P(
    Playability, PlayabilityFinds,
    testing::Values(
        RiddleFaultCase{"Hyphen", [](auto& q) { SetAnswer(q, 1, "BATU-AKIK"); }, 1, {"holds '-'"}},
        RiddleFaultCase{
            "Accent", [](auto& q) { SetAnswer(q, 1, "CAF\xC3\x89"); }, 1, {"holds '\xC3\x89'"}},
        RiddleFaultCase{"Tab", [](auto& q) { SetAnswer(q, 1, "BATU\tAKIK"); }, 1, {"holds a tab"}},
        RiddleFaultCase{
            "LeadingBlank", [](auto& q) { SetAnswer(q, 1, " BATU"); }, 1, {"starts with a blank"}},
        RiddleFaultCase{
            "TrailingBlank", [](auto& q) { SetAnswer(q, 1, "BATU "); }, 1, {"ends with a blank"}},
        RiddleFaultCase{"DoubleBlank",
                        [](auto& q) { SetAnswer(q, 1, "BATU  AKIK"); },
                        1,
                        {"two blanks in a row"}},
        RiddleFaultCase{
            "EmptyAnswer", [](auto& q) { SetAnswer(q, 1, "", 10000); }, 1, {"the answer is empty"}},
        RiddleFaultCase{"DigitsOnly",
                        [](auto& q) { SetAnswer(q, 1, "2024", 10000); },
                        1,
                        {"has no letter", "holds '2'"}},
        RiddleFaultCase{"WordOfSixteen",
                        [](auto& q) { SetAnswer(q, 1, "ABCDEFGHIJKLMNOP"); },
                        1,
                        {"\"ABCDEFGHIJKLMNOP\" has 16 letters"}},
        RiddleFaultCase{
            "FourRows",
            [](auto& q) { SetAnswer(q, 1, "ABCDEFGHIJKLMNO ABCDEFGHIJKLMNO ABCDEFGHIJKLMNO A"); },
            1,
            {"needs 4 rows"}},
        RiddleFaultCase{"TypeZero", [](auto& q) { q[0]._type = 0; }, 0, {"\"Type Tebakan\" is 0"}},
        RiddleFaultCase{
            "TypeNegative", [](auto& q) { q[0]._type = -2147483647 - 1; }, 0, {"is -2147483648"}},
        RiddleFaultCase{"TypeBeyondLetters", [](auto& q) { q[0]._type = 9; }, 0, {"use 1 to 8"}},
        RiddleFaultCase{
            "TypeJustBelowRandom", [](auto& q) { q[0]._type = 9999; }, 0, {"names no letter"}},
        RiddleFaultCase{"ChapterOutsideTable",
                        [](auto& q) {
                          // The table has 2 chapters, so 2 is the first id past its end. The stage
                          // id becomes 1 as well, because a new chapter must start there and the
                          // old id 2 would be a second fault.
                          q[4]._chapterId = 2;
                          q[4]._id = 1;
                        },
                        4,
                        {"chapter id 2 is outside the chapter table (0 to 1)"}},
        RiddleFaultCase{
            "StageGap", [](auto& q) { q.erase(q.begin() + 1); }, 1, {"stage id is 3, expected 2"}},
        RiddleFaultCase{"ChapterStartsAtTwo",
                        [](auto& q) {
                          // Both ids of chapter 1 move up, to 2 and 3. The next id is expected to
                          // be the previous one plus one, so element 4 still follows on and only
                          // element 3 is at fault. Left at 2, element 4 would be reported too.
                          q[3]._id = 2;
                          q[4]._id = 3;
                        },
                        3,
                        {"stage id is 2, expected 1"}},
        RiddleFaultCase{"ChapterOutOfOrder",
                        [](auto& q) { q.push_back(Riddle(0, 4, "JAM")); },
                        5,
                        {"comes after a riddle of chapter 1", "stage id is 4, expected 1"}},
        RiddleFaultCase{"SameAnswerInOneChapter",
                        [](auto& q) { SetAnswer(q, 1, "Batu Akik"); },
                        1,
                        {"is also the answer of stage 1 (element 0)"}},
        // Random mode plays all chapters in one order, so a repeat across chapters is met too.
        RiddleFaultCase{"SameAnswerInAnotherChapter",
                        [](auto& q) { SetAnswer(q, 3, "batu akik"); },
                        3,
                        {"is also the answer of chapter 0 stage 1 (element 0)"}},
        RiddleFaultCase{"SameAnswerInAnotherChapterAnyCase",
                        [](auto& q) { SetAnswer(q, 4, "KOPI SUSU"); },
                        4,
                        {"is also the answer of chapter 0 stage 2 (element 1)"}},
        RiddleFaultCase{
            "BlankQuestion", [](auto& q) { q[2]._question = " \t\n"; }, 2, {"question"}},
        RiddleFaultCase{
            "EmptyExplanation", [](auto& q) { q[2]._keterangan.clear(); }, 2, {"explanation"}},
        RiddleFaultCase{"EmptySender", [](auto& q) { q[2]._pengirim.clear(); }, 2, {"sender"}}),
    [](const testing::TestParamInfo<RiddleFaultCase>& info) {
      // This text becomes part of the test's name, so case names must be unique and free of blanks
      // and punctuation.
      return std::string(info.param.name);
    });

// With a chapter count of 0 there is no valid range to print, so the message says that the table
// is empty. Even chapter id 0 is outside it.
TEST(Playability, RiddlesNeedAChapterTable) {
  const std::vector<PlayabilityFault> faults = CheckPuzzlePlayability({Riddle(0, 1, "KOPI")}, 0);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].message.find("outside the chapter table (which is empty)"),
            std::string::npos);
}

TEST(Playability, NegativeChapterIdIsOutsideTheTable) {
  // Regression guard: a negative id must not pass a range check done in unsigned arithmetic.
  const std::vector<PlayabilityFault> faults = CheckPuzzlePlayability({Riddle(-1, 1, "KOPI")}, 2);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].message.find("chapter id -1 is outside"), std::string::npos)
      << faults[0].message;
}

// Repeats a whole string, which the fill constructor of std::string cannot do for a character of
// two bytes. 400 times "\xC3\xA9" gives 800 bytes but 400 characters, which shows that the limit
// counts characters.
std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Riddles the game cannot show were played: the game and the lint share one rule, and the lint
// names each length it breaks.
TEST(Playability, TextsLongerThanTheScreenShowsAreFaultsOfTheLint) {
  PuzzleTebakanClass riddle = Riddle(0, 1, "BATU");
  riddle._question = std::string(2'000'000, 'x');
  riddle._keterangan = std::string(601, 'k');
  std::vector<std::string> messages;
  for (const PlayabilityFault& fault : CheckPuzzlePlayability({riddle}, 1))
    messages.push_back(fault.message);
  // Compares the whole messages, which pins down that the question comes before the explanation
  // and that a message gives the length of an overlong text, not the text itself.
  EXPECT_EQ(
      messages,
      (std::vector<std::string>{
          "chapter 0 stage 1 (element 0): the question (\"Pertanyaan\") has 2000000 characters; at "
          "most 400 fit on the screen",
          "chapter 0 stage 1 (element 0): the explanation (\"Keterangan\") has 601 characters; at "
          "most 600 fit on the screen"}));
  EXPECT_FALSE(IsPlayableRiddle(riddle, 1));
  // The arguments after the riddle are its element index, used in the message, and the number of
  // chapters. The reason opens with the question, the first of the two faults, and is an empty
  // string for a riddle that can be played.
  const std::string reason = UnplayableReason(riddle, 0, 1);
  EXPECT_EQ(reason.rfind("chapter 0 stage 1 (element 0): the question", 0), 0u) << reason;
  EXPECT_EQ(UnplayableReason(Riddle(0, 1, "BATU"), 0, 1), "");
}

// Only what stops play makes a riddle unplayable; the authors' other rules do not.
TEST(Playability, ARiddleIsUnplayableOnlyForWhatStopsPlay) {
  struct Case {
    const char* name;
    std::function<void(PuzzleTebakanClass&)> spoil;
    bool playable;
  };
  // The answer of 61 characters has 31 letters in words of one letter. That makes 3 rows, which
  // the clean quiz also has, so it is the length in characters that rules it out, not the rows.
  const Case cases[] = {
      {"as written", [](PuzzleTebakanClass&) {}, true},
      {"no explanation", [](PuzzleTebakanClass& r) { r._keterangan = ""; }, true},
      {"no sender", [](PuzzleTebakanClass& r) { r._pengirim = " "; }, true},
      {"stage out of order", [](PuzzleTebakanClass& r) { r._id = 9; }, true},
      {"type naming no letter", [](PuzzleTebakanClass& r) { r._type = 0; }, true},
      {"blank question", [](PuzzleTebakanClass& r) { r._question = "  "; }, false},
      {"answer with a digit", [](PuzzleTebakanClass& r) { r._answer = "BATU 2"; }, false},
      {"answer of blanks", [](PuzzleTebakanClass& r) { r._answer = " "; }, false},
      {"word of 16 letters", [](PuzzleTebakanClass& r) { r._answer = "ABCDEFGHIJKLMNOP"; }, false},
      {"chapter past the table", [](PuzzleTebakanClass& r) { r._chapterId = 2; }, false},
      {"negative chapter", [](PuzzleTebakanClass& r) { r._chapterId = -1; }, false},
      // Texts longer than the screen shows (a downloaded table can hold anything); the limits
      // count characters, not bytes.
      {"question of 400 characters",
       [](PuzzleTebakanClass& r) { r._question = Repeat("\xC3\xA9", 400); }, true},
      {"question of 401 characters",
       [](PuzzleTebakanClass& r) { r._question = std::string(401, 'x'); }, false},
      {"explanation of 600 characters",
       [](PuzzleTebakanClass& r) { r._keterangan = Repeat("\xC3\xA9", 600); }, true},
      {"explanation of 601 characters",
       [](PuzzleTebakanClass& r) { r._keterangan = std::string(601, 'k'); }, false},
      {"answer of 61 characters in 3 rows",
       [](PuzzleTebakanClass& r) { r._answer = Repeat("A ", 30) + "A"; }, false},
      {"answer of 1000 letters", [](PuzzleTebakanClass& r) { r._answer = std::string(1000, 'A'); },
       false},
      {"answer with a letter the keyboard lacks",
       [](PuzzleTebakanClass& r) { r._answer = "NA\xC3\x8FVE"; }, false},
  };
  for (const Case& testCase : cases) {
    // A new riddle for each case keeps one case's damage out of the next. It sits in chapter 1,
    // the last valid one for a count of 2.
    PuzzleTebakanClass riddle = Riddle(1, 1, "BATU AKIK");
    testCase.spoil(riddle);
    EXPECT_EQ(IsPlayableRiddle(riddle, 2), testCase.playable) << testCase.name;
  }
}

struct RowCase {
  const char* answer;
  int32_t rows;
};

class AnswerRows : public testing::TestWithParam<RowCase> {};

// Letters are added up word by word and blanks cost nothing. When the total passes 15 times the
// rows so far, one more row opens, and a single word opens no more than one.
TEST_P(AnswerRows, FollowTheCumulativeLetterBudget) {
  EXPECT_EQ(CountAnswerRows(GetParam().answer), GetParam().rows) << '"' << GetParam().answer << '"';
}

// Trace of the 31-letter word followed by "A": 31 is more than 15, so the word opens row 2 and no
// further row, though 31 is also more than 30. The "A" makes 32, which is more than 30, and opens
// row 3.
INSTANTIATE_TEST_SUITE_P(
    Playability, AnswerRows,
    testing::Values(RowCase{"BATU AKIK", 1}, RowCase{"A BC", 1}, RowCase{"", 1},
                    RowCase{"ABCDEFGHIJKLMNO", 1},                  // exactly the budget
                    RowCase{"ABCDEFGHIJ ABCDEFGH", 2},              // 10 then 18 > 15
                    RowCase{"ABCDEFGHIJKLMNOP", 2},                 // empty first row
                    RowCase{"ABCDEFGHIJ ABCDE A", 2},               // 15 fits, 16 does not
                    RowCase{"AB  CD", 1},                           // the empty word costs nothing
                    RowCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", 2},  // 31 letters open only one row
                    RowCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE A", 3},  // 32 > 30
                    RowCase{"ABCDEFGHIJKLMNO ABCDEFGHIJKLMNO ABCDEFGHIJKLMNO", 3}));

// The bonuses default to values that are not negative, so a caller has to choose only the price,
// which is judged against the chapter before it.
ChapterDataClass ChapterRecord(int32_t id, int32_t cost, int32_t completeBonus = 50) {
  ChapterDataClass chapter(id);
  chapter._chapter = id + 1;
  chapter._cost = cost;
  chapter._completeBonus = completeBonus;
  chapter._totalBonus = 100;
  return chapter;
}

// Covers the edges that are still allowed: two chapters at the same price, since a price only must
// not fall, and a completion bonus of 0.
TEST(Playability, CleanChapterTableHasNoFault) {
  for (const PlayabilityFault& fault :
       CheckChapterTable({ChapterRecord(0, 0), ChapterRecord(1, 100), ChapterRecord(2, 100, 0)})) {
    ADD_FAILURE() << fault.message;
  }
}

// Holds a single expected message part, as each case here leads to exactly one fault.
struct ChapterFaultCase {
  const char* name;
  std::function<void(std::vector<ChapterDataClass>&)> spoil;
  std::size_t index;
  std::string problem;
};

class ChapterTableFinds : public testing::TestWithParam<ChapterFaultCase> {};

TEST_P(ChapterTableFinds, TheFaultOfTheSpoiltChapter) {
  std::vector<ChapterDataClass> chapters{ChapterRecord(0, 0), ChapterRecord(1, 100),
                                         ChapterRecord(2, 200)};
  GetParam().spoil(chapters);
  const std::vector<PlayabilityFault> faults = CheckChapterTable(chapters);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].index, GetParam().index);
  // A fault carries the record's own ID in id and its position in the table in chapterId. The two
  // differ in DuplicateId, where element 2 has ID 0.
  EXPECT_EQ(faults[0].id, chapters[GetParam().index]._id);
  EXPECT_EQ(faults[0].chapterId, static_cast<int32_t>(GetParam().index));
  EXPECT_EQ(faults[0].message.rfind("chapter ID " + std::to_string(chapters[GetParam().index]._id) +
                                        " (element " + std::to_string(GetParam().index) + "): ",
                                    0),
            0u)
      << faults[0].message;
  EXPECT_NE(faults[0].message.find(GetParam().problem), std::string::npos) << faults[0].message;
}

// The values are chosen to break one rule at a time. A first price of 10 is not free but stays
// below the next price of 100, and 99 is just below the 100 before it.
INSTANTIATE_TEST_SUITE_P(
    Playability, ChapterTableFinds,
    testing::Values(
        ChapterFaultCase{"DuplicateId", [](auto& c) { c[2]._id = 0; }, 2, "also used by element 0"},
        ChapterFaultCase{"FirstNotFree", [](auto& c) { c[0]._cost = 10; }, 0, "must be free"},
        ChapterFaultCase{"FallingPrice", [](auto& c) { c[2]._cost = 99; }, 2,
                         "lower than the chapter before it"},
        ChapterFaultCase{"NegativeCompletionBonus", [](auto& c) { c[1]._completeBonus = -1; }, 1,
                         "completion bonus"},
        ChapterFaultCase{"NegativeTotalBonus", [](auto& c) { c[1]._totalBonus = -1; }, 1,
                         "TotalBonus"}),
    [](const testing::TestParamInfo<ChapterFaultCase>& info) {
      return std::string(info.param.name);
    });

// Chapter 1 costs -5 after 0, so it is negative and also cheaper than its predecessor, reported in
// that order. Chapter 2 costs the same as chapter 1, so its price does not fall and only the
// negative amount is named.
TEST(Playability, NegativePriceIsNamedOnEveryChapter) {
  std::vector<ChapterDataClass> chapters{ChapterRecord(0, 0), ChapterRecord(1, -5),
                                         ChapterRecord(2, -5)};
  const std::vector<PlayabilityFault> faults = CheckChapterTable(chapters);
  // Chapter 1 is both negative and cheaper than chapter 0; chapter 2 only negative.
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_NE(faults[0].message.find("negative (-5 coins)"), std::string::npos) << faults[0].message;
  EXPECT_NE(faults[1].message.find("lower than the chapter before it"), std::string::npos)
      << faults[1].message;
  EXPECT_EQ(faults[2].index, 2u);
  EXPECT_NE(faults[2].message.find("negative (-5 coins)"), std::string::npos) << faults[2].message;
}

}  // namespace
