#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

class Engine;

// One node of the object tree: a name, an automation id, an active flag, a local position,
// scale and size (in canvas units, relative to the parent's centre), and components.
class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& Name() const { return _name; }
  // Unique among live objects; the name, or the name with "#n" appended when the name is taken.
  const std::string& Id() const { return _id; }
  uint64_t InstanceId() const { return _instanceId; }

  GameObject* Parent() const { return _parent; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
  GameObject* FindChild(std::string_view name) const;

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const;
  // Deactivating disables the components of the subtree; reactivating enables them again.
  void SetActive(bool active);

  // Kept when another scene is loaded.
  void DontDestroyOnLoad() { _survivesSceneLoad = true; }
  bool SurvivesSceneLoad() const { return _survivesSceneLoad; }
  bool IsMarkedForDestroy() const { return _markedForDestroy; }

  Vec3 localPosition{};
  Vec3 localScale{1.0f, 1.0f, 1.0f};
  // Width and height in canvas units, for drawing and hit tests; 0 = no extent of its own.
  float width{0.0f};
  float height{0.0f};
  // A full-screen panel, popup or overlay: while it is active, the buttons drawn before it
  // (under it) cannot be pressed by a player.
  bool blocksInputBelow{false};

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& component : _components) {
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
  }

  template <class T>
  T* GetComponentInChildren() const {
    if (auto* own = GetComponent<T>()) return own;
    for (const auto& child : _children) {
      if (auto* found = child->GetComponentInChildren<T>()) return found;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

 private:
  friend class Engine;
  friend class Component;
  GameObject(Engine& engine, std::string name, uint64_t instanceId);
  void Attach(std::unique_ptr<Component> component);

  Engine& _engine;
  std::string _name;
  std::string _id;
  uint64_t _instanceId{0};
  GameObject* _parent{nullptr};
  std::vector<std::unique_ptr<GameObject>> _children;
  std::vector<std::unique_ptr<Component>> _components;
  bool _activeSelf{true};
  bool _survivesSceneLoad{false};
  bool _markedForDestroy{false};
};

// The object's box on the 720 x 1280 canvas after its own and every parent's position and
// scale (animation poses left out): left, top, width and height in canvas pixels, origin at
// the top left, y down. An object without a size of its own is a point.
Rect CanvasRect(const GameObject& object);

}  // namespace platform
