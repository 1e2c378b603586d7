#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/Math.h"

// A gain or a cost ("+3", "+10", "-5") moving between the riddle and a counter of the header,
// then gone. Decoration only: the counters already show the new values. With reduced motion
// nothing flies; the arrival happens at once.
class RewardFlight : public platform::Component {
 public:
  static constexpr float kSeconds = 0.8f;

  platform::Vec3 _from{};
  platform::Vec3 _to{};
  // Runs once when the flight arrives (the counter's pop).
  std::function<void()> _onArrival;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Arrive();
  float _elapsed{0.0f};
  bool _arrived{false};
};
