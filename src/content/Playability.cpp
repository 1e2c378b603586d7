/*
 * Judges whether riddles and chapters already read into records can be played, and words each
 * problem for the authors of the tables. Private helpers return bare problem texts for one riddle;
 * the table checks put the record's name in front and collect them as faults, while the game's
 * yes-or-no test and its one-line reason are drawn from the same helpers. That sharing keeps the
 * authors' check and the game in step. Repeats and stage order are tracked in locals during a
 * table walk, so no state outlives a call.
 */
#include "content/Playability.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

// Rows hold letters against a budget that starts here and rises by as much per new row.
constexpr int64_t kRowLetterBudget = 15;

// Plain ASCII ranges, because std::isalpha depends on the locale and is undefined for negative
// char values, which bytes of UTF-8 text can be.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An empty text counts as blank, since all_of is true for an empty range. Only these four ASCII
// characters count, so a no-break space makes a text non-blank.
bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Bytes outside a to z pass through unchanged, so accented letters keep their case and the length
// stays the same.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The character at `position` as an author would recognise it in the message.
std::string ShowCharacter(std::string_view text, std::size_t position) {
  // `position` must lie inside the text. The byte is read as unsigned because a signed char from
  // 0x80 up would be negative and pass for a control character below.
  const unsigned char lead = static_cast<unsigned char>(text[position]);
  if (lead == '\t') return "a tab";
  if (lead < 0x20 || lead == 0x7F) return "a control character (code " + std::to_string(lead) + ")";
  // After a lead byte the end moves over the continuation bytes (10xxxxxx), so a character is
  // shown whole: for C3 A9 it goes from position + 1 to position + 2.
  std::size_t end = position + 1;
  if (lead >= 0x80) {
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) ++end;
  }
  return "'" + std::string(text.substr(position, end - position)) + "'";
}

// Counts the bytes that are not UTF-8 continuation bytes, which gives one per code point: C3 A9 21
// is three bytes but 2 characters. A letter followed by a separate combining accent counts as 2.
std::size_t CountCharacters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  }));
}

// Texts longer than the screen shows: the same rule for the game and the lint.
std::vector<std::string> LengthProblems(const PuzzleTebakanClass& puzzle) {
  std::vector<std::string> problems;
  const auto check = [&problems](std::string_view text, int32_t limit, const char* what) {
    const std::size_t characters = CountCharacters(text);
    // A text exactly at its limit passes: an answer of 60 characters is accepted, one of 61 is
    // reported.
    if (characters > static_cast<std::size_t>(limit)) {
      problems.push_back(std::string(what) + " has " + std::to_string(characters) +
                         " characters; at most " + std::to_string(limit) + " fit on the screen");
    }
  };
  check(puzzle._answer, kMaxAnswerCharacters, "the answer");
  check(puzzle._question, kMaxQuestionCharacters, "the question (\"Pertanyaan\")");
  check(puzzle._keterangan, kMaxExplanationCharacters, "the explanation (\"Keterangan\")");
  return problems;
}

// Gives one text per broken rule, and an empty list means the answer passes. The order of the
// checks matters to UnplayableReason, which shows just the first problem it collects.
std::vector<std::string> AnswerProblems(std::string_view answer) {
  std::vector<std::string> problems;
  // Returns early because front() and back() below are undefined on an empty text, and the other
  // rules would add nothing.
  if (answer.empty()) {
    problems.emplace_back("the answer is empty");
    return problems;
  }
  if (std::none_of(answer.begin(), answer.end(), IsLetter)) {
    problems.emplace_back("the answer has no letter");
  }
  for (std::size_t position = 0; position < answer.size(); ++position) {
    if (!IsLetter(answer[position]) && answer[position] != ' ') {
      problems.push_back("the answer holds " + ShowCharacter(answer, position) +
                         ", which the letter keyboard cannot type (only A-Z, and single blanks "
                         "between words)");
      // One report is enough for an answer in another script. Stopping here also means that in
      // valid UTF-8 the position shown is a lead byte, not the middle of a character.
      break;
    }
  }
  if (answer.front() == ' ') problems.emplace_back("the answer starts with a blank");
  // The size test keeps an answer of one single blank from being reported both as starting and as
  // ending with a blank.
  if (answer.size() > 1 && answer.back() == ' ')
    problems.emplace_back("the answer ends with a blank");
  if (answer.find("  ") != std::string_view::npos) {
    problems.emplace_back("the answer has two blanks in a row");
  }
  std::size_t wordStart = 0;
  // For "ab cd" wordStart runs 0, 3, 6 and the loop ends because 6 is past the size of 5. When no
  // blank is left, find gives npos, the largest size_t, and min turns it into the end of the text.
  while (wordStart <= answer.size()) {
    const std::size_t wordEnd = std::min(answer.find(' ', wordStart), answer.size());
    const std::string_view word = answer.substr(wordStart, wordEnd - wordStart);
    if (word.size() > static_cast<std::size_t>(kMaxAnswerWordLetters)) {
      problems.push_back("the word \"" + std::string(word) + "\" has " +
                         std::to_string(word.size()) + " letters; a word may have at most " +
                         std::to_string(kMaxAnswerWordLetters));
    }
    wordStart = wordEnd + 1;
  }
  const int32_t rows = CountAnswerRows(answer);
  if (rows > kMaxAnswerRows) {
    problems.push_back("the answer needs " + std::to_string(rows) +
                       " rows of letter boxes; at most " + std::to_string(kMaxAnswerRows) +
                       " fit on the screen");
  }
  return problems;
}

// Chapter and stage come from the record and may themselves be wrong or repeated, so the element
// number, counted from 0, is what singles the record out.
std::string RiddleName(const PuzzleTebakanClass& puzzle, std::size_t index) {
  return "chapter " + std::to_string(puzzle._chapterId) + " stage " + std::to_string(puzzle._id) +
         " (element " + std::to_string(index) + "): ";
}

std::string ChapterName(const ChapterDataClass& chapter, std::size_t index) {
  return "chapter ID " + std::to_string(chapter._id) + " (element " + std::to_string(index) + "): ";
}

}  // namespace

int32_t CountAnswerRows(std::string_view answer) {
  int64_t rows = 1;
  int64_t limit = kRowLetterBudget;
  int64_t letters = 0;
  std::size_t wordStart = 0;
  // Every single blank ends a word, so n blanks give n + 1 words, empty ones included.
  while (true) {
    // An empty answer is one empty word here and so gives 1 row.
    const std::size_t blank = answer.find(' ', wordStart);
    const std::size_t wordEnd = blank == std::string_view::npos ? answer.size() : blank;
    const auto length = static_cast<int64_t>(wordEnd - wordStart);
    // `letters` is a running total that is not reset for a new row, so room left in one row
    // carries over to the next. Words of 10, 10 and 10 letters give totals of 10, 20 and 30: the
    // second passes 15 and opens row 2, the third just meets the new limit of 30 and stays there.
    // A word adds at most one row, however long it is.
    if (letters + length > limit) {
      ++rows;
      limit += kRowLetterBudget;
    }
    letters += length;
    if (blank == std::string_view::npos) break;
    wordStart = blank + 1;
  }
  // The count is kept in 64 bits and capped here, so even a huge text cannot overflow the narrower
  // result.
  return static_cast<int32_t>(std::min<int64_t>(rows, std::numeric_limits<int32_t>::max()));
}

std::vector<PlayabilityFault> CheckPuzzlePlayability(const std::vector<PuzzleTebakanClass>& puzzles,
                                                     std::size_t chapterCount) {
  std::vector<PlayabilityFault> faults;
  // Upper-cased answer -> element that used it first, over the whole table: random mode plays
  // every chapter in one shuffled order, so a repeat in another chapter meets the player too.
  std::unordered_map<std::string, std::size_t> answers;
  // 64 bits wide, because the step to the next stage adds 1 to an id that may be the largest
  // int32_t.
  int64_t expectedStage = 1;

  for (std::size_t index = 0; index < puzzles.size(); ++index) {
    const PuzzleTebakanClass& puzzle = puzzles[index];
    const std::string name = RiddleName(puzzle, index);
    const auto report = [&](const std::string& problem) {
      faults.push_back(PlayabilityFault{index, puzzle._chapterId, puzzle._id, name + problem});
    };

    for (const std::string& problem : AnswerProblems(puzzle._answer)) report(problem);
    for (const std::string& problem : LengthProblems(puzzle)) report(problem);

    // The game gives away the letter at this 1-based position of the answer without blanks.
    const auto letterCount = static_cast<int64_t>(std::count_if(
        puzzle._answer.begin(), puzzle._answer.end(), [](char c) { return c != ' '; }));
    // For "AB CD" the letter count is 4, so types 1 to 4 name a letter, 0, negative values and 5
    // to 9999 are faults, and 10000 upwards passes as random.
    const bool namesLetter = puzzle._type >= 1 && puzzle._type <= letterCount;
    if (!namesLetter && puzzle._type < kRandomLetterType) {
      std::string problem =
          "\"Type Tebakan\" is " + std::to_string(puzzle._type) + ", which names no letter";
      // Without letters the advice would read "use 1 to 0", so it is left out; AnswerProblems has
      // already reported such an answer.
      if (letterCount > 0) {
        problem += ": use 1 to " + std::to_string(letterCount) + " for a fixed letter, or " +
                   std::to_string(kRandomLetterType) + " or more for a random one";
      }
      report(problem);
    }

    // Chapter ids are positions in the chapter table: with 5 chapters, 0 to 4 pass. An empty table
    // gets its own wording because chapterCount - 1 would wrap round to the largest size_t.
    if (puzzle._chapterId < 0 || static_cast<uint64_t>(puzzle._chapterId) >= chapterCount) {
      report("the chapter id " + std::to_string(puzzle._chapterId) +
             " is outside the chapter table (" +
             (chapterCount == 0 ? std::string("which is empty")
                                : "0 to " + std::to_string(chapterCount - 1)) +
             ")");
    }

    // Any change of chapter restarts the numbering, even a step back to an earlier one, so a
    // misplaced riddle can get a stage fault on top of the sorting fault. The index test comes
    // first because element 0 has no predecessor to read.
    const bool newChapter = index == 0 || puzzle._chapterId != puzzles[index - 1]._chapterId;
    if (index > 0 && puzzle._chapterId < puzzles[index - 1]._chapterId) {
      report("comes after a riddle of chapter " + std::to_string(puzzles[index - 1]._chapterId) +
             "; riddles must be sorted by chapter");
    }
    if (newChapter) expectedStage = 1;
    // Ids 1, 2, 4, 5 give a single fault, at 4 where 3 was expected; after it 5 is expected and
    // found.
    if (puzzle._id != expectedStage) {
      report("the stage id is " + std::to_string(puzzle._id) + ", expected " +
             std::to_string(expectedStage) + " (each chapter's stages run 1, 2, 3, ...)");
    }
    // Continue from the id found, so that one gap gives one fault rather than one per stage.
    expectedStage = static_cast<int64_t>(puzzle._id) + 1;

    // Empty answers are already reported above and would otherwise count as repeats of one
    // another.
    if (!puzzle._answer.empty()) {
      // emplace leaves an existing entry alone, so repeats are reported against the earliest
      // riddle: "Kuda" at element 3 is the one named for "KUDA" at both 10 and 20.
      const auto [first, inserted] = answers.emplace(UpperCase(puzzle._answer), index);
      if (!inserted) {
        const PuzzleTebakanClass& earlier = puzzles[first->second];
        report("the answer \"" + puzzle._answer + "\" is also the answer of " +
               (earlier._chapterId == puzzle._chapterId
                    ? std::string("stage ")
                    : "chapter " + std::to_string(earlier._chapterId) + " stage ") +
               std::to_string(earlier._id) + " (element " + std::to_string(first->second) + ")");
      }
    }

    if (IsBlankText(puzzle._question)) report("the question (\"Pertanyaan\") is empty");
    if (IsBlankText(puzzle._keterangan)) report("the explanation (\"Keterangan\") is empty");
    if (IsBlankText(puzzle._pengirim)) {
      report("the sender (\"Pengirim\") is empty; write ADMIN for the makers' own riddles");
    }
  }
  return faults;
}

// Has to accept exactly the riddles for which UnplayableReason returns an empty text, so a rule
// added to one belongs in the other, and in CheckPuzzlePlayability as well.
bool IsPlayableRiddle(const PuzzleTebakanClass& puzzle, std::size_t chapterCount) {
  return !IsBlankText(puzzle._question) && AnswerProblems(puzzle._answer).empty() &&
         LengthProblems(puzzle).empty() && puzzle._chapterId >= 0 &&
         static_cast<uint64_t>(puzzle._chapterId) < chapterCount;
}

std::string UnplayableReason(const PuzzleTebakanClass& puzzle, std::size_t index,
                             std::size_t chapterCount) {
  std::vector<std::string> problems = AnswerProblems(puzzle._answer);
  for (std::string& problem : LengthProblems(puzzle)) problems.push_back(std::move(problem));
  if (IsBlankText(puzzle._question))
    problems.emplace_back("the question (\"Pertanyaan\") is empty");
  if (puzzle._chapterId < 0 || static_cast<uint64_t>(puzzle._chapterId) >= chapterCount) {
    problems.push_back("the chapter id " + std::to_string(puzzle._chapterId) +
                       " is outside the chapter table");
  }
  if (problems.empty()) return {};
  // Just the first problem is kept: those of the answer come before lengths, question and chapter.
  std::string reason = RiddleName(puzzle, index) + problems.front();
  // A riddle of megabytes must not put megabytes into the log.
  constexpr std::size_t kLongestReason = 200;
  if (reason.size() > kLongestReason) {
    // Byte 200 is the first one dropped. If it continues a character, the cut moves back to that
    // character's lead byte and drops it whole: a lead byte at 199 gives a cut at 199.
    std::size_t cut = kLongestReason;
    while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0u) == 0x80u) --cut;
    reason = reason.substr(0, cut) + "...";
  }
  return reason;
}

std::vector<PlayabilityFault> CheckChapterTable(const std::vector<ChapterDataClass>& chapters) {
  std::vector<PlayabilityFault> faults;
  std::unordered_map<int32_t, std::size_t> firstWithId;
  for (std::size_t index = 0; index < chapters.size(); ++index) {
    const ChapterDataClass& chapter = chapters[index];
    const std::string name = ChapterName(chapter, index);
    const auto report = [&](const std::string& problem) {
      faults.push_back(
          PlayabilityFault{index, static_cast<int32_t>(index), chapter._id, name + problem});
    };

    // The map keeps the first element with an ID, so three chapters sharing one give two faults,
    // both naming that first element.
    const auto [first, inserted] = firstWithId.emplace(chapter._id, index);
    if (!inserted) report("the ID is also used by element " + std::to_string(first->second));

    // A negative price on the first chapter is reported here and again by the next test.
    if (index == 0 && chapter._cost != 0) {
      report("the first chapter costs " + std::to_string(chapter._cost) +
             " coins; it must be free (0) so that a new player can start");
    }
    if (chapter._cost < 0)
      report("the price is negative (" + std::to_string(chapter._cost) + " coins)");
    // Equal prices pass. Each price is compared with its direct predecessor, not with the highest
    // so far: 0, 50, 30, 40 gives one fault, at 30.
    if (index > 0 && chapter._cost < chapters[index - 1]._cost) {
      report("the price (" + std::to_string(chapter._cost) +
             " coins) is lower than the chapter before it (" +
             std::to_string(chapters[index - 1]._cost) + " coins)");
    }
    if (chapter._completeBonus < 0) {
      report("the completion bonus (\"completeBonus\") is negative (" +
             std::to_string(chapter._completeBonus) + ")");
    }
    if (chapter._totalBonus < 0) {
      report("\"TotalBonus\" is negative (" + std::to_string(chapter._totalBonus) + ")");
    }
  }
  return faults;
}
