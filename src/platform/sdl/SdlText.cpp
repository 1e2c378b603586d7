#include "platform/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// No glyph is narrower than a pixel, and few characters take more than four bytes with their
// marks, so text of more bytes than this cannot fit `width` and need not be measured.
std::size_t MostBytesThatMayFit(int width) {
  return 16 * static_cast<std::size_t>(std::max(width, 0)) + 16;
}

// Greedy wrapping at one size, stopping once more than `maxLines` lines are made: a text far
// too long for the box (a downloaded question of megabytes) then costs what the box can show,
// not what the text holds. Returns false if some line is still wider than `width` (only possible
// when a single character is wider than the box); `brokeWord` tells whether a word had to be
// broken between characters.
bool WrapAt(std::string_view text, int width, int pixels, bool wrap, const TextMeasure& measure,
            std::size_t maxLines, std::vector<TextLine>& lines, bool& brokeWord) {
  lines.clear();
  brokeWord = false;
  bool fits = true;
  auto full = [&] { return lines.size() > maxLines; };
  auto push = [&](std::string line) {
    if (width > 0 && line.size() > MostBytesThatMayFit(width)) {
      // Far too wide for the box (a line that may not wrap): only its start can be shown.
      std::size_t cut = MostBytesThatMayFit(width);
      while (cut > 0 && IsContinuationByte(line[cut])) --cut;
      line.resize(cut);
      fits = false;
      lines.push_back({std::move(line), width + 1});
      return;
    }
    const int lineWidth = measure.width(line, pixels);
    if (width > 0 && lineWidth > width) fits = false;
    lines.push_back({std::move(line), lineWidth});
  };
  std::size_t paragraphStart = 0;
  while (!full()) {
    const std::size_t lineEnd = text.find('\n', paragraphStart);
    const std::string_view paragraph =
        text.substr(paragraphStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                      : lineEnd - paragraphStart);
    if (!wrap || width <= 0) {
      push(std::string(
          paragraph.substr(0, width > 0 ? MostBytesThatMayFit(width) + 1 : paragraph.size())));
    } else {
      std::string line;
      std::size_t index = 0;
      while (index < paragraph.size() && !full()) {
        while (index < paragraph.size() && IsBlank(paragraph[index])) ++index;
        const std::size_t wordStart = index;
        while (index < paragraph.size() && !IsBlank(paragraph[index])) ++index;
        if (index == wordStart) break;
        const std::string_view word = paragraph.substr(wordStart, index - wordStart);
        const std::size_t candidateBytes =
            line.empty() ? word.size() : line.size() + 1 + word.size();
        std::string candidate;
        if (candidateBytes <= MostBytesThatMayFit(width)) {
          candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        }
        if (!candidate.empty() && measure.width(candidate, pixels) <= width) {
          line = std::move(candidate);
          continue;
        }
        if (!line.empty()) push(std::move(line));
        line.clear();
        // A word too long for a line of its own is broken between characters.
        if (word.size() > MostBytesThatMayFit(width) || measure.width(word, pixels) > width)
          brokeWord = true;
        std::size_t at = 0;
        while (at < word.size() && !full()) {
          std::size_t end = at;
          std::size_t lastGood = at;
          while (end < word.size()) {
            const std::size_t next = end + CharLength(word, end);
            if (measure.width(word.substr(at, next - at), pixels) > width) break;
            end = next;
            lastGood = end;
          }
          if (lastGood == at) lastGood = at + CharLength(word, at);  // one char at least
          if (lastGood >= word.size()) {
            line = std::string(word.substr(at));
            break;
          }
          push(std::string(word.substr(at, lastGood - at)));
          at = lastGood;
        }
      }
      if (!full()) push(std::move(line));
    }
    if (lineEnd == std::string_view::npos) break;
    paragraphStart = lineEnd + 1;
  }
  return fits;
}

// The longest start of `line` (whole characters, blanks at its end dropped) that fits `width`
// with an ellipsis after it. Found by halving, so a line of megabytes costs a few measurements.
TextLine Ellipsize(std::string_view line, int width, int pixels, const TextMeasure& measure) {
  if (width > 0 && line.size() > MostBytesThatMayFit(width)) {
    std::size_t cut = MostBytesThatMayFit(width);
    while (cut > 0 && IsContinuationByte(line[cut])) --cut;
    line = line.substr(0, cut);
  }
  const auto withEllipsis = [&](std::size_t length) {
    std::string_view start = line.substr(0, length);
    while (!start.empty() && start.back() == ' ') start.remove_suffix(1);
    return std::string(start) + std::string(kEllipsis);
  };
  const auto fits = [&](std::size_t length) {
    return width <= 0 || measure.width(withEllipsis(length), pixels) <= width;
  };
  const auto characterStart = [&](std::size_t length) {
    while (length > 0 && length < line.size() && IsContinuationByte(line[length])) --length;
    return length;
  };
  if (!fits(0)) return {};
  // The answer is in [good, bad): `good` fits, `bad` does not (or is past the end).
  std::size_t good = 0;
  std::size_t bad = line.size() + 1;
  if (fits(line.size())) {
    good = line.size();
  } else {
    bad = line.size();
    while (bad - good > 1) {
      const std::size_t middle = characterStart(good + (bad - good) / 2);
      if (middle <= good) {
        // Only one character between them: step to its end.
        const std::size_t next = good + CharLength(line, good);
        if (next < bad && fits(next)) good = next;
        break;
      }
      if (fits(middle)) {
        good = middle;
      } else {
        bad = middle;
      }
    }
  }
  std::string text = withEllipsis(good);
  const int textWidth = measure.width(text, pixels);
  return {std::move(text), textWidth};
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
  for (int pixels = largest;;
       pixels = std::max(std::min(pixels - 1, static_cast<int>(pixels * 0.94f)), smallest)) {
    const int lineHeight = measure.lineHeight(pixels);
    // Lines past what the box holds at this size prove it too small; at the smallest size one
    // line past them says that some were left out.
    const std::size_t maxLines = box.height <= 0 || lineHeight <= 0
                                     ? std::numeric_limits<std::size_t>::max() - 1
                                     : static_cast<std::size_t>(box.height / lineHeight);
    bool brokeWord = false;
    const bool widthFits =
        WrapAt(text, box.width, pixels, box.wrap, measure, maxLines, lines, brokeWord);
    const bool heightFits =
        box.height <= 0 || lineHeight * static_cast<int64_t>(lines.size()) <= box.height;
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

namespace {
FontCache::FaceSource gFaceSource;
bool gFacesAsked = false;
std::optional<std::pair<std::string, std::string>> gDeliveredFaces;
}  // namespace

void FontCache::SetFullFaceSource(FaceSource source) {
  gFaceSource = std::move(source);
  gFacesAsked = false;
  gDeliveredFaces.reset();
}

void FontCache::EnsureCovers(std::string_view text, bool bold) {
  if (!gFaceSource || gFacesAsked || !_open) return;
  TTF_Font* font = Measuring(16, bold);
  if (font == nullptr) return;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 1;
    uint32_t code = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    i += length;
    if (code < 0x20 || TTF_GlyphIsProvided32(font, code)) continue;
    gFacesAsked = true;
    Log::Debug("fonts: a text needs a character the page's fonts lack; fetching the whole fonts");
    gFaceSource([](std::string regular, std::string boldFace) {
      gDeliveredFaces.emplace(std::move(regular), std::move(boldFace));
    });
    return;
  }
}

bool FontCache::AdoptDeliveredFaces() {
  if (!gDeliveredFaces) return false;
  auto faces = std::move(*gDeliveredFaces);
  gDeliveredFaces.reset();
  if (!_open || faces.first.empty() || faces.second.empty()) return false;
  for (auto& [key, font] : _fonts) TTF_CloseFont(font);
  _fonts.clear();
  for (TTF_Font*& font : _measuring) {
    if (font != nullptr) TTF_CloseFont(font);
    font = nullptr;
  }
  _measuringSize[0] = _measuringSize[1] = 0;
  _regular = std::move(faces.first);
  _bold = std::move(faces.second);
  Log::Debug("fonts: the whole fonts are in use");
  return true;
}

FontCache::~FontCache() {
  for (auto& [key, font] : _fonts) TTF_CloseFont(font);
  _fonts.clear();
  for (TTF_Font* font : _measuring) {
    if (font != nullptr) TTF_CloseFont(font);
  }
  if (_ttfStarted) TTF_Quit();
}

namespace {
// The bytes of a font file that SDL_ttf can open; nothing otherwise, with the reason.
std::optional<std::string> ReadableFont(std::string_view name, std::string& problem) {
  auto file = Resources::Find(name, {".ttf"});
  if (!file) {
    problem = "data/" + std::string(name) + ".ttf is missing";
    return std::nullopt;
  }
  auto bytes = Resources::ReadFile(*file);
  if (!bytes || bytes->empty()) {
    problem = file->string() + " could not be read";
    return std::nullopt;
  }
  TTF_Font* probe =
      TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, 16);
  if (probe == nullptr) {
    problem = file->string() + " is no font (" + TTF_GetError() + ")";
    return std::nullopt;
  }
  TTF_CloseFont(probe);
  return bytes;
}
}  // namespace

bool FontCache::Open() {
  if (_open) return true;
  if (TTF_Init() != 0) {
    Log::Error(std::string("text cannot be drawn: SDL_ttf did not start: ") + TTF_GetError());
    return false;
  }
  _ttfStarted = true;
  // Either face stands in for the other: text in the wrong weight reads, no text does not.
  std::string regularProblem;
  std::string boldProblem;
  auto regular = ReadableFont("fonts/DejaVuSans", regularProblem);
  auto bold = ReadableFont("fonts/DejaVuSans-Bold", boldProblem);
  if (!regular && !bold) {
    Log::Error("text cannot be drawn: " + regularProblem + " and " + boldProblem);
    return false;
  }
  if (!regular)
    Log::Error("the regular font cannot be used (" + regularProblem +
               "); all text is drawn in bold");
  if (!bold)
    Log::Error("the bold font cannot be used (" + boldProblem +
               "); bold text is drawn in the regular one");
  _regular = regular ? std::move(*regular) : *bold;
  _bold = bold ? std::move(*bold) : _regular;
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
    auto farthest =
        std::max_element(_fonts.begin(), _fonts.end(), [&](const auto& a, const auto& b) {
          return std::abs(a.first.first - pixels) < std::abs(b.first.first - pixels);
        });
    TTF_CloseFont(farthest->second);
    _fonts.erase(farthest);
  }
  const std::string& bytes = bold ? _bold : _regular;
  TTF_Font* font =
      TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixels);
  if (font == nullptr) {
    Log::Error(std::string("font not opened at size ") + std::to_string(pixels) + ": " +
               TTF_GetError());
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
    _measuring[slot] =
        TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixels);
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
  box.minFontPixels =
      std::max(1, static_cast<int>(std::lround(kMinimumReadableUnits * pixelsPerUnit)));
  box.wrap = label.wrap;
  return LayoutText(label.Text(), box, Measure(label.bold));
}

}  // namespace platform::sdl
