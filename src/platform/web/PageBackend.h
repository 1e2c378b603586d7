#pragma once

#include <string>

#include "platform/Backend.h"
#include "platform/sdl/SdlBackend.h"

namespace platform::web {

// The browser page as a backend: the page's canvas is the SDL window (SDL's Emscripten video
// driver brings touch, mouse and keyboard in), drawn by WebGL so it is sharp at the device's
// pixel ratio. The page's animation frames set the pace; the save folder is copied to the
// browser's storage after every commit and when the page is hidden or left. The browser's
// "prefers-reduced-motion", read once when the page opens, is the system's motion preference.
class PageBackend : public Backend {
 public:
  PageBackend(Engine& engine, sdl::WindowOptions options);

  bool Open(std::string* error) override;
  bool ProcessEvents() override;
  void Present() override;
  void Shutdown() override;
  // When the page's loop should run the next frame (the window's plan; the page does the wait).
  sdl::WindowBackend::NextFrame PlanNextFrame() const { return _window.PlanNextFrame(); }

 private:
  sdl::WindowBackend _window;
  bool _shownOnce{false};
};

// Sends one line to the page's script (`Module.dorimbaPage.<what>(text)`): "ready" when the
// first frame is shown, "failed" with the reason when the game cannot start.
void TellPage(const char* what, const std::string& text);

}  // namespace platform::web
