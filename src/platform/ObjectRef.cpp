/*
 * Stores an object's id and instance number, and resolves them through the current engine.
 */
#include "platform/ObjectRef.h"

#include "platform/Engine.h"

namespace platform {

ObjectRef::ObjectRef(const GameObject* object) {
  if (object == nullptr) return;
  _id = object->Id();
  _instance = object->InstanceId();
}

GameObject* ObjectRef::Get() const {
  const Engine* engine = Engine::Current();
  if (_instance == 0 || engine == nullptr) return nullptr;
  GameObject* object = engine->FindById(_id);
  // A different object may now answer to the id; its instance number gives it away.
  if (object == nullptr || object->InstanceId() != _instance || object->IsMarkedForDestroy())
    return nullptr;
  return object;
}

}  // namespace platform
