/*
 * Turns an SVG picture into a square PNG icon on a coloured background. IconDocument nests the
 * picture's inner markup, scaled and centred, over a filled rectangle in a new SVG document;
 * WriteIcon rasterises that document and saves it. ParseIconColour reads a colour from text. Bad
 * input gives false or an empty document, and WriteIcon puts the reason in its error string when
 * the caller passes one.
 */
#include "platform/sdl/AppIcon.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>

#include "platform/sdl/SdlRaster.h"

namespace platform::sdl {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The picture's drawing without its root element, to nest in the icon's own document.
bool Inner(std::string_view svg, std::string_view& inner) {
  const std::size_t root = svg.find("<svg");
  if (root == std::string_view::npos) return false;
  const std::size_t open = svg.find('>', root);
  // The last closing tag is taken, so nested svg elements stay whole inside the drawing.
  const std::size_t close = svg.rfind("</svg>");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  // A root that closes itself ("<svg ... />") draws nothing.
  if (svg[open - 1] == '/') return false;
  // This is a view into the caller's text, valid only as long as that text lives.
  inner = svg.substr(open + 1, close - open - 1);
  return true;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

bool ParseIconColour(std::string_view text, IconColour& colour) {
  // Only "#RGB" and "#RRGGBB" have these lengths, which also keeps the loop within the six digits.
  // The colour is not touched unless every digit parses.
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#') return false;
  int digits[6];
  for (std::size_t i = 1; i < text.size(); ++i) {
    digits[i - 1] = HexDigit(text[i]);
    if (digits[i - 1] < 0) return false;
  }
  if (text.size() == 4) {
    // Multiplying by 17 repeats the digit: "8" becomes 136, the same as "88", and "f" becomes 255.
    colour = {static_cast<uint8_t>(digits[0] * 17), static_cast<uint8_t>(digits[1] * 17),
              static_cast<uint8_t>(digits[2] * 17)};
  } else {
    colour = {static_cast<uint8_t>(digits[0] * 16 + digits[1]),
              static_cast<uint8_t>(digits[2] * 16 + digits[3]),
              static_cast<uint8_t>(digits[4] * 16 + digits[5])};
  }
  return true;
}

std::string IconDocument(std::string_view picture, int side, IconShape shape,
                         IconColour background) {
  float width = 0.0f, height = 0.0f;
  std::string_view inner;
  // The size checks come first because the scale below divides by width and height.
  if (side <= 0 || !SvgNaturalSize(picture, width, height) || width <= 0.0f || height <= 0.0f ||
      !Inner(picture, inner)) {
    return {};
  }
  // With side 500 and a 300 by 400 picture, Rounded takes the smaller of 1.4 and 1.05, giving 315
  // by 420. Maskable divides 400 by the diagonal of 500, giving 0.8 and a box of 240 by 320 whose
  // diagonal is 80% of the side.
  const double s = side;
  // Rounded: the picture spans most of the square. Maskable: its whole box (corners too) stays
  // inside the circle every launcher's mask keeps.
  const double scale =
      shape == IconShape::Rounded
          ? std::min(0.84 * s / width, 0.84 * s / height)
          : 0.80 * s / std::hypot(static_cast<double>(width), static_cast<double>(height));
  // Half of the space left over on each axis centres the picture; the Rounded example gets left
  // 92.5 and top 40.
  const double left = (s - width * scale) / 2.0;
  const double top = (s - height * scale) / 2.0;
  // Room for "#", six hex digits and the terminator.
  char fill[8];
  std::snprintf(fill, sizeof fill, "#%02X%02X%02X", background.r, background.g, background.b);
  const std::string size = std::to_string(side);
  std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" +
                    size + "\" viewBox=\"0 0 " + size + " " + size + "\">";
  doc += "<rect x=\"0\" y=\"0\" width=\"" + size + "\" height=\"" + size + "\"";
  if (shape == IconShape::Rounded)
    doc += " rx=\"" + Number(0.18 * s) + "\" ry=\"" + Number(0.18 * s) + "\"";
  doc += " fill=\"" + std::string(fill) + "\"/>";
  // SVG applies the scale to the drawing first and the translation after it, so left and top are
  // in icon pixels and are not scaled.
  doc += "<g transform=\"translate(" + Number(left) + " " + Number(top) + ") scale(" +
         Number(scale) + ")\">";
  doc += inner;
  doc += "</g></svg>";
  return doc;
}

bool WriteIcon(std::string_view picture, int side, IconShape shape, IconColour background,
               const std::filesystem::path& file, std::string* error) {
  const std::string doc = IconDocument(picture, side, shape, background);
  if (doc.empty()) {
    if (error != nullptr) *error = "the picture is not an SVG document with a size";
    return false;
  }
  std::string why;
  SDL_Surface* surface =
      Rasterize(doc, side, side, true, static_cast<float>(side), static_cast<float>(side), &why);
  if (surface == nullptr) {
    if (error != nullptr) *error = "not rasterised: " + why;
    return false;
  }
  const bool saved = IMG_SavePNG(surface, file.string().c_str()) == 0;
  // The SDL error is read before the surface is freed, as a later SDL call may replace it.
  if (!saved && error != nullptr) *error = std::string("not written: ") + SDL_GetError();
  // The surface belongs to this function and is freed whether or not the save worked.
  SDL_FreeSurface(surface);
  return saved;
}

}  // namespace platform::sdl
