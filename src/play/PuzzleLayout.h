#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The row layout of an answer's letter boxes, as pure arithmetic: which letter stands where
// inside the row containers, and how much the containers are scaled. The puzzle screen places
// one answer box and one hint box at each position.

// Distance between two box positions in a row, and between two rows.
constexpr float kBoxStep = 80.0f;
constexpr float kRowStep = 100.8f;
// Letters a row holds before the next row opens; the budget rises by this much per row.
constexpr int32_t kRowLetterBudget = 15;
// The on-screen keyboard's rows at 9 : 16: the distance between two rows (a key's touch area
// is that tall) and a key face's height.
constexpr float kKeyRowStep = 95.0f;
constexpr float kKeyFaceHeight = 86.0f;
// Size of one letter box inside its row container.
constexpr float kLetterBoxWidth = 72.0f;
constexpr float kLetterBoxHeight = 88.0f;

struct BoxPosition {
  float x{0.0f};
  float y{0.0f};
};

struct AnswerLayout {
  // One entry per letter of the answer (spaces excluded), in letter order.
  std::vector<BoxPosition> boxes;
  // The row strings: the words of each row, each followed by one space ("" for an empty row).
  std::vector<std::string> rows;
  // The answer with every space removed.
  std::string letters;
  // Uniform scale of both row containers.
  float scale{1.0f};
};

// The words of `answer`, split at every single space; empty words are kept (two spaces in a
// row, a leading or a trailing space each give one).
std::vector<std::string_view> SplitWords(std::string_view answer);

// Groups the words into row strings by a cumulative letter budget counted over the whole
// answer: a word that would take the count past the budget opens a new row (which may be the
// second row already when the first word alone is too long, leaving row 0 empty).
std::vector<std::string> BuildRows(std::string_view answer);

// The container scale for an answer of `totalLength` characters, spaces included.
float ContainerScale(std::size_t totalLength);

// The full layout of `answer` (upper case or not; spaces separate words).
AnswerLayout LayOutAnswer(std::string_view answer);

// The space on the canvas that the rows get: the widest row is sized to fill `fillWidth`, no
// box grows wider than `maxBoxWidth`, and all rows together stay within `height`.
struct RowsArea {
  float fillWidth{648.0f};
  float maxBoxWidth{88.0f};
  float height{236.0f};
};

// How the common parent of both row containers is scaled and moved so that the rows are
// centred in their area (a row string ends in a space, so the boxes stand left of the
// containers' centre).
struct RowsPlacement {
  float scale{1.0f};
  float offsetX{0.0f};
  float offsetY{0.0f};
};

RowsPlacement PlaceRows(const AnswerLayout& layout, const RowsArea& area);

// How the puzzle screen spends the height a screen taller than 9 : 16 gives it (`extra`
// canvas units; 0 at 9 : 16 and wider). Every part gets a share up to a ceiling, the rows take
// what is left, and the shares add up to `extra` exactly:
//   question  the question box grows downwards from under the header,
//   gap       between the question box and the mascot's row,
//   keyRow    each of the keyboard's three rows grows this much (taller keys),
//   rows      the letter rows' area grows (bigger boxes, more room between the rows).
struct PuzzleRoom {
  float question{0.0f};
  float gap{0.0f};
  float keyRow{0.0f};
  float rows{0.0f};
};
PuzzleRoom RoomFor(float extra);

// Where the puzzle screen's parts stand for `room`, in canvas units from the screen's centre
// on a canvas of the base height plus `extra` (y up): the pure arithmetic behind the screen's
// relayout, kept apart so the layout test can check it at any aspect.
struct PuzzleGeometry {
  float headerY{590.0f};
  float questionY{405.0f};
  float questionHeight{240.0f};
  float toolsShift{0.0f};  // how far the mascot's row moves up from its 9 : 16 place
  float keyboardY{-365.0f};
  float keyRowStep{kKeyRowStep};
  float keyHeight{kKeyFaceHeight};
  float rowsCentreY{-67.0f};
  float rowsHeight{236.0f};
  float maxBoxWidth{88.0f};
  float entryY{-206.0f};  // the entered text and the wrong-answer notice, over the keyboard
  float explanationY{-380.0f};
  float explanationHeight{316.0f};
};
PuzzleGeometry GeometryFor(float extra);
