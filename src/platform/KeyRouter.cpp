/*
 * Turns a key going down into a button press. KeyDown queues the key as input and hands it to
 * Route, which asks the handlers and then falls back to the key's binding. A binding is resolved
 * to a button only at that moment, so one made by action follows whatever is on screen then, using
 * the same tree search the free functions offer.
 */
#include "platform/KeyRouter.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace platform {

std::vector<Button*> VisibleButtonsFor(const Engine& engine, std::string_view action) {
  std::vector<Button*> found;
  engine.ForEachObject([&](GameObject& object) {
    auto* button = object.GetComponent<Button>();
    if (button != nullptr && button->action == action && object.ActiveInHierarchy() &&
        engine.CoveringBlocker(object) == nullptr) {
      found.push_back(button);
    }
  });
  return found;
}

Button* FindPressableButton(const Engine& engine, std::string_view action) {
  for (Button* button : VisibleButtonsFor(engine, action)) {
    if (button->interactable && button->Enabled()) return button;
  }
  return nullptr;
}

void KeyRouter::Bind(Key key, Target target) { _bindings[key] = std::move(target); }
void KeyRouter::Unbind(Key key) { _bindings.erase(key); }
void KeyRouter::ClearBindings() { _bindings.clear(); }

std::size_t KeyRouter::AddHandler(Handler handler) {
  // The counter only goes up, so a token kept after its handler is gone does not remove a newer
  // one.
  const std::size_t token = _nextToken++;
  _handlers.emplace_back(token, std::move(handler));
  return token;
}

void KeyRouter::RemoveHandler(std::size_t token) {
  std::erase_if(_handlers, [token](const auto& entry) { return entry.first == token; });
}

bool KeyRouter::KeyDown(Key key) {
  if (key == Key::Unknown) return false;
  Input::QueueKeyDown(key);
  return Route(key);
}

bool KeyRouter::Route(Key key) {
  // A handler may add or remove handlers; it is asked from a copy.
  const auto handlers = _handlers;
  // Walks backwards because new handlers are appended. A handler removed during this walk is still
  // asked, since the copy keeps it.
  for (auto entry = handlers.rbegin(); entry != handlers.rend(); ++entry) {
    if (entry->second(key)) return true;
  }
  auto binding = _bindings.find(key);
  if (binding == _bindings.end()) return false;
  Button* button = nullptr;
  // `find` wins over an id, and an id over an action.
  if (binding->second.find) {
    button = binding->second.find();
  } else if (!binding->second.id.empty()) {
    GameObject* object = _engine.FindById(binding->second.id);
    button = object != nullptr ? object->GetComponent<Button>() : nullptr;
  } else {
    button = FindPressableButton(_engine, binding->second.action);
  }
  return button != nullptr && button->Press();
}

}  // namespace platform
