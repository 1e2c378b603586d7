#include "play/PuzzleLayout.h"

#include <algorithm>

std::vector<std::string_view> SplitWords(std::string_view answer) {
  // The views point into the caller's characters, so they must not outlive them.
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = answer.find(' ', start);
    if (space == std::string_view::npos) {
      words.push_back(answer.substr(start));
      return words;
    }
    words.push_back(answer.substr(start, space - start));
    start = space + 1;
  }
}

std::vector<std::string> BuildRows(std::string_view answer) {
  std::vector<std::string> rows(1);
  std::size_t limit = kRowLetterBudget;
  std::size_t letters = 0;
  for (std::string_view word : SplitWords(answer)) {
    // Room left in one row carries over to the next: words of 10, 6 and 14 letters give rows of 10
    // and 20, as 16 passes 15 but 30 still fits 30.
    if (letters + word.size() > limit) {
      rows.emplace_back();
      limit += kRowLetterBudget;
    }
    rows.back().append(word);
    rows.back().push_back(' ');
    letters += word.size();
  }
  return rows;
}

float ContainerScale(std::size_t totalLength) {
  if (totalLength < 7) return 1.0f;
  if (totalLength < 14) return 0.53f;
  return 0.4f;
}

AnswerLayout LayOutAnswer(std::string_view answer) {
  AnswerLayout layout;
  layout.rows = BuildRows(answer);
  layout.scale = ContainerScale(answer.size());
  for (std::size_t row = 0; row < layout.rows.size(); ++row) {
    const std::string& text = layout.rows[row];
    // Computed in double so that the positions come out as the decimal values the row is
    // measured in (-359.775, not -359.77499).
    const double y = -static_cast<double>(kRowStep) * static_cast<double>(row);
    double x =
        (static_cast<double>(text.size()) - 1.0) * -static_cast<double>(kBoxStep) * 0.5 + 0.225;
    // The final space of a row string takes no step.
    for (std::size_t column = 0; column + 1 < text.size(); ++column) {
      if (text[column] != ' ') {
        layout.boxes.push_back({static_cast<float>(x), static_cast<float>(y)});
        layout.letters.push_back(text[column]);
      }
      x += kBoxStep;
    }
  }
  return layout;
}

RowsPlacement PlaceRows(const AnswerLayout& layout, const RowsArea& area) {
  RowsPlacement placement;
  if (layout.boxes.empty() || layout.scale <= 0.0f) return placement;
  float left = layout.boxes.front().x;
  float right = left;
  float top = layout.boxes.front().y;
  float bottom = top;
  for (const BoxPosition& box : layout.boxes) {
    left = std::min(left, box.x);
    right = std::max(right, box.x);
    top = std::max(top, box.y);
    bottom = std::min(bottom, box.y);
  }
  // Extents in the parent's units, before the parent's own scale.
  const float width = (right - left + kLetterBoxWidth) * layout.scale;
  const float height = (top - bottom + kLetterBoxHeight) * layout.scale;
  const float box = kLetterBoxWidth * layout.scale;
  placement.scale =
      std::min({area.fillWidth / width, area.maxBoxWidth / box, area.height / height});
  placement.offsetX = -(left + right) * 0.5f * layout.scale * placement.scale;
  placement.offsetY = -(top + bottom) * 0.5f * layout.scale * placement.scale;
  return placement;
}

PuzzleRoom RoomFor(float extra) {
  PuzzleRoom room;
  if (!(extra > 0.0f)) return room;
  room.keyRow = std::min(extra * 0.1f, 40.0f);
  room.question = std::min(extra * 0.2f, 120.0f);
  room.gap = std::min(extra * 0.1f, 40.0f);
  room.rows = extra - room.question - room.gap - 3.0f * room.keyRow;
  return room;
}

PuzzleGeometry GeometryFor(float extra) {
  PuzzleGeometry geometry;
  if (!(extra > 0.0f)) return geometry;
  const PuzzleRoom room = RoomFor(extra);
  const float half = extra * 0.5f;
  // From the top: the header and the question box's top edge stay under the screen's top.
  geometry.headerY += half;
  geometry.questionHeight += room.question;
  geometry.questionY += half - room.question * 0.5f;
  geometry.toolsShift = half - room.question - room.gap;
  // From the bottom: the keyboard's bottom edge stays over the banner.
  const float keyboard = 3.0f * room.keyRow;
  geometry.keyRowStep += room.keyRow;
  geometry.keyHeight += room.keyRow;
  geometry.keyboardY += -half + keyboard * 0.5f;
  geometry.entryY += -half + keyboard;
  geometry.explanationY += -half + keyboard * 0.5f;
  geometry.explanationHeight += keyboard;
  // The rows: between the two, with the rest of the room; short answers get bigger boxes.
  const float rowsTop = geometry.rowsCentreY + geometry.rowsHeight * 0.5f + geometry.toolsShift;
  const float rowsBottom = geometry.rowsCentreY - geometry.rowsHeight * 0.5f - half + keyboard;
  geometry.rowsCentreY = (rowsTop + rowsBottom) * 0.5f;
  geometry.rowsHeight = rowsTop - rowsBottom;
  geometry.maxBoxWidth += std::min(room.rows * 0.25f, 40.0f);
  return geometry;
}
