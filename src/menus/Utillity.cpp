#include "menus/Utillity.h"

#include "platform/GameObject.h"
#include "platform/Tween.h"

namespace {
constexpr platform::Vec3 Uniform(float value) { return {value, value, value}; }
}  // namespace

void Utillity::ButtonDown(platform::GameObject* tr) {
  if (tr == nullptr) return;
  platform::Tween::ScaleTo(tr, Uniform(kPressedScale), kPressSeconds);
}

void Utillity::ButtonUp(platform::GameObject* tr) {
  if (tr == nullptr) return;
  platform::Tween::ScaleTo(tr, Uniform(1.0f), kPressSeconds);
}

void Utillity::Punch(platform::GameObject* tr) {
  if (tr == nullptr) return;
  // Finishing the running animations first keeps a press during a press from stacking scales.
  platform::Tween::Kill(tr, true);
  tr->localScale = Uniform(1.0f);
  platform::Tween::PunchScale(tr, Uniform(kPunchStrength), kPunchSeconds, 1, 1.0f);
}
