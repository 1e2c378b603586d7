#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Math.h"

namespace platform {
class Engine;
}

namespace platform::sdl {

class Window;
class Renderer;
class InputRouter;
class MixerSoundPlayer;

// How the desktop window is opened and what its own shortcuts keep.
struct WindowOptions {
  std::string title;
  // Drawn by the graphics card in step with the display, else by the processor.
  bool accelerated{false};
  // The settings key of the sound's on/off choice (Ctrl+M).
  std::string muteKey;
  // True while a start-up screen is up: it is drawn only once it has been up a moment, and
  // frames are not held to the display's rate (unless a request is in flight).
  std::function<bool()> startingUp;
  // Called with a drawn frame still in the window's back buffer (SavePicture keeps it), and
  // right after a frame went to the screen; for the start-up benchmark and the window checks.
  std::function<void()> beforeShow;
  std::function<void()> afterShow;
  // Whether Present waits out the rest of a display frame when there is no vsync to wait on.
  // Off where the caller's loop already keeps to the display (a page's animation frames).
  bool paceToDisplay{true};
  // Whether rasterised pictures are kept in the save folder for the next start. Off in the page:
  // its save folder is copied whole into the browser's storage and read back before each start.
  bool pictureCache{true};
  // Pictures that would take more pixels than this (0: no limit) are rasterised at a lower
  // density and scaled up when drawn. For the page, where the main thread rasterises them
  // while the player waits; only the full-screen backgrounds, soft shapes, reach it.
  long largePicturePixels{0};
  // The part of the output (pixels, y up from the bottom) not under notches, rounded corners
  // or system bars; none: the whole output. The page reads it from the browser.
  std::function<Rect(int outputWidth, int outputHeight)> safeArea;
};

// The desktop window as a backend: SDL's events in (input, window changes, F11 for full
// screen, Ctrl+M for the sound), the engine's tree drawn into the window and shown.
class WindowBackend : public Backend {
 public:
  WindowBackend(Engine& engine, WindowOptions options);
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  bool Open(std::string* error) override;
  bool ProcessEvents() override;
  void Present() override;
  void Shutdown() override;

  // Whether the window is on the screen (not minimised or hidden).
  bool Visible() const { return _visible; }
  // The system's back key (a page's back gesture arrives here): the game's back key, Escape.
  void PressBackKey();
  // Writes the drawn frame's pixels to `path` (PNG); false with `error` set.
  bool SavePicture(const std::string& path, std::string* error) const;

 private:
  void PublishScreen();
  void Draw(Engine& engine);

  Engine& _engine;
  WindowOptions _options;
  std::unique_ptr<Window> _window;
  std::unique_ptr<Renderer> _renderer;
  std::unique_ptr<InputRouter> _input;
  MixerSoundPlayer* _sounds{nullptr};  // owned by the sound service while the window is open
  std::chrono::steady_clock::time_point _opened{};
  std::chrono::steady_clock::time_point _frameStart{};
  bool _visible{true};
  bool _drawnOnce{false};
  bool _soundsLoaded{false};
  bool _open{false};
};

}  // namespace platform::sdl
