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
