#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Component.h"

namespace platform {

// Plays named states, holds integer parameters and fires triggers. What a state looks like is
// animation content that the drawing backend reads (state name and time in state).
class Animator : public Component {
 public:
  // Plays `state` on `layer` from `normalizedTime` (0 = its start).
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
  void SetInteger(std::string_view name, int32_t value) { _integers[std::string(name)] = value; }
  int32_t GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);

  const std::string& CurrentState(int layer = 0) const;
  float StateTime(int layer = 0) const;
  // How often `state` was started; triggers count under their own name.
  int32_t PlayCount(std::string_view state) const;
  int32_t TriggerCount(std::string_view name) const;
  const std::string& LastTrigger() const { return _lastTrigger; }
  // Time since the last trigger fired (for idle-action playback).
  float TriggerTime() const { return _triggerTime; }

 protected:
  void Update() override;

 private:
  struct LayerState {
    std::string state;
    float time{0.0f};
  };
  std::map<int, LayerState> _layers;
  std::map<std::string, int32_t, std::less<>> _integers;
  std::map<std::string, int32_t, std::less<>> _playCounts;
  std::map<std::string, int32_t, std::less<>> _triggerCounts;
  std::string _lastTrigger;
  float _triggerTime{0.0f};
};

class PartRig;

// A skeleton drawn from parts, dressed in a named skin. The rig (the game's) says which parts
// there are and how they pose; without one nothing is drawn.
class SkeletonAnimation : public Component {
 public:
  void SetSkin(std::string_view skin) { _skin = std::string(skin); }
  const std::string& Skin() const { return _skin; }
  void SetRig(std::shared_ptr<const PartRig> rig) { _rig = std::move(rig); }
  const PartRig* Rig() const { return _rig.get(); }

 private:
  std::string _skin;
  std::shared_ptr<const PartRig> _rig;
};

}  // namespace platform
