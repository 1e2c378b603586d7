#pragma once

#include <string>
#include <string_view>

#include "platform/Routine.h"

namespace platform {

class GameObject;
class Engine;

// Base of every behaviour placed on an object. The engine calls the hooks in this order:
// Awake (when the object is first active), OnEnable, Start (before the first Update),
// Update (every frame while active and enabled), OnDisable, OnDestroy.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return _gameObject; }
  bool Enabled() const { return _enabled; }
  // Enabling or disabling the component runs OnEnable / OnDisable as the object's state allows.
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Runs `routine` until its first wait, then once per frame as its waits allow. The routine is
  // stopped when this component is destroyed.
  RoutineHandle StartRoutine(Routine routine, std::string tag = {});
  void StopRoutines(std::string_view tag);
  void StopAllRoutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* _gameObject{nullptr};
  bool _enabled{true};
  bool _awoken{false};
  bool _enableCalled{false};
  bool _started{false};
  bool _destroyed{false};
};

}  // namespace platform
