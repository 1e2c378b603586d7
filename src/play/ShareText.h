#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the game shares, and the links that lead back to a riddle, as pure text functions.
// None of them ever puts an answer's hidden letters into the text.

// The answer's boxes as text: one "_" per letter, a blank between letters and three between
// words; the letter at `givenLetter` (its place among the letters, blanks not counted) is
// shown. "BATU AKIK" with letter 1 given: "_ A _ _   _ _ _ _". A place outside the answer
// shows no letter.
std::string BoxPattern(std::string_view answer, int32_t givenLetter);

// The address of a stage riddle (LEVEL and stage as the player reads them: "?tebakan=3-17")
// and of a daily riddle ("?harian=123"), on the page at `pageUrl`.
std::string StageLink(std::string_view pageUrl, int32_t level, int32_t stage);
std::string DailyLink(std::string_view pageUrl, int32_t number);

// "Tanya teman": the question, its boxes and the link.
std::string AskFriendText(std::string_view question, std::string_view pattern,
                          std::string_view link);

// "Bagikan" after a solve. `hinted`: a letter was bought. The daily result names its number and
// the streak; another riddle its LEVEL and stage.
std::string DailyResultText(int32_t number, bool hinted, int32_t streak, std::string_view link);
std::string StageResultText(int32_t level, int32_t stage, bool hinted, std::string_view link);

// The riddle a link (or the page's query, or the desktop's argument) asks for.
struct RiddleLink {
  enum class Kind {
    None,   // no riddle asked for: the usual start
    Stage,  // ?tebakan=LEVEL-STAGE
    Daily,  // ?harian=NUMBER
    Bad,    // asked for, but not readable: `problem` says why
  };
  Kind kind{Kind::None};
  int32_t level{0};
  int32_t stage{0};
  int32_t number{0};
  std::string problem;
};
// Reads "tebakan" and "harian" from the query part (after "?", before "#") of `link`; a text
// without "?" is read as a query itself. Other parameters are ignored. Both at once, a repeat,
// or a value that is not a positive number (LEVEL-STAGE for tebakan) is Bad.
RiddleLink ParseRiddleLink(std::string_view link);
