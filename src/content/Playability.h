#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/ChapterDataClass.h"
#include "content/PuzzleTebakanClass.h"

// Checks that a table the reader accepted can also be played: answers that the letter
// keyboard can type and the letter boxes can show, stage numbering the stage menu can
// follow, prices the chapter menu can sell. The loader itself checks none of this.

// One problem of one record. `message` is plain English for the authors and names the
// record the way they see it in the table, e.g.
//   chapter 2 stage 7 (element 53): the answer has two blanks in a row
struct PlayabilityFault {
  std::size_t index;  // position of the record in its table, from 0
  int32_t chapterId;  // a riddle's "ChapterId"; for a chapter, its position in the chapter table
  int32_t id;         // a riddle's "Id" (its stage) or a chapter's "ID"
  std::string message;
};

// Longest word the rows of letter boxes are built for.
constexpr int32_t kMaxAnswerWordLetters = 15;
// Rows of letter boxes that fit on the puzzle screen.
constexpr int32_t kMaxAnswerRows = 3;
// Longest texts the puzzle screen shows, in characters: an answer (letters and blanks; the rows
// above allow 45 letters), a question and an explanation. Ordinary riddles stay far below
// (about 200 and 250); a table can hold anything, and megabytes would freeze the screen.
constexpr int32_t kMaxAnswerCharacters = 60;
constexpr int32_t kMaxQuestionCharacters = 400;
constexpr int32_t kMaxExplanationCharacters = 600;
// "Type Tebakan" from this value on gives away a random letter instead of a fixed one.
constexpr int32_t kRandomLetterType = 10000;

// Faults of the quiz table, in table order (several per riddle are possible). A clean table
// gives none. Checked per riddle: the answer holds only the letters A-Z (either case) with
// single blanks between words, at least one letter, words of at most 15 letters, at most
// 3 rows of boxes and 60 characters; question and explanation within their lengths above;
// "Type Tebakan" is 1 to the letter count or at least 10000; the chapter is
// one of the `chapterCount` chapters; riddles are sorted by chapter and each chapter's stages
// run 1, 2, 3, ...; no answer repeats anywhere in the table (ignoring case); question, explanation
// and sender are not blank.
std::vector<PlayabilityFault> CheckPuzzlePlayability(const std::vector<PuzzleTebakanClass>& puzzles,
                                                     std::size_t chapterCount);

// Whether the game can play this riddle at all: a question to read, an answer the keyboard
// can type and the letter boxes can show, texts within the lengths the screen shows, and a
// chapter of the table. The lint reports each of these as a fault too. The authors' other rules
// above (stage order, repeated answers, an explanation and a sender) do not stop play, nor does
// a "Type Tebakan" that names no letter (the game then gives a random one away).
bool IsPlayableRiddle(const PuzzleTebakanClass& puzzle, std::size_t chapterCount);
// Why the game cannot play it, named as the lint names it ("chapter 2 stage 7 (element 53): ...");
// empty for a playable riddle.
std::string UnplayableReason(const PuzzleTebakanClass& puzzle, std::size_t index,
                             std::size_t chapterCount);

// Faults of the chapter table: ids unique, the first chapter free, prices never negative and
// never falling from one chapter to the next, bonuses never negative.
std::vector<PlayabilityFault> CheckChapterTable(const std::vector<ChapterDataClass>& chapters);

// Rows the letter-box layout gives `answer`: words (split at every single blank, empty words
// kept) fill rows against a letter budget of 15 that rises by 15 with each new row, counted
// over the whole answer. An empty first row, from a first word longer than 15, counts too.
int32_t CountAnswerRows(std::string_view answer);
