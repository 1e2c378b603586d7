/*
 * Turns an answer string into letter box positions, then into a scale and offset for their parent.
 * LayOutAnswer takes its rows from BuildRows, which groups the words SplitWords finds, and
 * PlaceRows fits the result into an area. No state is kept between calls.
 */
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
    // Centres the whole string, final space included: "AB " has size 3, so its boxes stand at
    // -79.775 and 0.225.
    double x = (static_cast<double>(text.size()) - 1.0) * -static_cast<double>(kBoxStep) * 0.5 + 0.225;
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
  // Without boxes front() would be invalid, and a zero scale would divide by zero below.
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
  // The tightest limit wins: one letter at scale 1 in the default area gives 9, 1.22 and 2.68, so
  // 1.22.
  placement.scale = std::min({area.fillWidth / width, area.maxBoxWidth / box, area.height / height});
  placement.offsetX = -(left + right) * 0.5f * layout.scale * placement.scale;
  placement.offsetY = -(top + bottom) * 0.5f * layout.scale * placement.scale;
  return placement;
}
