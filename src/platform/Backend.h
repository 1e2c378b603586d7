#pragma once

#include <chrono>
#include <string>

namespace platform {

class Engine;

// What the game runs on: a desktop window, the headless driver or a browser page. The frame
// loop is the same for all of them (RunBackendFrame); a backend only brings its own events in
// and its own picture out.
class Backend {
 public:
  virtual ~Backend() = default;
  // Opens what the game is shown on (a window, a canvas); false with `error` set (one line).
  virtual bool Open(std::string* error) = 0;
  // Takes in what arrived since the last frame (input, window changes) before the frame runs;
  // false once the player closed the game.
  virtual bool ProcessEvents() = 0;
  // Shows the frame just drawn and keeps to the display's rate where the backend has one.
  virtual void Present() = 0;
  // Commits what must not be lost and closes what Open opened; safe to call more than once.
  virtual void Shutdown() = 0;
};

// One frame through `backend`: its events, `seconds` of game time, the picture shown. False
// (and no frame run) when the player closed the game or the game asked to quit.
bool RunBackendFrame(Engine& engine, Backend& backend, float seconds);

// Game time for backends that follow the real clock: the time since the previous tick, at most
// kMaxFrameSeconds, so that after a stall the game slows instead of jumping ahead. A still
// screen waits up to a fifth of a second between frames; that passes in full.
class FrameClock {
 public:
  static constexpr float kMaxFrameSeconds = 0.25f;
  float Tick();
  // Real seconds since the last tick.
  double SinceTick() const;

 private:
  std::chrono::steady_clock::time_point _last{std::chrono::steady_clock::now()};
};

}  // namespace platform
