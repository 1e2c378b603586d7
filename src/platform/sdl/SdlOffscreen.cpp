/*
 * Draws an engine's object tree into a surface in memory and writes pictures out as PNG. An
 * Offscreen makes its surface, software renderer and Renderer in that order, each built on the one
 * before, and stops at the first failure with the reason in _error. Render draws through that
 * chain, while SavePng and the pixel readers look straight at the surface. SaveScreenshot keeps
 * one Offscreen between calls, whereas SaveRendererPicture reads pixels back from a renderer it is
 * handed.
 */
#include "platform/sdl/SdlOffscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform::sdl {

Offscreen::Offscreen(int width, int height) : _width(width), _height(height) {
  _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (_surface == nullptr) {
    _error = std::string("offscreen surface not made: ") + SDL_GetError();
    Log::Error(_error);
    return;
  }
  _renderer = SDL_CreateSoftwareRenderer(_surface);
  if (_renderer == nullptr) {
    _error = std::string("software renderer not made: ") + SDL_GetError();
    Log::Error(_error);
    return;
  }
  // Reached only with a working renderer, so Ok() also means that _drawer is set, which Render
  // relies on.
  _drawer = std::make_unique<Renderer>(_renderer);
  _drawer->SetIncremental(true);
}

Offscreen::~Offscreen() {
  // Reverse order of making: the drawer uses the SDL renderer, and that renderer draws into the
  // surface.
  _drawer.reset();
  if (_renderer != nullptr) SDL_DestroyRenderer(_renderer);
  if (_surface != nullptr) SDL_FreeSurface(_surface);
}

bool Offscreen::TextReady() const { return _drawer != nullptr && _drawer->TextReady(); }

bool Offscreen::Render(const Engine& engine) {
  if (!Ok()) return false;
  _drawer->Draw(engine, CanvasView::Fit(static_cast<float>(_width), static_cast<float>(_height)));
  // SDL may queue drawing commands; without the flush, SavePng and Pixel could read the surface
  // before the frame has reached it.
  SDL_RenderFlush(_renderer);
  return true;
}

namespace {
// The PNG is made in memory and written with every step checked: the image library's own file
// writing does not look at write errors, so a full disk was reported as success.
std::size_t AppendToString(SDL_RWops* context, const void* bytes, std::size_t size,
                           std::size_t count) {
  // SDL wants the number of items back, not bytes: size 4 and count 10 append 40 bytes and return
  // 10.
  auto* target = static_cast<std::string*>(context->hidden.unknown.data1);
  target->append(static_cast<const char*>(bytes), size * count);
  return count;
}
Sint64 NoSize(SDL_RWops*) { return -1; }
Sint64 NoSeek(SDL_RWops*, Sint64, int) { return -1; }
std::size_t NoRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }
int CloseStringWriter(SDL_RWops* context) {
  // Frees the stream alone; the string it filled belongs to SavePng.
  SDL_FreeRW(context);
  return 0;
}

bool WriteBytes(const std::filesystem::path& file, const std::string& bytes, std::string* error) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    if (error) *error = "PNG not written to " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  // The flush brings out errors on bytes still buffered, while they can be reported.
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  // Kept now because fclose may change errno. If only the close fails, the message uses the newer
  // errno instead.
  const int problem = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    if (error)
      *error =
          "PNG not written to " + file.string() + ": " + std::strerror(written ? errno : problem);
    return false;
  }
  return true;
}
}  // namespace

bool Offscreen::SavePng(const std::filesystem::path& file, std::string* error) const {
  if (!Ok()) {
    if (error) *error = _error;
    return false;
  }
  // c_str() ends at the first NUL, so a name like "a", NUL, "b.png" would silently write to "a".
  if (file.native().find('\0') != std::string::npos) {
    if (error) *error = "PNG not written: the file name holds a NUL character";
    return false;
  }
  std::string png;
  SDL_RWops* writer = SDL_AllocRW();
  if (writer == nullptr) {
    if (error) *error = std::string("PNG not made: ") + SDL_GetError();
    return false;
  }
  writer->type = SDL_RWOPS_UNKNOWN;
  writer->hidden.unknown.data1 = &png;
  writer->write = AppendToString;
  writer->size = NoSize;
  writer->seek = NoSeek;
  writer->read = NoRead;
  writer->close = CloseStringWriter;
  // The 1 hands the stream over to the library, which closes it through CloseStringWriter, so it
  // is not freed here.
  if (IMG_SavePNG_RW(_surface, writer, 1) != 0 || png.empty()) {
    if (error) *error = "PNG not made: " + std::string(IMG_GetError());
    return false;
  }
  return WriteBytes(file, png, error);
}

uint32_t Offscreen::Pixel(int x, int y) const {
  if (_surface == nullptr || x < 0 || y < 0 || x >= _width || y >= _height) return 0;
  // The pitch is a row's length in bytes and may exceed 4 * width, so the step is made on bytes
  // before the cast to pixels.
  const auto* row = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x];
}

std::size_t Offscreen::DistinctColours() const {
  std::unordered_set<uint32_t> colours;
  for (int y = 0; y < _height; ++y) {
    // Alpha is forced to full, so 0x00FF0000 and 0xFFFF0000 count as one colour.
    for (int x = 0; x < _width; ++x) colours.insert(Pixel(x, y) | 0xFF000000u);
  }
  return colours.size();
}

bool SaveScreenshot(const Engine& engine, const std::filesystem::path& file, std::string* error) {
  // Kept for the whole run so pictures and text are rasterised once.
  static Offscreen* offscreen = new Offscreen();
  if (!offscreen->Ok()) {
    if (error) *error = offscreen->Error();
    return false;
  }
  offscreen->Render(engine);
  return offscreen->SavePng(file, error);
}

bool SaveRendererPicture(SDL_Renderer* renderer, const std::filesystem::path& file,
                         std::string* error) {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
    if (error) *error = std::string("window picture not taken: ") + SDL_GetError();
    return false;
  }
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  // Each step runs only if the one before succeeded, so a null picture is never read into.
  bool written = picture != nullptr &&
                 SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels,
                                      picture->pitch) == 0 &&
                 IMG_SavePNG(picture, file.string().c_str()) == 0;
  if (!written && error)
    *error = "window picture not written to " + file.string() + ": " + SDL_GetError();
  if (picture != nullptr) SDL_FreeSurface(picture);
  return written;
}

}  // namespace platform::sdl
