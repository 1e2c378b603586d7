/*
 * Checks how an answer is entered letter by letter and what the puzzle screen does once the entry
 * is full. A table of key sequences drives one parameterised test, which presses on-screen keys
 * and then compares the cursor, the text, the slots, the sounds and the animations. The single
 * tests after it cover what a key sequence can't express: keys after a solve, physical keys, the
 * success presentation, clearing and the state report. StartWith comes first in each test, because
 * the puzzle screen is read only after a riddle is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KeyRouter.h"
#include "play/PuzzleScreenFixture.h"

namespace {
// Keys are letters; '<' is the delete key.
struct EntryCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* answer;
  int type;  // the letter given away at load, 1-based
  const char* keys;
  // The slot the next letter would go to, 0-based; it equals the answer's length once the entry is
  // full.
  int cursor;
  // The letters before the cursor, a given one included. It can be shorter than the row: after
  // "AC<<" it is empty while the row still holds the given B.
  const char* entered;
  std::vector<std::string> row;
  bool solved;
  // Counted over the whole key sequence: "ABX<Y" fills the slots twice, so it expects 2.
  int wrongJudgements;
};

// Only the state after the last key is compared, so a step in between needs a case of its own, as
// "AC<" and "AC<<" have.
const EntryCase kEntryCases[] = {
    {"RevealedFirstLetterIsEnteredByTheFirstKeyPress",
     "BAKSO",
     1,
     "A",
     2,
     "BA",
     {"B", "A", "", "", ""},
     false,
     0},
    {"CursorStepsOverARevealedLetterInTheMiddle",
     "ABCD",
     3,
     "AB",
     3,
     "ABC",
     {"A", "B", "C", ""},
     false,
     0},
    {"TypingTheLastLetterSolvesIt", "ABCD", 3, "ABD", 4, "ABCD", {"A", "B", "C", "D"}, true, 0},
    {"FullWrongEntryIsJudgedWrongOnce",
     "ABCD",
     3,
     "ABX",
     4,
     "ABCX",
     {"A", "B", "C", "X"},
     false,
     1},
    {"KeysAfterAFullEntryAreIgnored", "ABCD", 3, "ABXQ", 4, "ABCX", {"A", "B", "C", "X"}, false, 1},
    {"WrongIsJudgedOnlyWhenTheCursorReachesTheEnd",
     "ABCD",
     4,
     "ABX",
     4,
     "ABXD",
     {"A", "B", "X", "D"},
     false,
     1},
    {"EachWrongFullEntryIsJudgedAgain",
     "ABCD",
     3,
     "ABX<Y",
     4,
     "ABCY",
     {"A", "B", "C", "Y"},
     false,
     2},
    // The reveal already stored C, so B completes the slots before the cursor passes C.
    {"AnswerWithRevealedLastLetterIsSolvedOnThePreviousKey",
     "ABC",
     3,
     "AB",
     3,
     "ABC",
     {"A", "B", "C"},
     true,
     0},
    {"DeleteAfterAWrongLetterLetsItBeCorrected",
     "ABCD",
     3,
     "ABX<D",
     4,
     "ABCD",
     {"A", "B", "C", "D"},
     true,
     1},
    {"DeleteRemovesTheLetterBeforeTheCursor",
     "ABCD",
     2,
     "AC<",
     2,
     "AB",
     {"A", "B", "", ""},
     false,
     0},
    // Delete in front of a revealed letter keeps it and removes the typed letter before it.
    {"DeleteInFrontOfARevealedLetterWalksBackOverIt",
     "ABCD",
     2,
     "AC<<",
     0,
     "",
     {"", "B", "", ""},
     false,
     0},
    {"DeleteWithNothingEnteredDoesNothing", "BAKSO", 1, "<", 0, "", {"", "", "", "", ""}, false, 0},
    {"TypedLettersAfterDeletingEverythingStartAgain",
     "ABCD",
     2,
     "AC<<AC",
     3,
     "ABC",
     {"A", "B", "C", ""},
     false,
     0},
};

class AnswerEntryTest : public PuzzleScreenFixture,
                        public ::testing::WithParamInterface<EntryCase> {};

TEST_P(AnswerEntryTest, WalksTheCursorAndJudges) {
  const EntryCase& scenario = GetParam();
  StartWith({Riddle(0, 1, scenario.answer, scenario.type)});
  for (const char* key = scenario.keys; *key != '\0'; ++key) {
    if (*key == '<') {
      Press("key/delete");
    } else {
      // The std::string makes + append the character; a bare literal plus a char would move the
      // pointer instead.
      Press(std::string("key/") + *key);
    }
  }
  EXPECT_EQ(Screen()._cursor, scenario.cursor);
  EXPECT_EQ(Screen()._tAnswer->Text(), scenario.entered);
  EXPECT_EQ(AnswerRow(), scenario.row);
  // A full wrong entry stays open, which is what lets delete correct it.
  EXPECT_EQ(Screen()._entryClosed, scenario.solved);
  EXPECT_EQ(Screen()._benar, scenario.solved);
  EXPECT_EQ(Played("sfxCorrect"), scenario.solved ? 1 : 0);
  EXPECT_EQ(Screen()._dorimbaAnim->PlayCount("DorimbaSalah"), scenario.wrongJudgements);
  EXPECT_EQ(Played("sfxWrong"), scenario.wrongJudgements);
  EXPECT_EQ(Screen()._animWrong->PlayCount("WrongAnswer"), scenario.wrongJudgements);
  EXPECT_EQ(Visible("_keteranganBox"), scenario.solved);
  // Each press clicks, including ignored letters and a delete that removes nothing.
  EXPECT_EQ(Played("sfxKeyDown"), static_cast<int>(std::string(scenario.keys).size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswerEntryTest, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

class AnswerJudgementTest : public PuzzleScreenFixture {};

TEST_F(AnswerJudgementTest, KeysAfterTheAnswerIsSolvedAreIgnoredButStillClick) {
  StartWith({Riddle(0, 1, "ABC", 1)});
  // A is given, so these two letters fill all three slots.
  Type("BC");
  ASSERT_TRUE(Screen()._entryClosed);
  // The on-screen keyboard gives way to the explanation; the key operations (a physical
  // keyboard's path in other builds) still ignore the keys.
  EXPECT_FALSE(Visible("key/Q"));
  Screen().KeyDown("Q");
  Screen().KeyDownDelete();
  EXPECT_EQ(Screen()._tAnswer->Text(), "ABC");
  // Two typed letters plus the two ignored keys.
  EXPECT_EQ(Played("sfxKeyDown"), 4);
  EXPECT_EQ(Played("sfxCorrect"), 1);
}

// Physical keys pressed nothing once the key map moved out of the backends if the puzzle
// screen's builder did not bind it: letters, Backspace and Return play through its buttons, and
// a popup over the keyboard takes them away.
TEST_F(AnswerJudgementTest, PhysicalKeysPlayThroughTheButtonsThePuzzleScreenBound) {
  // The second riddle gives Return somewhere to go after the first is solved.
  StartWith({Riddle(0, 1, "ABC", 1), Riddle(0, 2, "ABC", 1)});
  const int32_t first = Screen()._lpz;
  platform::KeyRouter& keys = engine->Keys();
  EXPECT_FALSE(keys.KeyDown(platform::Key::Return));  // no continue button yet
  EXPECT_TRUE(keys.KeyDown(platform::Key::B));
  EXPECT_TRUE(keys.KeyDown(platform::Key::Backspace));
  // Backspace took only B; the given A, entered along with it, stays.
  EXPECT_EQ(Screen()._tAnswer->Text(), "A");
  Press("button/ShowDialogUseCoinForHint");  // a popup covers the keyboard
  EXPECT_FALSE(keys.KeyDown(platform::Key::B));
  EXPECT_EQ(Screen()._tAnswer->Text(), "A");
  Press("useCoin/HideDialogUseCoinForHint");
  EXPECT_TRUE(keys.KeyDown(platform::Key::B));
  EXPECT_TRUE(keys.KeyDown(platform::Key::C));
  ASSERT_TRUE(Screen()._entryClosed);
  EXPECT_TRUE(keys.KeyDown(platform::Key::Return));
  EXPECT_NE(Screen()._lpz, first);
  EXPECT_FALSE(Screen()._entryClosed);
}

TEST_F(AnswerJudgementTest, CorrectAnswerPlaysTheSuccessPresentationAndShowsTheExplanation) {
  StartWith({Riddle(0, 1, "BATU AKIK", 1)});
  EXPECT_EQ(Text("_tKeterangan"), "Karena BATU AKIK.");
  EXPECT_FALSE(Visible("_keteranganBox"));
  // B is given and the space has no slot, so seven letters complete the eight slots.
  Type("ATUAKIK");
  EXPECT_TRUE(Screen()._entryClosed);
  EXPECT_EQ(Screen()._dorimbaAnim->CurrentState(), "DorimbaBenar");
  EXPECT_TRUE(Visible("_keteranganBox"));
  EXPECT_TRUE(Visible("button/ButtonLanjutaja"));
  const auto& history = test_support::PlayedSounds();
  const auto correct = std::find(history.begin(), history.end(), "sfxCorrect");
  ASSERT_NE(correct, history.end());
  // Guards the dereference below in case the correct sound was the last one played.
  ASSERT_NE(correct + 1, history.end());
  EXPECT_EQ(*(correct + 1), "sfxApplause");
}

TEST_F(AnswerJudgementTest, ClearTextEmptiesTheEntryAndReentersRevealedLettersAsTheCursorPasses) {
  StartWith({Riddle(0, 1, "ABCD", 2)});
  Type("A");
  Screen().ClearText();
  EXPECT_EQ(Screen()._cursor, 0);
  EXPECT_EQ(Screen()._tAnswer->Text(), "");
  // Unlike delete, clearing empties the given letter's slot too.
  EXPECT_EQ(AnswerRow(), (std::vector<std::string>{"", "", "", ""}));
  // The mark for B survives the clearing, so typing A, C and D is enough to fill the row again.
  EXPECT_EQ(Screen()._indexKeys, (std::vector<int32_t>{0, 1, 0, 0}));
  Type("ACD");
  EXPECT_TRUE(Screen()._entryClosed);
}

TEST_F(AnswerJudgementTest, TheStateReportShowsTheEntry) {
  StartWith({Riddle(0, 1, "AB CD", 1, "Budi")});
  Type("X");
  // A copy, so the checks below read one snapshot taken after X.
  const auto puzzle = State()["puzzle"];
  EXPECT_EQ(puzzle["answer"], "ABCD");
  EXPECT_EQ(puzzle["question"], "Tebak AB CD?");
  EXPECT_EQ(puzzle["sender"], "Budi");
  // X is wrong but stays unjudged, as two slots are still empty.
  EXPECT_EQ(puzzle["entered"], "AX");
  EXPECT_EQ(puzzle["cursor"], 2);
  EXPECT_EQ(puzzle["slots"], nlohmann::json::parse(R"(["A","X","",""])"));
  EXPECT_EQ(puzzle["revealed"], nlohmann::json::parse("[1,0,0,0]"));
  EXPECT_EQ(puzzle["index"], 0);
  EXPECT_EQ(puzzle["isCorrect"], false);
  EXPECT_EQ(puzzle["benar"], false);
  EXPECT_EQ(State()["popups"], nlohmann::json::array());
}
}  // namespace
