#include "play/RewardFlight.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Presentation.h"
#include "platform/Widgets.h"

void RewardFlight::Start() {
  gameObject()->localPosition = _from;
  if (platform::Motion::Reduced()) Arrive();
}

void RewardFlight::Update() {
  if (_arrived) return;
  _elapsed += platform::Time::deltaTime();
  const float amount = std::clamp(_elapsed / kSeconds, 0.0f, 1.0f);
  // Eased out, with a small rise on the way, so the gain seems to hop to its counter.
  const float eased = 1.0f - (1.0f - amount) * (1.0f - amount);
  platform::Vec3 at{_from.x + (_to.x - _from.x) * eased, _from.y + (_to.y - _from.y) * eased, 0.0f};
  at.y += 40.0f * amount * (1.0f - amount);
  gameObject()->localPosition = at;
  // Fades over its last fifth.
  if (auto* label = gameObject()->GetComponentInChildren<platform::Label>()) {
    label->color.a = std::clamp((1.0f - amount) * 5.0f, 0.0f, 1.0f);
  }
  if (amount >= 1.0f) Arrive();
}

void RewardFlight::Arrive() {
  _arrived = true;
  if (_onArrival) _onArrival();
  platform::Destroy(gameObject());
}
