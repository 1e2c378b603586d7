// The home-screen icons of the web page, made from the game's logo by the build.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/AppIcon.h"
#include "platform/sdl/SdlRaster.h"

namespace {

using platform::sdl::IconColour;
using platform::sdl::IconShape;

// The background colour the tests ask for. IsBackground compares against it, so Render and the
// checks have to share this one constant.
constexpr IconColour kGold{0xFF, 0xC9, 0x4A};

std::string Logo() {
  std::ifstream in(DORIMBA_SOURCE_DIR "/data/Art/logo.svg", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Pixel {
  uint8_t r, g, b, a;
};

// Rows are stepped by pitch, which counts bytes and can exceed width times pixel size. Reading a
// uint32_t requires a surface with 4 bytes per pixel, and SDL_GetRGBA then sorts out the channel
// order from the surface's format.
Pixel At(SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
  Pixel p{};
  SDL_GetRGBA(value, surface->format, &p.r, &p.g, &p.b, &p.a);
  return p;
}

// Allows 2 steps of rounding per channel, so green 0xC9 (201) passes from 199 to 203. Alpha has to
// be exactly 255, so a half-transparent gold pixel does not count as background.
bool IsBackground(const Pixel& p) {
  return p.a == 255 && std::abs(p.r - kGold.r) <= 2 && std::abs(p.g - kGold.g) <= 2 &&
         std::abs(p.b - kGold.b) <= 2;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A null result
// therefore reaches the caller, which has to check it before use, and the caller frees the
// surface.
SDL_Surface* Render(IconShape shape, int side) {
  const std::string doc = platform::sdl::IconDocument(Logo(), side, shape, kGold);
  EXPECT_FALSE(doc.empty());
  std::string error;
  SDL_Surface* surface = platform::sdl::Rasterize(doc, side, side, true, side, side, &error);
  EXPECT_NE(surface, nullptr) << error;
  return surface;
}

struct Drawn {
  int logoPixels{0};
  double farthest{0.0};  // from the centre, of any pixel that is not plain background
};

// Needs a square surface, since the centre is taken from the width alone. Partly transparent edge
// pixels count as drawn.
Drawn Measure(SDL_Surface* surface) {
  Drawn drawn;
  const double centre = surface->w / 2.0;
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      const Pixel p = At(surface, x, y);
      if (p.a == 0 || IsBackground(p)) continue;
      ++drawn.logoPixels;
      // The 0.5 measures from the middle of the pixel: at side 192 the centre is 96, and column 0
      // lies 95.5 away from it.
      drawn.farthest = std::max(drawn.farthest, std::hypot(x + 0.5 - centre, y + 0.5 - centre));
    }
  }
  return drawn;
}

class AppIconTest : public ::testing::TestWithParam<int> {};

// A maskable icon whose logo reached past the middle circle would be cut by a round launcher
// mask; one with transparent corners would show black or white corners there.
TEST_P(AppIconTest, TheMaskableIconFillsTheSquareAndKeepsTheLogoInsideTheSafeCircle) {
  const int side = GetParam();
  SDL_Surface* icon = Render(IconShape::Maskable, side);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->w, side);
  EXPECT_EQ(icon->h, side);
  for (const auto& [x, y] :
       {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}, {side / 2, 1}}) {
    EXPECT_TRUE(IsBackground(At(icon, x, y))) << "at " << x << "," << y;
  }
  const Drawn drawn = Measure(icon);
  // The limit is a radius of 40% of the side, plus one pixel for softened edges: 77.8 at side 192
  // and 205.8 at 512.
  EXPECT_LE(drawn.farthest, 0.40 * side + 1.0);
  // The logo is really there and not a speck.
  EXPECT_GT(drawn.logoPixels, side * side / 8);
  SDL_FreeSurface(icon);
}

TEST_P(AppIconTest, TheRoundedIconHasClearCornersAndALargeLogo) {
  const int side = GetParam();
  SDL_Surface* icon = Render(IconShape::Rounded, side);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(At(icon, 0, 0).a, 0);
  EXPECT_EQ(At(icon, side - 1, side - 1).a, 0);
  // The middle of the top edge is still background, so the clear area is confined to the corners
  // and the shape reaches the border.
  EXPECT_TRUE(IsBackground(At(icon, side / 2, 1)));
  const Drawn drawn = Measure(icon);
  EXPECT_GT(drawn.logoPixels, side * side / 4);
  EXPECT_GT(drawn.farthest, 0.40 * side) << "the rounded icon gives the logo most of the square";
  SDL_FreeSurface(icon);
}

INSTANTIATE_TEST_SUITE_P(Sides, AppIconTest, ::testing::Values(192, 512));

TEST(AppIconFileTest, TheWrittenPngReadsBackAtItsSize) {
  // The process id keeps test processes running at the same time from writing each other's file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("dorimba-icon-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(platform::sdl::WriteIcon(Logo(), 192, IconShape::Maskable, kGold, file, &error))
      << error;
  SDL_Surface* back = IMG_Load(file.string().c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  EXPECT_EQ(back->w, 192);
  EXPECT_EQ(back->h, 192);
  SDL_FreeSurface(back);
  std::filesystem::remove(file);
}

TEST(AppIconFileTest, APictureThatIsNoSvgDocumentMakesNoIcon) {
  for (const char* picture :
       {"", "not svg", "<svg width=\"10\" height=\"10\"/>", "<svg>no size</svg>"}) {
    SCOPED_TRACE(picture);
    EXPECT_TRUE(platform::sdl::IconDocument(picture, 192, IconShape::Rounded, kGold).empty());
    std::string error;
    EXPECT_FALSE(platform::sdl::WriteIcon(picture, 192, IconShape::Rounded, kGold,
                                          "/nonexistent/x.png", &error));
    EXPECT_FALSE(error.empty());
  }
}

// The short form doubles each digit, so #0a3 means 00 AA 33. A missing hash, five digits and
// letters beyond F are refused.
TEST(AppIconFileTest, BackgroundColoursAreReadFromHexOnly) {
  struct Case {
    const char* text;
    bool ok;
    IconColour colour;
  };
  const Case cases[] = {{"#FFC94A", true, {0xFF, 0xC9, 0x4A}},
                        {"#ffc94a", true, {0xFF, 0xC9, 0x4A}},
                        {"#0a3", true, {0x00, 0xAA, 0x33}},
                        {"FFC94A", false, {}},
                        {"#FFC94", false, {}},
                        {"#GGGGGG", false, {}},
                        {"", false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IconColour colour{1, 2, 3};
    EXPECT_EQ(platform::sdl::ParseIconColour(c.text, colour), c.ok);
    if (c.ok) {
      EXPECT_EQ(colour.r, c.colour.r);
      EXPECT_EQ(colour.g, c.colour.g);
      EXPECT_EQ(colour.b, c.colour.b);
    }
  }
}

}  // namespace
