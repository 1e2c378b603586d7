#pragma once

#include <functional>

namespace platform {

// How the player wants the screen to read and move. The game's settings fill it in on the
// engine; the renderer and the tweens read it, so every screen follows without asking.
struct Presentation {
  // Multiplies the size of every label that follows the text size (Label::followsTextSize).
  float textScale{1.0f};
  // Decorative animations (punches, shakes, pulses, flying rewards) show their final state at
  // once; what carries meaning (the mascot's expression, a greyed button) still shows.
  bool reducedMotion{false};
};

// What the system itself says about motion, for a first start that has no choice of the
// player's yet: a browser's "prefers-reduced-motion".
enum class SystemMotionPreference {
  Unknown,       // the system says nothing (the desktop)
  NoPreference,  // the system asks for nothing special
  Reduce,        // the system asks for less motion
};

// Backends with a system preference install their query once (the browser: a media query);
// without one the answer is Unknown.
void InstallSystemMotionQuery(std::function<SystemMotionPreference()> query);
SystemMotionPreference SystemMotion();

namespace Motion {
// The one question decorative animations ask: whether the current engine's player asked for
// less motion. False without an engine.
bool Reduced();
}  // namespace Motion

}  // namespace platform
