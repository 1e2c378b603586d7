/*
 * Computes the game's animations as poses from the seconds since a state began, with no state kept
 * between calls, so the same time gives the same pose. Register files each function under its
 * state name, with a still pose and a length. The mascot's idle actions go another way: their clip
 * carries only a length, and SampleIdleAction supplies the motion.
 */
#include "play/GameClips.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace GameClips {
namespace {
using platform::Color;
using platform::Pose;

// One full turn in radians: kTau * seconds / 2.4 completes a swing every 2.4 s.
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

constexpr float kBenarJumpEnd = 0.78f;
constexpr float kSalahShakeEnd = 0.9f;
constexpr float kWrongAnswerSeconds = 0.6f;
constexpr float kTambahBantuanSeconds = 0.8f;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
float Lerp(float from, float to, float amount) { return from + (to - from) * amount; }
// Fast at first, then slowing: halfway through, 0.5 gives 0.75.
float EaseOut(float amount) { return 1.0f - (1.0f - amount) * (1.0f - amount); }

Color LerpColor(const Color& from, const Color& to, float amount) {
  return {Lerp(from.r, to.r, amount), Lerp(from.g, to.g, amount), Lerp(from.b, to.b, amount),
          Lerp(from.a, to.a, amount)};
}

// Width shrinks as height grows, which keeps the body's bulk. The shift of 1.2 radians makes the
// stretch run about 0.46 s ahead of the bob.
Pose Breathing(float seconds) {
  Pose pose;
  const float phase = kTau * seconds / 2.4f;
  pose.offsetY = 3.0f * std::sin(phase);
  pose.scaleY = 1.0f + 0.015f * std::sin(phase + 1.2f);
  pose.scaleX = 1.0f - 0.008f * std::sin(phase + 1.2f);
  return pose;
}

Pose Benar(float seconds) {
  Pose pose;
  if (seconds < 0.12f) {  // crouch before the jump
    const float amount = EaseOut(seconds / 0.12f);
    pose.scaleY = Lerp(1.0f, 0.86f, amount);
    pose.scaleX = Lerp(1.0f, 1.08f, amount);
  } else if (seconds < 0.62f) {  // in the air
    const float amount = (seconds - 0.12f) / 0.5f;
    // The factor 4a(1 - a) is 0 at both ends and 1 in the middle, so the jump peaks at 80 at 0.37
    // s and is back on the ground at 0.62 s, where the landing squash starts.
    pose.offsetY = 80.0f * 4.0f * amount * (1.0f - amount);
    pose.scaleY = Lerp(1.1f, 1.0f, amount);
    pose.scaleX = Lerp(0.94f, 1.0f, amount);
  } else if (seconds < kBenarJumpEnd) {  // landing squash
    const float amount = (seconds - 0.62f) / (kBenarJumpEnd - 0.62f);
    const float squash = std::sin(std::numbers::pi_v<float> * amount);
    pose.scaleY = 1.0f - 0.1f * squash;
    pose.scaleX = 1.0f + 0.06f * squash;
  } else {  // happy sway with little hops, for as long as the state lasts
    // Counting from the jump's end starts the sway at zero, so it follows the landing without a
    // jerk. The absolute sine gives two hops per sway, one every 0.45 s.
    const float phase = kTau * (seconds - kBenarJumpEnd) / 0.9f;
    pose.rotation = 4.0f * std::sin(phase);
    pose.offsetY = 10.0f * std::abs(std::sin(phase));
  }
  return pose;
}

Pose Salah(float seconds) {
  Pose pose;
  if (seconds < kSalahShakeEnd) {
    // Fades to 0 at 0.9 s, so the shake dies out before this branch stops applying.
    const float fade = 1.0f - seconds / kSalahShakeEnd;
    pose.rotation = 7.0f * std::sin(kTau * seconds * 3.5f) * fade;
    pose.offsetX = 6.0f * std::sin(kTau * seconds * 3.5f) * fade;
  }
  // The droop settles in during the shake and stays.
  const float droop = EaseOut(Clamp01(seconds / kSalahShakeEnd));
  pose.offsetY = -8.0f * droop;
  pose.scaleY *= 1.0f - 0.05f * droop;
  pose.scaleX *= 1.0f + 0.02f * droop;
  return pose;
}

constexpr platform::Color kWrongTint{1.0f, 0.42f, 0.42f, 1.0f};

Pose WrongAnswer(float seconds) {
  Pose pose;
  if (seconds >= kWrongAnswerSeconds) return pose;
  // Drives both shake and colour: the tint starts fully red and is back to white when the clip
  // ends.
  const float fade = 1.0f - seconds / kWrongAnswerSeconds;
  pose.offsetX = 16.0f * std::sin(kTau * seconds * 6.0f) * fade;
  pose.tint = LerpColor({1.0f, 1.0f, 1.0f, 1.0f}, kWrongTint, fade);
  return pose;
}

// With less motion the rows do not shake, but they still turn red for the clip's length: the
// colour says "wrong", it is not movement.
Pose WrongAnswerStill() {
  Pose pose;
  pose.tint = kWrongTint;
  return pose;
}

Pose VideoAvailable(float seconds) {
  Pose pose;
  // Kept between 0 and 1, so the button swells to 1.07 and never shrinks below its own size.
  const float pulse = 0.5f + 0.5f * std::sin(kTau * seconds / 1.1f);
  pose.scaleX = pose.scaleY = 1.0f + 0.07f * pulse;
  // The wiggle fills the first 0.45 s of every 2.2 s, which is two pulses, so it starts at the
  // same point of the pulse each time.
  const float cycle = std::fmod(seconds, 2.2f);
  if (cycle < 0.45f) pose.rotation = 9.0f * std::sin(kTau * cycle * 3.0f) * (1.0f - cycle / 0.45f);
  return pose;
}

Pose VideoIdle() {
  Pose pose;
  pose.tint = {0.62f, 0.62f, 0.62f, 1.0f};
  pose.alpha = 0.9f;
  return pose;
}

Pose TambahBantuan(float seconds) {
  Pose pose;
  if (seconds >= kTambahBantuanSeconds) return pose;
  const float fade = 1.0f - seconds / kTambahBantuanSeconds;
  // Two full swings fit into the 0.8 s. The first peaks near 0.1 s, where fade is 0.875 and the
  // scale about 1.31.
  const float swing = std::sin(kTau * seconds * 2.5f) * fade;
  pose.scaleX = pose.scaleY = 1.0f + 0.35f * swing;
  pose.offsetY = 14.0f * std::sin(std::numbers::pi_v<float> * seconds / kTambahBantuanSeconds);
  pose.tint = LerpColor({1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.86f, 0.3f, 1.0f}, fade);
  return pose;
}
}  // namespace

void Register() {
  using platform::Clip;
  using platform::AnimationClips::Register;
  // Length 0 goes to the states that loop or hold, having no end of their own.
  Register(std::string(kDorimbaIdle), Clip{Breathing, {}, 0.0f});
  Register(std::string(kDorimbaBenar), Clip{Benar, {}, 0.0f});
  // At exactly kSalahShakeEnd the shake is over and the droop complete, so the still pose is the
  // one the moving clip settles into.
  Register(std::string(kDorimbaSalah), Clip{Salah, Salah(kSalahShakeEnd), 0.0f});
  Register(std::string(kWrongAnswer), Clip{WrongAnswer, WrongAnswerStill(), kWrongAnswerSeconds});
  Register(std::string(kVideoAvailable), Clip{VideoAvailable, {}, 0.0f});
  Register(std::string(kVideoIdle), Clip{[](float) { return VideoIdle(); }, VideoIdle(), 0.0f});
  Register(std::string(kTambahBantuan), Clip{TambahBantuan, {}, kTambahBantuanSeconds});
  // The trigger moves the mascot's rig, not the object: its clip only gives the length.
  Register(std::string(kIdleActionTrigger), Clip{nullptr, {}, kIdleActionSeconds});
}

Pose SampleIdleAction(int aksiLucu, float seconds) {
  Pose pose;
  if (seconds < 0.0f || seconds >= kIdleActionSeconds) return pose;
  const float amount = seconds / kIdleActionSeconds;
  if (aksiLucu == 1) {  // spin: a hop with a full turn
    // Eases in and out: a quarter of the way through, turn is 0.156, about 56 degrees. It ends on
    // a full 360, so the switch to the identity pose afterwards does not show.
    const float turn = amount * amount * (3.0f - 2.0f * amount);
    pose.rotation = 360.0f * turn;
    pose.offsetY = 40.0f * std::sin(std::numbers::pi_v<float> * amount);
  } else {  // wave: the arm waves (see the rig); the body rocks along
    pose.rotation = 3.0f * std::sin(kTau * amount * 2.0f) * (1.0f - amount);
  }
  return pose;
}

}  // namespace GameClips
