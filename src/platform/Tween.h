#pragma once

#include <cstddef>
#include <vector>

#include "platform/Math.h"

namespace platform {

class GameObject;

// Scale animations of objects: scale to a value, punch, stop. They only decorate: while the
// player asks for less motion (Motion::Reduced) a new one jumps to its end state at once.
class TweenManager {
 public:
  // Animates the local scale of `target` to `to` over `duration` seconds (linear).
  void ScaleTo(GameObject* target, Vec3 to, float duration);
  // Swings the scale out by `punch` and back to where it started: `vibrato` oscillations,
  // `elasticity` (0..1) how far it swings back past the start.
  void PunchScale(GameObject* target, Vec3 punch, float duration, int vibrato, float elasticity);
  // Stops every animation of `target`; with `complete`, each jumps to its end state first.
  void Kill(GameObject* target, bool complete);
  // Stops and discards every running animation.
  void KillAll(bool complete = false);
  void Update(float deltaSeconds);
  std::size_t ActiveCount() const { return _tweens.size(); }
  std::size_t ActiveCount(const GameObject* target) const;
  // The object is being destroyed: its animations are dropped without touching it.
  void Forget(const GameObject* target);

 private:
  enum class Kind { ScaleTo, Punch };
  struct Tween {
    GameObject* target{nullptr};
    Kind kind{Kind::ScaleTo};
    Vec3 from{};
    Vec3 to{};
    float duration{0.0f};
    float elapsed{0.0f};
    int vibrato{1};
    float elasticity{1.0f};
  };
  static Vec3 ValueAt(const Tween& tween, float progress);
  void Start(const Tween& tween);
  std::vector<Tween> _tweens;
};

// Shorthands on the current engine's tweens.
namespace Tween {
void ScaleTo(GameObject* target, Vec3 to, float duration);
void PunchScale(GameObject* target, Vec3 punch, float duration, int vibrato, float elasticity);
void Kill(GameObject* target, bool complete);
void KillAll();
}  // namespace Tween

}  // namespace platform
