/*
 * Turns SVG text into ARGB surfaces, singly or as a batch on several threads, and keeps finished
 * ones on disk. The wanted size and the document's natural size first give a raster size within
 * the limits; Load draws at that size, and Fit stretches the result where an exact size is asked
 * for. RasterizeAll cuts large pictures into bands by rewriting the root tag, lets threads draw
 * them, and joins the rows on the calling thread once the helpers have ended. RasterDiskCache
 * finds a stored picture by a hash of its document and sizes.
 */
#include "platform/sdl/SdlRaster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/Log.h"

namespace platform::sdl {
namespace {
// Pictures larger than this many pixels are drawn in bands on several threads.
constexpr long kBandPixels = 50000;
// Also caps the bands per picture, since a picture is never cut into more bands than there are
// threads.
constexpr unsigned kMaxThreads = 16;

struct RootTag {
  std::size_t begin{0};  // of "<svg"
  // The position of the '>' itself, so a tag cut as [begin, end) lacks it: "<svg a>" has begin 0
  // and end 6.
  std::size_t end{0};    // of the closing '>'
};

std::optional<RootTag> FindRoot(std::string_view svg) {
  const std::size_t begin = svg.find("<svg");
  if (begin == std::string_view::npos) return std::nullopt;
  const std::size_t end = svg.find('>', begin);
  if (end == std::string_view::npos) return std::nullopt;
  return RootTag{begin, end};
}

// The value of attribute `name` in `tag` and where it (with its leading space) lies.
struct Attribute {
  std::string value;
  // One whitespace character before the name is included and end is one past the closing quote, so
  // erasing [begin, end) takes out the whole attribute.
  std::size_t begin{0};
  std::size_t end{0};
};

std::optional<Attribute> FindAttribute(std::string_view tag, std::string_view name) {
  std::size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // The name must follow whitespace, or a search for "width" would stop at "stroke-width". This
    // also guarantees that at - 1 below is a valid position.
    const bool separated = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' ||
                                      tag[at - 1] == '\t' || tag[at - 1] == '\r');
    std::size_t cursor = at + name.size();
    while (cursor < tag.size() && tag[cursor] == ' ') ++cursor;
    if (separated && cursor < tag.size() && tag[cursor] == '=') {
      ++cursor;
      while (cursor < tag.size() && tag[cursor] == ' ') ++cursor;
      if (cursor >= tag.size() || (tag[cursor] != '"' && tag[cursor] != '\'')) return std::nullopt;
      const char quote = tag[cursor];
      const std::size_t close = tag.find(quote, cursor + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return Attribute{std::string(tag.substr(cursor + 1, close - cursor - 1)), at - 1, close + 1};
    }
    at += name.size();
  }
  return std::nullopt;
}

// Accepts a positive finite number, bare or in px: "24px" gives 24, while "100%", "2em" and "0"
// give nothing, which lets SvgNaturalSize turn to the view box.
std::optional<float> Number(const std::string& text) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value) || value <= 0.0f) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0' && std::string_view(end) != "px") return std::nullopt;
  return value;
}

// Reads four numbers separated by spaces or commas. The first two, the origin, may be negative;
// the last two, the size, must be above zero because callers divide by or scale with them.
bool ViewBox(const std::string& text, float values[4]) {
  const char* cursor = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* next = nullptr;
    values[i] = std::strtof(cursor, &next);
    if (next == cursor || !std::isfinite(values[i])) return false;
    cursor = next;
    while (*cursor == ' ' || *cursor == ',') ++cursor;
  }
  return values[2] > 0.0f && values[3] > 0.0f;
}

SDL_Surface* ToArgb(SDL_Surface* surface) {
  if (surface == nullptr || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  // The input is given up even if the conversion failed; the caller then gets null and has nothing
  // left to free.
  SDL_FreeSurface(surface);
  return converted;
}

SDL_Surface* Load(const std::string& svg, int width, int height) {
  // A document without a size is refused here: the reader would lose memory over it.
  float naturalWidth = 0.0f;
  float naturalHeight = 0.0f;
  if (!SvgNaturalSize(svg, naturalWidth, naturalHeight)) {
    SDL_SetError("not an SVG document with a size or view box");
    return nullptr;
  }
  // The stream reads the string's own memory without copying it, so svg must stay alive until the
  // stream is closed.
  SDL_RWops* stream = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (stream == nullptr) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(stream, width, height);
  // The sized SVG reader leaves its stream open, so it is closed here whether or not drawing
  // worked.
  SDL_RWclose(stream);
  return ToArgb(surface);
}

// Scales width x height down, keeping its proportions, until it is within the raster limits.
void Bound(double& width, double& height) {
  width = std::clamp(width, 1.0, static_cast<double>(kMostRasterSide));
  height = std::clamp(height, 1.0, static_cast<double>(kMostRasterSide));
  const double pixels = width * height;
  if (pixels > static_cast<double>(kMostRasterPixels)) {
    // Both sides shrink by this factor, hence the square root: four times too many pixels gives
    // 0.5. Rounding down keeps the product within the limit, and the floor of 1 keeps a very thin
    // picture from losing a side.
    const double scale = std::sqrt(static_cast<double>(kMostRasterPixels) / pixels);
    width = std::max(1.0, std::floor(width * scale));
    height = std::max(1.0, std::floor(height * scale));
  }
}

// The raster size covering width x height in the document's proportions, within the raster
// limits. False for a document whose declared size cannot be drawn (see SvgSizeIsDrawable).
bool CoverSize(int width, int height, float naturalWidth, float naturalHeight, int& outWidth,
               int& outHeight) {
  double coverWidth = width;
  double coverHeight = height;
  // Two zeros mean that the natural size is not known; the wanted size is then used as it stands.
  if (naturalWidth != 0.0f || naturalHeight != 0.0f) {
    if (!SvgSizeIsDrawable(naturalWidth, naturalHeight)) return false;
    // The larger factor makes both sides reach the target: a 50 x 25 document for 100 x 100 has
    // factors 2 and 4, so it is drawn at 200 x 100.
    const double scale = std::max(coverWidth / naturalWidth, coverHeight / naturalHeight);
    coverWidth = std::ceil(naturalWidth * scale);
    coverHeight = std::ceil(naturalHeight * scale);
  }
  Bound(coverWidth, coverHeight);
  outWidth = static_cast<int>(coverWidth);
  outHeight = static_cast<int>(coverHeight);
  return true;
}

std::string OutOfBounds(float naturalWidth, float naturalHeight) {
  char text[96];
  std::snprintf(text, sizeof text, "its declared size %g x %g cannot be drawn",
                static_cast<double>(naturalWidth), static_cast<double>(naturalHeight));
  return text;
}

// Takes over the surface: it returns either a new one, with the old one freed, or the same one if
// the size already fits or the stretch fails. The target passes through Bound as well, so an exact
// size beyond the limits is reduced.
SDL_Surface* Fit(SDL_Surface* surface, int width, int height) {
  double boundWidth = width;
  double boundHeight = height;
  Bound(boundWidth, boundHeight);
  width = static_cast<int>(boundWidth);
  height = static_cast<int>(boundHeight);
  if (surface == nullptr || (surface->w == width && surface->h == height)) return surface;
  SDL_Surface* fitted =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (fitted == nullptr || SDL_SoftStretchLinear(surface, nullptr, fitted, nullptr) != 0) {
    if (fitted != nullptr) SDL_FreeSurface(fitted);
    return surface;  // drawn stretched instead
  }
  SDL_FreeSurface(surface);
  return fitted;
}

// One band of a job.
struct Band {
  // Index into the jobs; the bands get sorted by size, so this and top are what lead a band back
  // to its place.
  std::size_t job{0};
  int top{0};
  int rows{0};
  std::string svg;  // empty: the whole job
  // Owned by the band from Load until the joining step; null there means that the drawing failed.
  SDL_Surface* surface{nullptr};
};
}  // namespace

bool SvgSizeIsDrawable(float width, float height) {
  // NaN would slip through the comparisons with zero, so finiteness is tested first. The aspect is
  // the longer side over the shorter, so 10 x 2000 and 2000 x 10 both give 200.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0f || height <= 0.0f)
    return false;
  const double aspect = static_cast<double>(std::max(width, height)) / std::min(width, height);
  return aspect <= kMostAspect;
}

bool SvgNaturalSize(std::string_view svg, float& width, float& height) {
  auto root = FindRoot(svg);
  if (!root) return false;
  const std::string_view tag = svg.substr(root->begin, root->end - root->begin);
  auto w = FindAttribute(tag, "width");
  auto h = FindAttribute(tag, "height");
  // Width and height count only as a pair; if either is missing or unusable, the view box supplies
  // both. The outputs stay untouched when the result is false.
  if (w && h) {
    auto wv = Number(w->value);
    auto hv = Number(h->value);
    if (wv && hv) {
      width = *wv;
      height = *hv;
      return true;
    }
  }
  auto box = FindAttribute(tag, "viewBox");
  float values[4];
  if (!box || !ViewBox(box->value, values)) return false;
  width = values[2];
  height = values[3];
  return true;
}

// Makes a copy of the document that shows only a strip of it, so the strip can be drawn alone. An
// empty result means it cannot be cut this way, and RasterizeAll then draws it whole.
std::string SvgBand(std::string_view svg, int pixelWidth, int top, int rows) {
  auto root = FindRoot(svg);
  if (!root || pixelWidth <= 0 || rows <= 0) return {};
  std::string tag(svg.substr(root->begin, root->end - root->begin));
  auto w = FindAttribute(tag, "width");
  auto h = FindAttribute(tag, "height");
  auto box = FindAttribute(tag, "viewBox");
  float values[4];
  if (!w || !h || !box || !ViewBox(box->value, values)) return {};
  auto width = Number(w->value);
  auto height = Number(h->value);
  if (!width || !height) return {};
  // Only documents whose view box has their own proportions (no letterboxing inside).
  const float unitsX = values[2] / *width;
  const float unitsY = values[3] / *height;
  if (std::abs(unitsX - unitsY) > 1e-4f * unitsX) return {};
  // Example: a 100 x 50 document with view box 0 0 200 100, drawn 400 pixels wide, has scale 4 and
  // 2 units per step. Top 100 and rows 50 become bandTop 25 and bandHeight 12.5, so the band's
  // view box is 0 50 200 25.
  const double scale = static_cast<double>(pixelWidth) / *width;  // pixels per document unit
  const double bandTop = top / scale;
  const double bandHeight = rows / scale;
  // Rebuild the root tag without its size and view box, then with the band's.
  std::vector<Attribute> drop{*w, *h, *box};
  // Erased from the back to the front, since removing an earlier attribute first would shift the
  // positions of the later ones.
  std::sort(drop.begin(), drop.end(),
            [](const Attribute& a, const Attribute& b) { return a.begin > b.begin; });
  for (const Attribute& attribute : drop)
    tag.erase(attribute.begin, attribute.end - attribute.begin);
  char attributes[256];
  std::snprintf(attributes, sizeof attributes,
                " width=\"%.6f\" height=\"%.6f\" viewBox=\"%.6f %.6f %.6f %.6f\"",
                static_cast<double>(*width), bandHeight, static_cast<double>(values[0]),
                values[1] + bandTop * unitsY, static_cast<double>(values[2]), bandHeight * unitsY);
  // Position 4 is just after "<svg"; the inserted text brings its own leading space.
  tag.insert(4, attributes);
  std::string band(svg.substr(0, root->begin));
  band += tag;
  // The rest begins with the root's '>', which the cut-out tag does not contain.
  band += svg.substr(root->end);
  return band;
}

// The caller owns the returned surface. Without exact it has the covering size, which can be
// larger than asked, and the caller must scale it when drawing.
SDL_Surface* Rasterize(const std::string& svg, int width, int height, bool exact,
                       float naturalWidth, float naturalHeight, std::string* error) {
  int rasterWidth = 0;
  int rasterHeight = 0;
  if (!CoverSize(width, height, naturalWidth, naturalHeight, rasterWidth, rasterHeight)) {
    if (error) *error = OutOfBounds(naturalWidth, naturalHeight);
    return nullptr;
  }
  SDL_Surface* surface = Load(svg, rasterWidth, rasterHeight);
  if (surface == nullptr) {
    if (error) *error = IMG_GetError();
    return nullptr;
  }
  return exact ? Fit(surface, width, height) : surface;
}

namespace {
std::atomic<bool> gFailThreadStarts{false};
}  // namespace

void FailThreadStartsForTesting(bool fail) { gFailThreadStarts = fail; }

// Works in three steps: plan the bands, draw them, join them. Each job ends with its own result or
// error, so one bad document does not stop the others.
void RasterizeAll(std::vector<RasterJob>& jobs) {
  // Cut the large pictures into bands of rows.
  std::vector<Band> bands;
  std::vector<int> rasterWidths(jobs.size());
  std::vector<int> rasterHeights(jobs.size());
  std::vector<bool> drawable(jobs.size(), true);
  // hardware_concurrency may return 0 when it cannot tell; the clamp makes that one thread.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    RasterJob& job = jobs[i];
    if (!CoverSize(job.width, job.height, job.naturalWidth, job.naturalHeight, rasterWidths[i],
                   rasterHeights[i])) {
      drawable[i] = false;
      continue;
    }
    const long pixels = static_cast<long>(rasterWidths[i]) * rasterHeights[i];
    // One band for each full kBandPixels, up to the thread count: 400 x 300 is 120000 pixels and
    // gives 2 bands, while anything under 100000 stays whole.
    const int count =
        threads > 1 ? static_cast<int>(std::min<long>(threads, pixels / kBandPixels)) : 1;
    bool banded = false;
    if (count > 1) {
      // Rounded up so that the bands reach the last row: 100 rows in 3 bands become 34, 34 and 32.
      const int rows = (rasterHeights[i] + count - 1) / count;
      std::vector<Band> parts;
      for (int top = 0; top < rasterHeights[i]; top += rows) {
        const int height = std::min(rows, rasterHeights[i] - top);
        std::string svg = SvgBand(job.svg, rasterWidths[i], top, height);
        if (svg.empty()) break;
        parts.push_back({i, top, height, std::move(svg), nullptr});
      }
      // The bands are used only if they reach the bottom row. A refusal by SvgBand leaves the set
      // short, and the picture then goes in as one band with empty text.
      if (!parts.empty() && parts.back().top + parts.back().rows == rasterHeights[i]) {
        for (auto& part : parts) bands.push_back(std::move(part));
        banded = true;
      }
    }
    if (!banded) bands.push_back({i, 0, rasterHeights[i], {}, nullptr});
  }
  // Largest first, so the longest task does not start last.
  std::sort(bands.begin(), bands.end(), [&](const Band& a, const Band& b) {
    return static_cast<long>(rasterWidths[a.job]) * a.rows >
           static_cast<long>(rasterWidths[b.job]) * b.rows;
  });
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter gives each index to one thread, so a band has a single writer and needs
    // no lock. The vector must not grow or be reordered while this runs.
    for (std::size_t index = next++; index < bands.size(); index = next++) {
      Band& band = bands[index];
      const std::string& svg = band.svg.empty() ? jobs[band.job].svg : band.svg;
      band.surface = Load(svg, rasterWidths[band.job], band.rows);
    }
  };
  // Every band on a helper thread, which frees the error message the reader may leave in its
  // thread's storage; the calling thread only waits.
  // One processor (or a build without threads, as in a browser): all on the calling thread.
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    const std::size_t helpers = std::min<std::size_t>(threads, bands.size());
    try {
      for (std::size_t i = 0; i < helpers; ++i) {
        // Raises the same exception type as a refused thread start, so a test goes through the
        // real fallback below.
        if (gFailThreadStarts)
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        pool.emplace_back([&work] {
          work();
          SDL_TLSCleanup();
        });
      }
    } catch (const std::system_error& error) {
      // Without a thread the pictures still get drawn, only more slowly.
      static bool logged = false;
      if (!logged) {
        logged = true;
        Log::Error(std::string("pictures: cannot start a drawing thread (") + error.what() + "); " +
                   std::to_string(pool.size()) + " started, the rest is drawn on the main thread");
      }
      // Threads already started keep running; this call shares their counter and takes only bands
      // nobody has claimed.
      work();
    }
    // Needed before any surface is read, and also because destroying a std::thread that is still
    // joinable ends the program.
    for (auto& thread : pool) thread.join();
  }

  // Put the bands together.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    RasterJob& job = jobs[i];
    if (!drawable[i]) {
      job.error = OutOfBounds(job.naturalWidth, job.naturalHeight);
      continue;
    }
    SDL_Surface* whole = nullptr;
    bool failed = false;
    for (Band& band : bands) {
      if (band.job != i) continue;
      if (band.surface == nullptr) {
        // The loop goes on after a failure so that the job's other surfaces are still freed or
        // collected.
        failed = true;
        continue;
      }
      if (band.svg.empty()) {
        whole = band.surface;
        // Ownership moves to whole, with no copy made for an uncut picture.
        band.surface = nullptr;
        continue;
      }
      if (whole == nullptr) {
        whole = SDL_CreateRGBSurfaceWithFormat(0, rasterWidths[i], rasterHeights[i], 32,
                                               SDL_PIXELFORMAT_ARGB8888);
      }
      if (whole != nullptr) {
        // Copies the pixels with their alpha as they are; blending would mix see-through pixels
        // with the empty target.
        SDL_SetSurfaceBlendMode(band.surface, SDL_BLENDMODE_NONE);
        // Clipped to the planned size, so a surface that came out a row taller cannot paint over
        // the band below.
        SDL_Rect source{0, 0, std::min(band.surface->w, rasterWidths[i]),
                        std::min(band.surface->h, band.rows)};
        SDL_Rect target{0, band.top, source.w, source.h};
        SDL_BlitSurface(band.surface, &source, whole, &target);
      }
      SDL_FreeSurface(band.surface);
      band.surface = nullptr;
    }
    // One missing band fails the whole picture, rather than leaving a gap in it.
    if (failed) {
      if (whole != nullptr) SDL_FreeSurface(whole);
      job.error = "the SVG reader could not draw it";
      continue;
    }
    job.result = job.exact ? Fit(whole, job.width, job.height) : whole;
  }
}

namespace {
// Starts each cache file, followed by width and height as int32_t and then the rows, 4 bytes per
// pixel without padding. A new layout needs a different mark, or Load would take old files for new
// ones.
constexpr char kCacheMagic[4] = {'D', 'R', 'P', '1'};

// The second parameter lets calls be chained: FileOf passes the document's hash as the start value
// for the size text, so the name depends on both.
uint64_t Fnv1a(std::string_view text, uint64_t hash = 1469598103934665603ull) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}
}  // namespace

std::filesystem::path RasterDiskCache::FileOf(const RasterJob& job) const {
  // A job for 720 x 1280 with exact set gives text starting "720x1280=|". The marks keep exact and
  // covering results apart, as well as the wanted and the natural size.
  const std::string size = std::to_string(job.width) + "x" + std::to_string(job.height) +
                           (job.exact ? "=" : "") + "|" + std::to_string(job.naturalWidth) + "x" +
                           std::to_string(job.naturalHeight);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.argb",
                static_cast<unsigned long long>(Fnv1a(size, Fnv1a(job.svg))));
  return _folder / name;
}

// False is a plain miss: the job is left unchanged and can be drawn as usual. On success the
// caller owns the new surface in job.result.
bool RasterDiskCache::Load(RasterJob& job) const {
  if (_folder.empty() || static_cast<long>(job.width) * job.height < kMinimumPixels) return false;
  std::ifstream file(FileOf(job), std::ios::binary);
  if (!file) return false;
  char magic[4];
  int32_t size[2];
  // The sizes are checked before the surface is made, so a damaged header cannot ask for a huge
  // one.
  if (!file.read(magic, 4) || std::memcmp(magic, kCacheMagic, 4) != 0 ||
      !file.read(reinterpret_cast<char*>(size), sizeof size) || size[0] <= 0 || size[1] <= 0 ||
      size[0] > 16384 || size[1] > 16384) {
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, size[0], size[1], 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return false;
  bool complete = true;
  // Read row by row because the surface's rows may be padded while those in the file are not.
  for (int row = 0; row < size[1] && complete; ++row) {
    complete =
        static_cast<bool>(file.read(static_cast<char*>(surface->pixels) + row * surface->pitch,
                                    static_cast<std::streamsize>(size[0]) * 4));
  }
  // Bytes left over mean that the file does not match its header, so it is refused just like one
  // that is too short.
  if (!complete || file.peek() != std::char_traits<char>::eof()) {
    SDL_FreeSurface(surface);
    return false;
  }
  job.result = surface;
  return true;
}

void RasterDiskCache::Store(const RasterJob& job) const {
  if (_folder.empty() || job.result == nullptr ||
      static_cast<long>(job.width) * job.height < kMinimumPixels)
    return;
  std::error_code error;
  std::filesystem::create_directories(_folder, error);
  const auto target = FileOf(job);
  // Written under another name in the same folder and renamed when done, so Load does not find a
  // half-written picture under the final name.
  const auto partial = target.string() + ".part";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    const int32_t size[2]{job.result->w, job.result->h};
    file.write(kCacheMagic, 4);
    file.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int row = 0; row < job.result->h; ++row) {
      file.write(static_cast<const char*>(job.result->pixels) + row * job.result->pitch,
                 static_cast<std::streamsize>(job.result->w) * 4);
    }
    // A folder that could not be made or a file that did not open also shows up here, as the
    // stream is then in a failed state.
    if (!file) {
      Log::Debug("picture cache: " + partial + " not written; pictures are drawn afresh next time");
      file.close();
      std::filesystem::remove(partial, error);
      return;
    }
  }
  std::filesystem::rename(partial, target, error);
  if (error) {
    std::filesystem::remove(partial, error);
    return;
  }
  // A few dozen files at most: window sizes come and go, the oldest go first. Leftovers of a
  // write that was cut short go too.
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (const auto& entry : std::filesystem::directory_iterator(_folder, error)) {
    if (entry.path().extension() == ".argb")
      files.emplace_back(entry.last_write_time(error), entry.path());
    if (entry.path().extension() == ".part" && entry.path() != partial)
      std::filesystem::remove(entry.path(), error);
  }
  if (files.size() <= kMaximumFiles) return;
  // Pairs sort by time first, so the oldest files lead. With two files over the limit, the loop
  // removes indexes 0 and 1.
  std::sort(files.begin(), files.end());
  for (std::size_t i = 0; i + kMaximumFiles < files.size(); ++i)
    std::filesystem::remove(files[i].second, error);
}

}  // namespace platform::sdl
