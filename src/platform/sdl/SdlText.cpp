#include "platform/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

namespace platform::sdl {
namespace {
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::size_t kMaxOpenFonts = 32;

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Length of the UTF-8 sequence starting at `index`.
std::size_t CharLength(std::string_view text, std::size_t index) {
  std::size_t end = index + 1;
  while (end < text.size() && IsContinuationByte(text[end])) ++end;
  return end - index;
}

std::vector<std::string_view> SplitParagraphs(std::string_view text) {
  std::vector<std::string_view> paragraphs;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      paragraphs.push_back(text.substr(start));
      break;
    }
    paragraphs.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return paragraphs;
}

std::vector<std::string_view> SplitWords(std::string_view paragraph) {
  std::vector<std::string_view> words;
  std::size_t index = 0;
  while (index < paragraph.size()) {
    while (index < paragraph.size() && (paragraph[index] == ' ' || paragraph[index] == '\t' ||
                                        paragraph[index] == '\r')) {
      ++index;
    }
    const std::size_t start = index;
    while (index < paragraph.size() && paragraph[index] != ' ' && paragraph[index] != '\t' &&
           paragraph[index] != '\r') {
      ++index;
    }
    if (index > start) words.push_back(paragraph.substr(start, index - start));
  }
  return words;
}

// Greedy wrapping at one size. Returns false if some line is still wider than `width` (only
// possible when a single character is wider than the box); `brokeWord` tells whether a word
// had to be broken between characters.
bool WrapAt(std::string_view text, int width, int pixels, bool wrap, const TextMeasure& measure,
            std::vector<TextLine>& lines, bool& brokeWord) {
  lines.clear();
  brokeWord = false;
  bool fits = true;
  auto push = [&](std::string line) {
    const int lineWidth = measure.width(line, pixels);
    if (width > 0 && lineWidth > width) fits = false;
    lines.push_back({std::move(line), lineWidth});
  };
  for (std::string_view paragraph : SplitParagraphs(text)) {
    if (!wrap || width <= 0) {
      push(std::string(paragraph));
      continue;
    }
    std::string line;
    for (std::string_view word : SplitWords(paragraph)) {
      std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (measure.width(candidate, pixels) <= width) {
        line = std::move(candidate);
        continue;
      }
      if (!line.empty()) push(std::move(line));
      line.clear();
      // A word too long for a line of its own is broken between characters.
      if (measure.width(word, pixels) > width) brokeWord = true;
      std::size_t index = 0;
      while (index < word.size()) {
        std::size_t end = index;
        std::size_t lastGood = index;
        while (end < word.size()) {
          const std::size_t next = end + CharLength(word, end);
          if (measure.width(word.substr(index, next - index), pixels) > width) break;
          end = next;
          lastGood = end;
        }
        if (lastGood == index) lastGood = index + CharLength(word, index);  // one char at least
        if (lastGood >= word.size()) {
          line = std::string(word.substr(index));
          break;
        }
        push(std::string(word.substr(index, lastGood - index)));
        index = lastGood;
      }
    }
    push(std::move(line));
  }
  return fits;
}

// Cuts `line` until it plus an ellipsis fits `width`.
TextLine Ellipsize(std::string_view line, int width, int pixels, const TextMeasure& measure) {
  std::string text(line);
  while (!text.empty()) {
    std::string candidate = text + std::string(kEllipsis);
    const int candidateWidth = measure.width(candidate, pixels);
    if (width <= 0 || candidateWidth <= width) return {std::move(candidate), candidateWidth};
    std::size_t cut = text.size() - 1;
    while (cut > 0 && IsContinuationByte(text[cut])) --cut;
    text.resize(cut);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  const int ellipsisWidth = measure.width(kEllipsis, pixels);
  if (width > 0 && ellipsisWidth > width) return {};
  return {std::string(kEllipsis), ellipsisWidth};
}
}  // namespace

int TextLayout::Width() const {
  int widest = 0;
  for (const auto& line : lines) widest = std::max(widest, line.width);
  return widest;
}

TextLayout LayoutText(std::string_view text, const TextBox& box, const TextMeasure& measure) {
  TextLayout layout;
  const int largest = std::max(box.fontPixels, 1);
  const int smallest = std::clamp(box.minFontPixels, 1, largest);
  std::vector<TextLine> lines;
  for (int pixels = largest;; pixels = std::max(std::min(pixels - 1, static_cast<int>(pixels * 0.94f)), smallest)) {
    bool brokeWord = false;
    const bool widthFits = WrapAt(text, box.width, pixels, box.wrap, measure, lines, brokeWord);
    const int lineHeight = measure.lineHeight(pixels);
    const bool heightFits =
        box.height <= 0 || lineHeight * static_cast<int>(lines.size()) <= box.height;
    // A smaller size that keeps every word whole reads better than a word broken in two.
    if (brokeWord && pixels != smallest && widthFits && heightFits) continue;
    if ((widthFits && heightFits) || pixels == smallest) {
      layout.fontPixels = pixels;
      layout.lineHeight = lineHeight;
      layout.lines = std::move(lines);
      if (widthFits && heightFits) return layout;
      break;
    }
  }
  // Even the smallest size is too big: keep the lines that fit and cut the last one short.
  layout.truncated = true;
  const std::size_t maxLines =
      box.height <= 0 || layout.lineHeight <= 0
          ? layout.lines.size()
          : static_cast<std::size_t>(std::max(box.height / layout.lineHeight, 0));
  const bool droppedLines = layout.lines.size() > maxLines;
  if (droppedLines) layout.lines.resize(maxLines);
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    TextLine& line = layout.lines[i];
    const bool last = i + 1 == layout.lines.size();
    if ((box.width > 0 && line.width > box.width) || (last && droppedLines)) {
      line = Ellipsize(line.text, box.width, layout.fontPixels, measure);
    }
  }
  return layout;
}

FontCache::~FontCache() {
  for (auto& [key, font] : _fonts) TTF_CloseFont(font);
  _fonts.clear();
  for (TTF_Font* font : _measuring) {
    if (font != nullptr) TTF_CloseFont(font);
  }
  if (_ttfStarted) TTF_Quit();
}

bool FontCache::Open() {
  if (_open) return true;
  auto regular = Resources::Find("fonts/DejaVuSans", {".ttf"});
  auto bold = Resources::Find("fonts/DejaVuSans-Bold", {".ttf"});
  if (!regular) {
    Log::Error("text cannot be drawn: the font data/fonts/DejaVuSans.ttf is missing");
    return false;
  }
  if (TTF_Init() != 0) {
    Log::Error(std::string("text cannot be drawn: SDL_ttf did not start: ") + TTF_GetError());
    return false;
  }
  _ttfStarted = true;
  auto regularBytes = Resources::ReadFile(*regular);
  if (!regularBytes || regularBytes->empty()) {
    Log::Error("text cannot be drawn: " + regular->string() + " could not be read");
    return false;
  }
  _regular = std::move(*regularBytes);
  auto boldBytes = bold ? Resources::ReadFile(*bold) : std::nullopt;
  _bold = boldBytes && !boldBytes->empty() ? std::move(*boldBytes) : _regular;
  _open = true;
  return true;
}

_TTF_Font* FontCache::Font(int pixels, bool bold) {
  if (!_open) return nullptr;
  pixels = std::clamp(pixels, 1, 512);
  const auto key = std::make_pair(pixels, bold);
  if (auto found = _fonts.find(key); found != _fonts.end()) return found->second;
  if (_fonts.size() >= kMaxOpenFonts) {
    // Sizes come and go with shrink-to-fit; drop one far from the one asked for.
    auto farthest = std::max_element(_fonts.begin(), _fonts.end(), [&](const auto& a, const auto& b) {
      return std::abs(a.first.first - pixels) < std::abs(b.first.first - pixels);
    });
    TTF_CloseFont(farthest->second);
    _fonts.erase(farthest);
  }
  const std::string& bytes = bold ? _bold : _regular;
  TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixels);
  if (font == nullptr) {
    Log::Error(std::string("font not opened at size ") + std::to_string(pixels) + ": " + TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  _fonts.emplace(key, font);
  return font;
}

_TTF_Font* FontCache::Measuring(int pixels, bool bold) {
  if (!_open) return nullptr;
  pixels = std::clamp(pixels, 1, 512);
  const int slot = bold ? 1 : 0;
  if (_measuring[slot] == nullptr) {
    const std::string& bytes = bold ? _bold : _regular;
    _measuring[slot] = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixels);
    if (_measuring[slot] == nullptr) return Font(pixels, bold);
    TTF_SetFontHinting(_measuring[slot], TTF_HINTING_LIGHT);
    _measuringSize[slot] = pixels;
  } else if (_measuringSize[slot] != pixels) {
    if (TTF_SetFontSize(_measuring[slot], pixels) != 0) return Font(pixels, bold);
    _measuringSize[slot] = pixels;
  }
  return _measuring[slot];
}

TextMeasure FontCache::Measure(bool bold) {
  TextMeasure measure;
  measure.width = [this, bold](std::string_view text, int pixels) {
    TTF_Font* font = Measuring(pixels, bold);
    if (font == nullptr || text.empty()) return 0;
    int width = 0;
    int height = 0;
    const std::string copy(text);
    if (TTF_SizeUTF8(font, copy.c_str(), &width, &height) != 0) return 0;
    return width;
  };
  measure.lineHeight = [this, bold](int pixels) {
    TTF_Font* font = Measuring(pixels, bold);
    return font == nullptr ? pixels : std::max(TTF_FontHeight(font), 1);
  };
  return measure;
}

TextLayout FontCache::LayoutLabel(const Label& label, float boxWidth, float boxHeight,
                                  float pixelsPerUnit) {
  TextBox box;
  box.width = static_cast<int>(std::floor(boxWidth));
  box.height = static_cast<int>(std::floor(boxHeight));
  box.fontPixels = std::max(1, static_cast<int>(std::lround(DrawnFontSize(label) * pixelsPerUnit)));
  box.minFontPixels = std::max(1, static_cast<int>(std::lround(kMinimumReadableUnits * pixelsPerUnit)));
  box.wrap = label.wrap;
  return LayoutText(label.Text(), box, Measure(label.bold));
}

}  // namespace platform::sdl
