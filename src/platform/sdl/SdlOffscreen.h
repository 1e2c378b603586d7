#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace platform {
class Engine;
}

namespace platform::sdl {

class Renderer;

// Draws the object tree with SDL's software renderer into a memory surface: no display, no
// window and no video driver needed. Used for screenshots, the review pictures and tests.
class Offscreen {
 public:
  explicit Offscreen(int width = 720, int height = 1280);
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  ~Offscreen();

  // False when the surface or the software renderer could not be made (see Error()).
  bool Ok() const { return _renderer != nullptr; }
  const std::string& Error() const { return _error; }
  // Whether labels can be drawn (the font was found and SDL_ttf started).
  bool TextReady() const;

  // Draws the engine's current tree; only what changed since the last frame is drawn again.
  bool Render(const Engine& engine);
  bool SavePng(const std::filesystem::path& file, std::string* error) const;

  int Width() const { return _width; }
  int Height() const { return _height; }
  // The colour at a pixel as 0xAARRGGBB.
  uint32_t Pixel(int x, int y) const;
  // How many different colours the picture holds (a blank picture has one or two).
  std::size_t DistinctColours() const;
  Renderer& Drawer() { return *_drawer; }

 private:
  int _width;
  int _height;
  SDL_Surface* _surface{nullptr};
  SDL_Renderer* _renderer{nullptr};
  std::unique_ptr<Renderer> _drawer;
  std::string _error;
};

// Draws the current frame of `engine` at 720 x 1280 and writes it to `file` as PNG (the
// automation driver's screenshot). The renderer and its caches are kept between calls.
bool SaveScreenshot(const Engine& engine, const std::filesystem::path& file, std::string* error);
// Writes what `renderer` has drawn so far in this frame (a window's pixels) as PNG.
bool SaveRendererPicture(SDL_Renderer* renderer, const std::filesystem::path& file,
                         std::string* error);

}  // namespace platform::sdl
