/*
 * Animates the local scale of objects from one list of running tweens. ScaleTo and PunchScale
 * capture the scale at the moment of the call and go through Start; Update then advances the list,
 * and ValueAt turns progress into a scale. Targets are raw pointers, so Forget or Kill must drop
 * an object's tweens before it is freed. When several tweens share a target, the one added last
 * decides the scale of each frame. The free functions do nothing without a current engine.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Presentation.h"

namespace platform {

void TweenManager::ScaleTo(GameObject* target, Vec3 to, float duration) {
  if (target == nullptr) return;
  Tween tween;
  tween.target = target;
  tween.kind = Kind::ScaleTo;
  tween.from = target->localScale;
  tween.to = to;
  tween.duration = std::max(duration, 0.0f);
  Start(tween);
}

void TweenManager::PunchScale(GameObject* target, Vec3 punch, float duration, int vibrato,
                              float elasticity) {
  if (target == nullptr) return;
  Tween tween;
  tween.target = target;
  tween.kind = Kind::Punch;
  // The scale of this moment is the one the punch returns to. Started in the middle of another
  // tween, it would keep that in-between scale; Kill with complete beforehand settles the object
  // first.
  tween.from = target->localScale;
  tween.to = punch;
  tween.duration = std::max(duration, 0.0f);
  // At least one, since 0 would give -1 half swings below and start the punch in the wrong
  // direction.
  tween.vibrato = std::max(vibrato, 1);
  tween.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  Start(tween);
}

void TweenManager::Start(const Tween& tween) {
  // Every tween here only decorates: with less motion asked for, its end state shows at once.
  if (Motion::Reduced()) {
    // For a punch the end state is the captured start, so the scale does not change.
    tween.target->localScale = ValueAt(tween, 1.0f);
    return;
  }
  _tweens.push_back(tween);
  // A zero duration shows its end state now and leaves the list at once; the zero step does not
  // advance the other tweens.
  if (tween.duration == 0.0f) Update(0.0f);
}

Vec3 TweenManager::ValueAt(const Tween& tween, float progress) {
  progress = std::clamp(progress, 0.0f, 1.0f);
  if (tween.kind == Kind::ScaleTo) {
    return {tween.from.x + (tween.to.x - tween.from.x) * progress,
            tween.from.y + (tween.to.y - tween.from.y) * progress,
            tween.from.z + (tween.to.z - tween.from.z) * progress};
  }
  // A decaying sine: the first swing reaches the full punch, later swings back past the
  // start shrink with lower elasticity, and the curve ends exactly at the start value.
  const float halfSwings = static_cast<float>(2 * tween.vibrato - 1);
  // A vibrato of 2 makes 3 half swings: progress 1/6 gives a wave of 1, the full punch; 1/2 gives
  // -1, a swing back by elasticity times the punch; 5/6 gives 1 again.
  const float wave = std::sin(std::numbers::pi_v<float> * halfSwings * progress);
  const float backSwing = wave < 0.0f ? tween.elasticity : 1.0f;
  // The float sine of a multiple of pi is not quite 0, so the last factor forces it at the end;
  // otherwise repeated punches could let the scale drift.
  const float amplitude = wave * backSwing * (progress >= 1.0f ? 0.0f : 1.0f);
  return {tween.from.x + tween.to.x * amplitude, tween.from.y + tween.to.y * amplitude,
          tween.from.z + tween.to.z * amplitude};
}

void TweenManager::Update(float deltaSeconds) {
  for (auto& tween : _tweens) {
    tween.elapsed += deltaSeconds;
    const float progress = tween.duration <= 0.0f ? 1.0f : tween.elapsed / tween.duration;
    tween.target->localScale = ValueAt(tween, progress);
  }
  // Removed only after the loop has written the final value. ValueAt clamps progress, so a frame
  // longer than the time left does not overshoot.
  std::erase_if(_tweens, [](const Tween& tween) { return tween.elapsed >= tween.duration; });
}

void TweenManager::Kill(GameObject* target, bool complete) {
  for (auto& tween : _tweens) {
    if (tween.target == target && complete) tween.target->localScale = ValueAt(tween, 1.0f);
  }
  std::erase_if(_tweens, [target](const Tween& tween) { return tween.target == target; });
}

void TweenManager::KillAll(bool complete) {
  if (complete) {
    for (auto& tween : _tweens) tween.target->localScale = ValueAt(tween, 1.0f);
  }
  _tweens.clear();
}

std::size_t TweenManager::ActiveCount(const GameObject* target) const {
  return static_cast<std::size_t>(
      std::count_if(_tweens.begin(), _tweens.end(),
                    [target](const Tween& tween) { return tween.target == target; }));
}

void TweenManager::Forget(const GameObject* target) {
  std::erase_if(_tweens, [target](const Tween& tween) { return tween.target == target; });
}

namespace Tween {
void ScaleTo(GameObject* target, Vec3 to, float duration) {
  if (auto* engine = Engine::Current()) engine->Tweens().ScaleTo(target, to, duration);
}
void PunchScale(GameObject* target, Vec3 punch, float duration, int vibrato, float elasticity) {
  if (auto* engine = Engine::Current())
    engine->Tweens().PunchScale(target, punch, duration, vibrato, elasticity);
}
void Kill(GameObject* target, bool complete) {
  if (auto* engine = Engine::Current()) engine->Tweens().Kill(target, complete);
}
void KillAll() {
  if (auto* engine = Engine::Current()) engine->Tweens().KillAll(false);
}
}  // namespace Tween

}  // namespace platform
