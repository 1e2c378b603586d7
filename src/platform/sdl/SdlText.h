#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace platform {
class Label;
}

namespace platform::sdl {

// One laid-out line of text and its width in pixels.
struct TextLine {
  std::string text;
  int width{0};
};

// Text fitted into a box: the size it is drawn at and its lines.
struct TextLayout {
  int fontPixels{0};
  int lineHeight{0};
  std::vector<TextLine> lines;
  // True when even the smallest size could not show every word and the text was cut short.
  bool truncated{false};
  int Height() const { return lineHeight * static_cast<int>(lines.size()); }
  int Width() const;
};

// Measures text at a font size: the width in pixels, and the height of one line.
struct TextMeasure {
  std::function<int(std::string_view text, int fontPixels)> width;
  std::function<int(int fontPixels)> lineHeight;
};

struct TextBox {
  int width{0};   // pixels; 0 = unbounded
  int height{0};  // pixels; 0 = unbounded
  int fontPixels{16};
  bool wrap{true};
  // Below this size the text is cut short with an ellipsis instead of shrinking further.
  int minFontPixels{8};
};

// Wraps `text` at spaces (breaking words longer than a line), shrinking the size step by step
// until every line fits the box's width and all lines fit its height. Explicit line ends are
// kept. The result never exceeds the box.
TextLayout LayoutText(std::string_view text, const TextBox& box, const TextMeasure& measure);

// Fonts of the game: DejaVu Sans, regular and bold, opened once per pixel size.
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();

  // Starts SDL_ttf and finds the font files; false (with a log line) when text cannot be drawn.
  bool Open();
  bool IsOpen() const { return _open; }
  _TTF_Font* Font(int pixels, bool bold);
  TextMeasure Measure(bool bold);
  // Fits a label's text in a box of the given pixel size at `pixelsPerUnit`.
  TextLayout LayoutLabel(const Label& label, float boxWidth, float boxHeight, float pixelsPerUnit);

  // Where whole faces come from when the open ones lack a character a text needs (the page
  // preloads faces cut to the game's characters). Asked at most once per run; it calls
  // `deliver` with the regular and the bold face's bytes once they are there (or never).
  using Deliver = std::function<void(std::string regular, std::string bold)>;
  using FaceSource = std::function<void(Deliver deliver)>;
  static void SetFullFaceSource(FaceSource source);
  // Asks for the whole faces when a character of `text` has no glyph in the open face.
  void EnsureCovers(std::string_view text, bool bold);
  // Takes delivered faces in place of the open ones; true when it did, and text drawn before
  // must be drawn again.
  bool AdoptDeliveredFaces();

 private:
  // The font size used for measuring: one face per weight whose size is switched, so that
  // trying sizes while shrinking text opens no new faces.
  _TTF_Font* Measuring(int pixels, bool bold);

  bool _open{false};
  bool _ttfStarted{false};
  // The font files, read once; faces are opened from memory.
  std::string _regular;
  std::string _bold;
  std::map<std::pair<int, bool>, _TTF_Font*> _fonts;
  _TTF_Font* _measuring[2]{nullptr, nullptr};
  int _measuringSize[2]{0, 0};
};

// The smallest size (canvas units) a label shrinks to before its text is cut short.
inline constexpr float kMinimumReadableUnits = 14.0f;

// Text is laid out at scales rounded to sixteenths, so that a punch or a pulse reuses the
// rendered text instead of laying it out again every frame.
inline float QuantiseTextScale(float scale) {
  const float steps = 16.0f;
  const float magnitude = scale < 0.0f ? -scale : scale;
  const float rounded = static_cast<float>(static_cast<int>(magnitude * steps + 0.5f)) / steps;
  return rounded < 1.0f / steps ? 1.0f / steps : rounded;
}

}  // namespace platform::sdl
