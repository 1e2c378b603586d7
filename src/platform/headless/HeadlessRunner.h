#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

class Engine;

// Steps the engine in fixed 1/60 s frames with no window and no sound. While real I/O is in
// flight (an HTTP request), frames are paced to real time so that a game-time budget never
// runs out faster than the request could be answered.
class HeadlessRunner {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  explicit HeadlessRunner(Engine& engine);
  // Tells whether real I/O is in flight; frames are paced while it returns true.
  void SetRealTimePacing(std::function<bool()> ioInFlight) { _ioInFlight = std::move(ioInFlight); }
  void RunFrames(uint64_t count);
  // Runs whole frames until `seconds` of game time have passed.
  void RunSeconds(double seconds);

 private:
  void RunOneFrame();
  Engine& _engine;
  std::function<bool()> _ioInFlight;
  std::chrono::steady_clock::time_point _lastFrame{};
  bool _pacing{false};
};

}  // namespace platform
