#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace platform::sdl {

// The icon a browser puts on the home screen, made from one of the game's pictures.
enum class IconShape {
  Rounded,   // "any": the picture on a rounded square, transparent corners
  Maskable,  // the background fills the square and the picture stays inside the middle circle
             // (40 % of the side in radius), so any mask a launcher cuts keeps all of it
};

struct IconColour {
  uint8_t r{0}, g{0}, b{0};
};

// "#RRGGBB" (or "#RGB") to a colour; false for anything else.
bool ParseIconColour(std::string_view text, IconColour& colour);

// The SVG document of a `side` x `side` icon: the background, then `picture` (an SVG document
// with a size or view box) scaled to fit and centred. Empty when the picture cannot be read.
std::string IconDocument(std::string_view picture, int side, IconShape shape,
                         IconColour background);

// Rasterises that document with the game's own SVG rasteriser and writes it as PNG.
bool WriteIcon(std::string_view picture, int side, IconShape shape, IconColour background,
               const std::filesystem::path& file, std::string* error);

}  // namespace platform::sdl
