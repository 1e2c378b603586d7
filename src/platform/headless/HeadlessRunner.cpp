/*
 * Steps the engine without a window, unpaced until the in-flight callback reports real I/O, then
 * at most one frame per 1/60 s of wall time.
 */
#include "platform/headless/HeadlessRunner.h"

#include <cmath>
#include <thread>

#include "platform/Engine.h"
#include "platform/Http.h"

namespace platform {

HeadlessRunner::HeadlessRunner(Engine& engine)
    : _engine(engine), _ioInFlight([] { return http::Client::Instance().AnyInFlight(); }) {}

bool HeadlessRunner::ProcessEvents() {
  if (StopRequested()) return false;
  const bool pace = _ioInFlight && _ioInFlight();
  if (pace) {
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kFrameSeconds));
    // The first paced frame skips the wait and just stamps _lastFrame, which is unset or stale by
    // then.
    if (_pacing) std::this_thread::sleep_until(_lastFrame + frame);
    _lastFrame = std::chrono::steady_clock::now();
  }
  _pacing = pace;
  return true;
}

uint64_t HeadlessRunner::RunFrames(uint64_t count) {
  uint64_t run = 0;
  while (run < count && RunBackendFrame(_engine, *this, kFrameSeconds)) ++run;
  return run;
}

void HeadlessRunner::RunSeconds(double seconds) {
  // 0.02 s is 1.2 frames and runs 2; the 1e-6 keeps a tiny rounding excess from adding a frame.
  const auto frames = static_cast<uint64_t>(std::ceil(seconds / kFrameSeconds - 1e-6));
  RunFrames(frames);
}

}  // namespace platform
