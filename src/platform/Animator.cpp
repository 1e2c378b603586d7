/*
 * Records what each layer plays and which trigger fired last, and moves their clocks on by the
 * frame time. Play and SetTrigger restart a clock and count the start, and Update advances it. A
 * state stays current, its time still growing, until Play puts another on the same layer.
 */
#include "platform/Animator.h"

#include "platform/Engine.h"

namespace platform {

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  LayerState& entry = _layers[layer];
  entry.state = std::string(state);
  entry.time = normalizedTime;
  ++_playCounts[entry.state];
}

int32_t Animator::GetInteger(std::string_view name) const {
  auto found = _integers.find(name);
  return found == _integers.end() ? 0 : found->second;
}

void Animator::SetTrigger(std::string_view name) {
  _lastTrigger = std::string(name);
  _triggerTime = 0.0f;
  ++_triggerCounts[_lastTrigger];
}

const std::string& Animator::CurrentState(int layer) const {
  // Static, so that the returned reference stays valid after the call for a layer that has played
  // nothing.
  static const std::string kNone;
  auto found = _layers.find(layer);
  return found == _layers.end() ? kNone : found->second.state;
}

float Animator::StateTime(int layer) const {
  auto found = _layers.find(layer);
  return found == _layers.end() ? 0.0f : found->second.time;
}

int32_t Animator::PlayCount(std::string_view state) const {
  auto found = _playCounts.find(state);
  return found == _playCounts.end() ? 0 : found->second;
}

int32_t Animator::TriggerCount(std::string_view name) const {
  auto found = _triggerCounts.find(name);
  return found == _triggerCounts.end() ? 0 : found->second;
}

void Animator::Update() {
  const float dt = Time::deltaTime();
  for (auto& [layer, entry] : _layers) entry.time += dt;
  // Runs before the first trigger too, so TriggerTime means something only once LastTrigger is not
  // empty.
  _triggerTime += dt;
}

}  // namespace platform
