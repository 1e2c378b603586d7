#pragma once

#include <cstdint>
#include <string>

#include "platform/GameObject.h"

namespace platform {

// An object remembered across frames that may be destroyed meanwhile: its id and instance,
// looked up afresh in the current engine on every use, never trusted from memory. It reads as
// null once the object is destroyed or marked for destruction, or when no engine runs.
class ObjectRef {
 public:
  ObjectRef() = default;
  explicit ObjectRef(const GameObject* object);

  GameObject* Get() const;
  // The object's component of type T, or null.
  template <class T>
  T* Get() const {
    GameObject* object = Get();
    return object != nullptr ? object->GetComponent<T>() : nullptr;
  }
  bool Empty() const { return _instance == 0; }
  void Reset() { *this = {}; }
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;

 private:
  std::string _id;
  uint64_t _instance{0};
};

}  // namespace platform
