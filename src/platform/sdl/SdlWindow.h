#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlRenderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace platform::sdl {

// The game's window: portrait, resizable, sharp on high-density displays (drawn at the
// display's pixels), F11 for full screen. The 720 x 1280 canvas is letterboxed inside it.
// Drawn either by the processor straight into the window's pixels (which stay between frames,
// so only what changed is drawn again; no graphics driver to start) or by the graphics card,
// presented in step with the display (vsync).
class Window {
 public:
  // Starts SDL video and opens the window; null with `error` set (one clear line) when there is
  // no display or no renderer.
  static std::unique_ptr<Window> Open(const std::string& title, bool accelerated,
                                      std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Renderer* Renderer() const { return _renderer; }
  SDL_Window* Handle() const { return _window; }
  // Re-reads the drawable size after a resize or a change of display; returns the canvas view.
  const CanvasView& Refresh();
  const CanvasView& View() const { return _view; }
  // Drawable pixels per window coordinate (2 on a high-density display).
  float PixelScaleX() const { return _pixelScaleX; }
  float PixelScaleY() const { return _pixelScaleY; }
  int OutputWidth() const { return _outputWidth; }
  int OutputHeight() const { return _outputHeight; }
  // The letterboxed canvas in drawable pixels, y from the bottom (the safe area of a desktop).
  Rect CanvasArea() const;
  void ToggleFullscreen();
  bool Vsync() const { return _vsync; }
  // Drawn by the processor into pixels that are kept between frames.
  bool Software() const { return _software; }
  // The display's refresh rate (frames per second), 60 when unknown.
  int RefreshRate() const;
  // Shows the drawn frame; drawn by the processor, only `regions` (output pixels) go to the
  // screen when given, else all of it.
  void Present(const std::vector<PixelRect>& regions);

 private:
  Window() = default;
  SDL_Window* _window{nullptr};
  SDL_Renderer* _renderer{nullptr};
  CanvasView _view;
  float _pixelScaleX{1.0f};
  float _pixelScaleY{1.0f};
  int _outputWidth{0};
  int _outputHeight{0};
  bool _vsync{false};
  bool _software{false};
  bool _fullscreen{false};
  bool _videoStarted{false};
};

}  // namespace platform::sdl
