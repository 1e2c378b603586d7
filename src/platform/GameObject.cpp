/*
 * Holds the tree side of objects and components, and tells the engine about changes that can start
 * or stop component work. Each setter stores its new flag before notifying, so the engine reads
 * the updated state. Components reach the engine through their owning object, while CanvasRect
 * only reads the tree.
 */
#include "platform/GameObject.h"

#include <cmath>

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/SceneKit.h"

namespace platform {

GameObject::GameObject(Engine& engine, std::string name, uint64_t instanceId)
    : _engine(engine), _name(std::move(name)), _instanceId(instanceId) {}

GameObject::~GameObject() = default;

// Searches direct children only; among equal names the earliest child wins.
GameObject* GameObject::FindChild(std::string_view name) const {
  for (const auto& child : _children) {
    if (child->_name == name) return child.get();
  }
  return nullptr;
}

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* object = this; object != nullptr; object = object->_parent) {
    if (!object->_activeSelf) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  const bool parentActive = _parent == nullptr || _parent->ActiveInHierarchy();
  _activeSelf = active;
  // Under an inactive ancestor the subtree stays inactive either way, so only the flag changes.
  if (parentActive) _engine.OnActiveChanged(*this, active);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner must be set before the engine hears of the component.
  raw->_gameObject = this;
  _components.push_back(std::move(component));
  _engine.OnComponentAttached(raw);
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  if (_gameObject != nullptr) _gameObject->_engine.OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  return _enabled && !_destroyed && _gameObject != nullptr && _gameObject->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, std::string tag) {
  // Needs an attached component, unlike SetEnabled, which also works before attachment.
  return _gameObject->_engine.StartRoutine(this, std::move(routine), std::move(tag));
}

void Component::StopRoutines(std::string_view tag) { _gameObject->_engine.StopRoutines(this, tag); }

void Component::StopAllRoutines() { _gameObject->_engine.StopAllRoutines(this); }

Rect CanvasRect(const GameObject& object) {
  // Positions are relative to the parent's centre, y up, in the parent's scaled units.
  std::vector<const GameObject*> chain;
  for (const GameObject* node = &object; node != nullptr; node = node->Parent())
    chain.push_back(node);
  float x = 0.0f;
  float y = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  // Root first, so each offset is scaled by its ancestors but not by its own scale: a root at x
  // 100 with scale 2 puts a child at x 10 on 120.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    x += (*it)->localPosition.x * scaleX;
    y += (*it)->localPosition.y * scaleY;
    scaleX *= (*it)->localScale.x;
    scaleY *= (*it)->localScale.y;
  }
  // A negative scale mirrors the object, yet its size must stay positive.
  const float width = std::abs(object.width * scaleX);
  const float height = std::abs(object.height * scaleY);
  return {canvas::kWidth * 0.5f + x - width * 0.5f, canvas::Height() * 0.5f - y - height * 0.5f,
          width, height};
}

}  // namespace platform
