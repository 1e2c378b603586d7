#pragma once

#include <utility>

#include "platform/Engine.h"

namespace platform {

// Makes UI objects from a template. Objects taken from it are destroyed by their users rather
// than returned, so it is a factory with the template kept in one place.
class ObjectPool {
 public:
  explicit ObjectPool(Prefab prefab) : _prefab(std::move(prefab)) {}
  GameObject* Get(GameObject* parent) const {
    Engine* engine = Engine::Current();
    return engine == nullptr ? nullptr : engine->Instantiate(_prefab, parent);
  }

 private:
  Prefab _prefab;
};

}  // namespace platform
