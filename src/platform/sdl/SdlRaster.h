#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SDL_Surface;

namespace platform::sdl {

// One SVG document to rasterise at a pixel size.
struct RasterJob {
  std::string svg;
  int width{0};  // pixels wanted
  int height{0};
  // Stretch the result to exactly width x height (the document's own proportions are kept
  // otherwise, large enough to cover the size).
  bool exact{false};
  float naturalWidth{0.0f};  // the document's size, when known
  float naturalHeight{0.0f};
  SDL_Surface* result{nullptr};  // ARGB8888, owned by the caller afterwards; null on failure
  std::string error;
};

// Rasterises one document (any thread).
SDL_Surface* Rasterize(const std::string& svg, int width, int height, bool exact,
                       float naturalWidth, float naturalHeight, std::string* error);
// Rasterises all jobs on several threads; large pictures are cut into bands drawn side by side.
// When no helper thread can be started (a memory or process limit), the calling thread draws
// what is left, with one log line.
void RasterizeAll(std::vector<RasterJob>& jobs);
// Test hook: every helper thread fails to start, as under a tight memory limit.
void FailThreadStartsForTesting(bool fail);

// Rasterised pictures kept on disk between runs, so a returning player's first frames need no
// rasterising. Files are checked when read; a damaged or foreign file is a miss.
class RasterDiskCache {
 public:
  explicit RasterDiskCache(std::filesystem::path folder) : _folder(std::move(folder)) {}
  bool Enabled() const { return !_folder.empty(); }
  // Fills `job.result` from the cache; false on a miss.
  bool Load(RasterJob& job) const;
  // Keeps `job.result` (pictures large enough to be worth it), replacing old files beyond a
  // small number.
  void Store(const RasterJob& job) const;
  static constexpr int kMinimumPixels = 40000;
  static constexpr std::size_t kMaximumFiles = 48;

 private:
  std::filesystem::path FileOf(const RasterJob& job) const;
  std::filesystem::path _folder;
};

// No raster is larger than this, whatever size is asked for: a picture asked at more is drawn
// from fewer pixels (a 16384-wide document of height 1 at 24 GB was the fault).
constexpr int kMostRasterSide = 8192;
constexpr long kMostRasterPixels = 4096L * 4096L;
// Documents more elongated than this are not drawn at all: no place in the game is.
constexpr double kMostAspect = 256.0;
// Whether a document of this declared size can be drawn: finite, positive, not too elongated.
bool SvgSizeIsDrawable(float width, float height);
// The document's declared size: width/height, else its view box.
bool SvgNaturalSize(std::string_view svg, float& width, float& height);
// The document cut to the rows [top, top + rows) of a rasterisation `pixelWidth` wide, as a
// document of its own (for drawing bands in parallel); empty when the document's size or view
// box cannot be read.
std::string SvgBand(std::string_view svg, int pixelWidth, int top, int rows);

}  // namespace platform::sdl
