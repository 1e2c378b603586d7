/*
 * Opens an SDL window with a renderer and keeps the measurements that place the canvas in it. Open
 * ends with Refresh, so a returned window already has its output size, pixel scales and view.
 * CanvasArea works from those stored values, so Refresh has to run again after a size change
 * before its result is right. Present relies on the software flag that Open takes from the
 * renderer actually obtained, not from the one asked for.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"

namespace platform::sdl {

// Each failure writes to `error` without checking it, so it must not be null. Returning early
// destroys the half-built window, whose destructor releases just what was started.
std::unique_ptr<Window> Window::Open(const std::string& title, bool accelerated,
                                     std::string* error) {
  std::unique_ptr<Window> window(new Window());
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no display could be opened (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Set only after SDL has started, so the destructor's quit is paired with a successful init.
  window->_videoStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr &&
      (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    // Such a driver shows nothing, and a window nobody sees would run forever.
    *error =
        std::string("the video driver '") + driver + "' shows no window; unset SDL_VIDEODRIVER";
    return nullptr;
  }
  // As tall as fits on the display, in the canvas's portrait proportions.
  int width = 450;
  int height = 800;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
    // With 1000 usable rows the window is 900 tall and 506 wide (900 * 9 / 16, rounded down); with
    // 1440 the cap gives 1280 by 720.
    height = std::min(1280, static_cast<int>(usable.h * 0.9f));
    width = height * 9 / 16;
  }
  window->_window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window->_window == nullptr) {
    *error = std::string("the window could not be opened (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window->_window, 180, 320);
  // The processor draws into the window's own pixels (no graphics-card texture in between).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (accelerated) {
    window->_renderer = SDL_CreateRenderer(window->_window, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (window->_renderer == nullptr) {
      Log::Debug(std::string("no accelerated renderer (") + SDL_GetError() +
                 "); drawing in software");
    }
  }
  // Reached when software was asked for or the accelerated attempt failed. The graphics card is
  // tried below only if it has not been tried already.
  if (window->_renderer == nullptr)
    window->_renderer = SDL_CreateRenderer(window->_window, -1, SDL_RENDERER_SOFTWARE);
  if (window->_renderer == nullptr && !accelerated) {
    Log::Debug(std::string("no software renderer (") + SDL_GetError() +
               "); trying the graphics card");
    window->_renderer = SDL_CreateRenderer(window->_window, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  if (window->_renderer == nullptr) {
    *error = std::string("no renderer for the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(window->_renderer, &info) == 0) {
    window->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer names vsync but does not wait for the display.
    window->_vsync = !window->_software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Log::Debug(std::string("drawing with the ") + info.name + " renderer" +
               (window->_vsync ? ", vsync" : ""));
  }
  window->Refresh();
  return window;
}

Window::~Window() {
  // The renderer draws into the window, so it goes first, and the video subsystem last.
  if (_renderer != nullptr) SDL_DestroyRenderer(_renderer);
  if (_window != nullptr) SDL_DestroyWindow(_window);
  if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const CanvasView& Window::Refresh() {
  int windowWidth = 1;
  int windowHeight = 1;
  SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
  // On a high-density display the output has more pixels than the window has units: 450 units over
  // 900 pixels give a scale of 2. If the query fails, the window size stands in.
  if (SDL_GetRendererOutputSize(_renderer, &_outputWidth, &_outputHeight) != 0) {
    _outputWidth = windowWidth;
    _outputHeight = windowHeight;
  }
  _pixelScaleX = static_cast<float>(_outputWidth) / static_cast<float>(std::max(windowWidth, 1));
  _pixelScaleY = static_cast<float>(_outputHeight) / static_cast<float>(std::max(windowHeight, 1));
  _view = CanvasView::Fit(static_cast<float>(_outputWidth), static_cast<float>(_outputHeight));
  return _view;
}

Rect Window::CanvasArea() const {
  // The view's top is measured downwards, while this rectangle starts from the bottom edge: output
  // height 1000, top 100 and height 700 leave 200 below.
  const float bottom = static_cast<float>(_outputHeight) - (_view.top + _view.height);
  return {_view.left, bottom, _view.width, _view.height};
}

void Window::ToggleFullscreen() {
  _fullscreen = !_fullscreen;
  if (SDL_SetWindowFullscreen(_window, _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Debug(std::string("full screen not changed: ") + SDL_GetError());
    // Undone on failure, so the flag keeps matching the window and the next toggle tries the same
    // change again.
    _fullscreen = !_fullscreen;
  }
  Refresh();
}

int Window::RefreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(_window);
  // SDL reports a rate of 0 when it is unknown, which also ends in the fallback of 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

void Window::Present(const std::vector<PixelRect>& regions) {
  // An empty list means a full present, not that nothing changed. A failed flush or partial update
  // falls through to it as well.
  if (_software && !regions.empty()) {
    std::vector<SDL_Rect> rects;
    rects.reserve(regions.size());
    for (const PixelRect& region : regions)
      rects.push_back({region.x, region.y, region.w, region.h});
    // The pixels are already in the window's surface once the renderer's queue is flushed; only
    // what was drawn again goes to the display server.
    if (SDL_RenderFlush(_renderer) == 0 &&
        SDL_UpdateWindowSurfaceRects(_window, rects.data(), static_cast<int>(rects.size())) == 0) {
      return;
    }
  }
  SDL_RenderPresent(_renderer);
}

}  // namespace platform::sdl
