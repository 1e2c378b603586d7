#if DORIMBA_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/Resources.h"
#include "platform/sdl/SdlRaster.h"
#include "support/LogCapture.h"

namespace {
using platform::sdl::RasterJob;

uint32_t PixelOf(const SDL_Surface* surface, int x, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                           y * surface->pitch)[x];
}

// The largest difference of two pixels' channels, colours weighed by their opacity (the colour
// of a transparent pixel does not show).
int LargestChannelDifference(uint32_t a, uint32_t b) {
  const int alphaA = static_cast<int>(a >> 24);
  const int alphaB = static_cast<int>(b >> 24);
  int largest = std::abs(alphaA - alphaB);
  for (int shift = 0; shift < 24; shift += 8) {
    const int colourA = static_cast<int>((a >> shift) & 0xFF) * alphaA / 255;
    const int colourB = static_cast<int>((b >> shift) & 0xFF) * alphaB / 255;
    largest = std::max(largest, std::abs(colourA - colourB));
  }
  return largest;
}

// Regression: a large picture drawn in bands on several threads must match the picture drawn
// whole, without seams or shifted rows where the bands meet. (Long diagonal strokes are left
// out: the SVG reader places them a little differently whatever the band.)
TEST(SvgRaster, BandsDrawnInParallelMatchThePictureDrawnWhole) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"360\" height=\"640\" viewBox=\"0 0 720 1280\">"
      "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1280\" gradientUnits=\"userSpaceOnUse\">"
      "<stop offset=\"0\" stop-color=\"#FFD27A\"/><stop offset=\"1\" stop-color=\"#F08A3C\"/></linearGradient></defs>"
      "<rect width=\"720\" height=\"1280\" fill=\"url(#g)\"/>";
  // Stripes and dots at fractional places, across every band boundary (clear of the reader's
  // sample rows, where a rounding could flip one sample either way).
  for (int i = 0; i < 40; ++i) {
    svg += "<rect x=\"" + std::to_string(17.37 * i) + "\" y=\"" + std::to_string(31.73 * i) +
           "\" width=\"200\" height=\"9.5\" fill=\"#2A6\"/>";
    svg += "<circle cx=\"" + std::to_string(700 - 16.1 * i) + "\" cy=\"" +
           std::to_string(12 + 31.9 * i) + "\" r=\"7.3\" fill=\"#FFFFFF\"/>";
  }
  svg += "</svg>";
  std::string error;
  SDL_Surface* whole = platform::sdl::Rasterize(svg, 720, 1280, true, 360.0f, 640.0f, &error);
  ASSERT_NE(whole, nullptr) << error;
  std::vector<RasterJob> jobs(1);
  jobs[0].svg = svg;
  jobs[0].width = 720;
  jobs[0].height = 1280;
  jobs[0].exact = true;
  jobs[0].naturalWidth = 360.0f;
  jobs[0].naturalHeight = 640.0f;
  platform::sdl::RasterizeAll(jobs);
  ASSERT_NE(jobs[0].result, nullptr) << jobs[0].error;
  ASSERT_EQ(jobs[0].result->w, 720);
  ASSERT_EQ(jobs[0].result->h, 1280);
  // Edges that fall on one of the reader's five sample rows of a pixel may round either way:
  // at most one sample's worth, at few pixels. A band out of place would differ everywhere.
  int largest = 0;
  long differing = 0;
  for (int y = 0; y < 1280; ++y) {
    for (int x = 0; x < 720; ++x) {
      const int difference =
          LargestChannelDifference(PixelOf(whole, x, y), PixelOf(jobs[0].result, x, y));
      largest = std::max(largest, difference);
      differing += difference > 3;
    }
  }
  EXPECT_LE(largest, 255 / 5 + 1);
  EXPECT_LT(differing, 720L * 1280L / 500);
  SDL_FreeSurface(whole);
  SDL_FreeSurface(jobs[0].result);
}

TEST(SvgRaster, ABandIsADocumentOfItsOwnRows) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='200' viewBox='0 0 50 100'><rect/></svg>";
  const std::string band = platform::sdl::SvgBand(svg, 200, 100, 50);  // 2 pixels a unit
  float width = 0.0f;
  float height = 0.0f;
  ASSERT_TRUE(platform::sdl::SvgNaturalSize(band, width, height)) << band;
  EXPECT_FLOAT_EQ(width, 100.0f);
  EXPECT_FLOAT_EQ(height, 25.0f);
  EXPECT_NE(band.find("viewBox=\"0.000000 25.000000 50.000000 12.500000\""), std::string::npos)
      << band;
  EXPECT_NE(band.find("<rect/>"), std::string::npos);
  // Without a view box (or with one of other proportions) there is no band: drawn whole.
  EXPECT_TRUE(platform::sdl::SvgBand("<svg width='10' height='10'></svg>", 10, 0, 5).empty());
  EXPECT_TRUE(
      platform::sdl::SvgBand("<svg width='10' height='10' viewBox='0 0 10 20'></svg>", 10, 0, 5)
          .empty());
}

TEST(SvgRaster, ABrokenDocumentFailsWithAReason) {
  std::vector<RasterJob> jobs(2);
  jobs[0].svg = "this is not a picture";
  jobs[0].width = jobs[0].height = 64;
  jobs[1].svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' fill='#f00'/></svg>";
  jobs[1].width = jobs[1].height = 16;
  jobs[1].exact = true;
  platform::sdl::RasterizeAll(jobs);
  EXPECT_EQ(jobs[0].result, nullptr);
  EXPECT_FALSE(jobs[0].error.empty());
  ASSERT_NE(jobs[1].result, nullptr);
  EXPECT_EQ(PixelOf(jobs[1].result, 8, 8), 0xFFFF0000u);
  SDL_FreeSurface(jobs[1].result);
}

RasterJob RedSquare(int size) {
  RasterJob job;
  job.svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' fill='#f00'/></svg>";
  job.width = job.height = size;
  job.exact = true;
  job.naturalWidth = job.naturalHeight = 8.0f;
  return job;
}

// A thread that could not be created (the rasteriser's pool under a memory limit) aborted the
// game. The pictures must still be drawn, on the calling thread.
TEST(SvgRaster, PicturesAreDrawnOnTheCallingThreadWhenNoThreadCanStart) {
  test_support::LogCapture log;
  platform::sdl::FailThreadStartsForTesting(true);
  std::vector<RasterJob> jobs{RedSquare(1024), RedSquare(16), RedSquare(300)};
  platform::sdl::RasterizeAll(jobs);
  platform::sdl::FailThreadStartsForTesting(false);
  for (const RasterJob& job : jobs) {
    ASSERT_NE(job.result, nullptr) << job.width << ": " << job.error;
    EXPECT_EQ(job.result->w, job.width);
    EXPECT_EQ(PixelOf(job.result, job.width / 2, job.height - 1), 0xFFFF0000u) << job.width;
    SDL_FreeSurface(job.result);
  }
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_TRUE(log.Contains("error", "pictures: cannot start a drawing thread"));
  }
}

// A picture declaring an extreme size crashed every start (a root of 1e30 x 1e-30 cast an
// infinite size to int), and 100000 x 1 asked for a raster that the system killed at 24 GB.
// Sizes are checked before rasterising: a document that cannot be drawn fails with a reason,
// one that can is drawn within the pixel cap, in its proportions.
TEST(SvgRaster, DeclaredSizesAreCheckedAndEveryRasterIsCapped) {
  struct Case {
    const char* width;
    const char* height;
    int askedWidth;
    int askedHeight;
    bool drawn;
  };
  const Case cases[] = {
      {"1e30", "1e-30", 100, 100, false}, {"1e-30", "1e30", 100, 100, false},
      {"100000", "1", 100, 100, false},   {"1", "100000", 64, 64, false},
      {"1e39", "8", 64, 64, false},       {"nan", "8", 64, 64, false},
      {"200", "1", 100, 100, true},       {"4000", "3000", 40000, 30000, true},
      {"8", "8", 1000000, 1000000, true}, {"8", "8", 0, -5, true},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(std::string(item.width) + " x " + item.height + " asked at " +
                 std::to_string(item.askedWidth) + " x " + std::to_string(item.askedHeight));
    const std::string svg = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='") +
                            item.width + "' height='" + item.height + "'><rect width='" +
                            item.width + "' height='" + item.height + "' fill='#f00'/></svg>";
    float naturalWidth = 0.0f;
    float naturalHeight = 0.0f;
    if (!platform::sdl::SvgNaturalSize(svg, naturalWidth, naturalHeight))
      naturalWidth = naturalHeight = 0.0f;
    for (const bool exact : {false, true}) {
      std::vector<RasterJob> jobs(1);
      jobs[0].svg = svg;
      jobs[0].width = item.askedWidth;
      jobs[0].height = item.askedHeight;
      jobs[0].exact = exact;
      jobs[0].naturalWidth = naturalWidth;
      jobs[0].naturalHeight = naturalHeight;
      platform::sdl::RasterizeAll(jobs);
      std::string error;
      SDL_Surface* single = platform::sdl::Rasterize(svg, item.askedWidth, item.askedHeight, exact,
                                                     naturalWidth, naturalHeight, &error);
      for (SDL_Surface* surface : {jobs[0].result, single}) {
        if (!item.drawn) {
          EXPECT_EQ(surface, nullptr);
          continue;
        }
        ASSERT_NE(surface, nullptr) << jobs[0].error << error;
        EXPECT_LE(static_cast<long>(surface->w) * surface->h, platform::sdl::kMostRasterPixels);
        EXPECT_LE(std::max(surface->w, surface->h), platform::sdl::kMostRasterSide);
        if (!exact && naturalWidth > 0.0f) {
          const double drawn = static_cast<double>(surface->w) / surface->h;
          const double declared = static_cast<double>(naturalWidth) / naturalHeight;
          EXPECT_NEAR(drawn / declared, 1.0, 0.02) << surface->w << " x " << surface->h;
        }
        EXPECT_EQ(PixelOf(surface, surface->w / 2, surface->h / 2), 0xFFFF0000u);
      }
      if (!item.drawn) {
        EXPECT_FALSE(jobs[0].error.empty());
        EXPECT_FALSE(error.empty());
      }
      SDL_FreeSurface(jobs[0].result);
      SDL_FreeSurface(single);
    }
  }
}

TEST(PictureDiskCache, KeepsLargePicturesAndRefusesDamagedFiles) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("dorimba-picture-cache-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const platform::sdl::RasterDiskCache cache(folder);
  std::vector<RasterJob> jobs{RedSquare(256), RedSquare(16)};
  platform::sdl::RasterizeAll(jobs);
  for (const auto& job : jobs) cache.Store(job);
  RasterJob again = RedSquare(256);
  ASSERT_TRUE(cache.Load(again));
  ASSERT_NE(again.result, nullptr);
  EXPECT_EQ(again.result->w, 256);
  EXPECT_EQ(PixelOf(again.result, 100, 100), 0xFFFF0000u);
  SDL_FreeSurface(again.result);
  RasterJob small = RedSquare(16);  // cheap to draw again: not kept
  EXPECT_FALSE(cache.Load(small));
  RasterJob otherSize = RedSquare(300);
  EXPECT_FALSE(cache.Load(otherSize));

  // A file cut short is a miss, not a picture with garbage in it.
  for (const auto& entry : fs::directory_iterator(folder)) fs::resize_file(entry.path(), 1000);
  RasterJob damaged = RedSquare(256);
  EXPECT_FALSE(cache.Load(damaged));
  EXPECT_EQ(damaged.result, nullptr);

  // Old files make room beyond the limit.
  for (int size = 200;
       size < 200 + static_cast<int>(platform::sdl::RasterDiskCache::kMaximumFiles) + 5; ++size) {
    std::vector<RasterJob> one{RedSquare(size)};
    platform::sdl::RasterizeAll(one);
    cache.Store(one[0]);
    SDL_FreeSurface(one[0].result);
  }
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    files += entry.path().extension() == ".argb";
  EXPECT_EQ(files, platform::sdl::RasterDiskCache::kMaximumFiles);
  for (auto& job : jobs) SDL_FreeSurface(job.result);
  fs::remove_all(folder);
}

}  // namespace
#endif
