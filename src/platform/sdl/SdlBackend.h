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
  // True while a start-up screen is up: it is drawn only once it has been up a moment, a frame
  // a routine waits for runs at once, and the wait for a reply ends as soon as it is in.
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
  // How the loop should wait before the next frame, decided after a frame was shown.
  struct NextFrame {
    enum class Kind {
      Now,      // at once (a routine waits for a single frame during start-up)
      Display,  // at the display's rate: something moves or the player is at it
      Sockets,  // until a reply of a request in flight comes in, at most `seconds`
      Events,   // until input or a window change comes in, at most `seconds`
    };
    Kind kind{Kind::Display};
    double seconds{0.0};
  };
  NextFrame PlanNextFrame() const;
  // Frames shown on the screen since the window opened (a frame in which nothing changed is not
  // shown again).
  uint64_t Presents() const { return _presents; }
  // Writes the drawn frame's pixels to `path` (PNG); false with `error` set.
  bool SavePicture(const std::string& path, std::string* error) const;

 private:
  void PublishScreen();
  void Draw(Engine& engine);
  // Waits as PlanNextFrame says, from the start of the frame just run.
  void WaitForNextFrame();

  Engine& _engine;
  WindowOptions _options;
  std::unique_ptr<Window> _window;
  std::unique_ptr<Renderer> _renderer;
  std::unique_ptr<InputRouter> _input;
  MixerSoundPlayer* _sounds{nullptr};  // owned by the sound service while the window is open
  std::chrono::steady_clock::time_point _opened{};
  std::chrono::steady_clock::time_point _frameStart{};
  std::chrono::steady_clock::time_point _lastInput{};
  uint64_t _presents{0};
  bool _frameChanged{false};    // the frame just drawn differs from the one on the screen
  bool _startupCleared{false};  // the start-up colour is on the window
  bool _lastShown{false};       // the last frame was shown (something had changed)
  bool _visible{true};
  bool _drawnOnce{false};
  bool _soundsLoaded{false};
  bool _open{false};
};

}  // namespace platform::sdl
