/*
 * Runs one frame in a fixed order and measures the time between frames.
 */
#include "platform/Backend.h"

#include <algorithm>

#include "platform/Engine.h"

namespace platform {

bool RunBackendFrame(Engine& engine, Backend& backend, float seconds) {
  // Quit is checked again after the events, since handling them may request it.
  if (engine.QuitRequested() || !backend.ProcessEvents() || engine.QuitRequested()) return false;
  engine.Step(seconds);
  backend.Present();
  return true;
}

float FrameClock::Tick() {
  const auto now = std::chrono::steady_clock::now();
  const float elapsed = std::chrono::duration<float>(now - _last).count();
  _last = now;
  // _last already moved to now, so time above the cap is dropped, not carried over.
  return std::clamp(elapsed, 0.0f, kMaxFrameSeconds);
}

double FrameClock::SinceTick() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - _last).count();
}

}  // namespace platform
