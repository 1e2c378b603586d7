#include "platform/KeyRouter.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace platform {
namespace {
bool PressById(Engine& engine, const std::string& id) {
  GameObject* object = engine.FindById(id);
  if (object == nullptr) return false;
  auto* button = object->GetComponent<Button>();
  return button != nullptr && button->Press();
}

bool PressByAction(Engine& engine, std::string_view action) {
  Button* target = nullptr;
  engine.ForEachObject([&](GameObject& object) {
    if (target != nullptr || !object.ActiveInHierarchy()) return;
    auto* button = object.GetComponent<Button>();
    if (button != nullptr && button->action == action && button->interactable && button->Enabled() &&
        engine.CoveringBlocker(object) == nullptr) {
      target = button;
    }
  });
  return target != nullptr && target->Press();
}
}  // namespace

bool PressOnScreenKeyFor(Engine& engine, Key key) {
  if (key <= Key::Z) return PressById(engine, "key/" + std::string(Input::KeyName(key)));
  if (key == Key::Backspace) return PressById(engine, "key/delete");
  if (key == Key::Return) return PressByAction(engine, "ButtonLanjutaja");
  return false;
}

}  // namespace platform
