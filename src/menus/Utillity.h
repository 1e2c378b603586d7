#pragma once

namespace platform {
class GameObject;
}

// Scale animations for button feedback, shared by every screen.
class Utillity {
 public:
  static constexpr float kPressedScale = 1.2f;
  static constexpr float kPressSeconds = 0.025f;
  static constexpr float kPunchStrength = 1.2f;
  static constexpr float kPunchSeconds = 0.2f;

  // Grows `tr` to kPressedScale on every axis over kPressSeconds.
  static void ButtonDown(platform::GameObject* tr);
  // Returns `tr` to scale 1 over kPressSeconds.
  static void ButtonUp(platform::GameObject* tr);
  // Ends every running animation of `tr` at its end state, resets the scale to 1, then punches
  // it by kPunchStrength and back to 1 over kPunchSeconds.
  static void Punch(platform::GameObject* tr);
};
