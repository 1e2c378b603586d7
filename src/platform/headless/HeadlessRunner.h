#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Backend.h"

namespace platform {

class Engine;

// The backend with no window and no sound: steps the engine in fixed 1/60 s frames. While real
// I/O is in flight (an HTTP request), frames are paced to real time so that a game-time budget
// never runs out faster than the request could be answered. Input arrives from the automation
// driver or a test, queued between frames.
class HeadlessRunner : public Backend {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  // Paced while the HTTP client has a request in flight.
  explicit HeadlessRunner(Engine& engine);
  // Tells whether real I/O is in flight; frames are paced while it returns true.
  // Asked before every frame: once it returns true (a termination signal) no further frame
  // runs, so a long run of frames ends at once.
  void SetStopRequest(std::function<bool()> stop) { _stop = std::move(stop); }
  bool StopRequested() const { return _stop && _stop(); }
  // Runs up to `count` frames; the frames run (fewer when the game quits or a stop is asked).
  uint64_t RunFrames(uint64_t count);
  // Runs whole frames until `seconds` of game time have passed.
  void RunSeconds(double seconds);

  // Nothing to open or close; the pacing wait happens before the frame, so the frame's HTTP
  // poll sees whatever arrived meanwhile.
  bool Open(std::string*) override { return true; }
  bool ProcessEvents() override;
  void Present() override {}
  void Shutdown() override {}

 private:
  Engine& _engine;
  std::function<bool()> _ioInFlight;
  std::function<bool()> _stop;
  std::chrono::steady_clock::time_point _lastFrame{};
  bool _pacing{false};
};

}  // namespace platform
