#include "platform/Widgets.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace platform {
namespace {
std::function<void(Button&)>& PressFeedback() {
  static std::function<void(Button&)> feedback;
  return feedback;
}
}  // namespace

bool Button::Press() {
  if (!IsActiveAndEnabled() || !interactable) return false;
  if (const Engine* engine = Engine::Current(); engine && engine->CoveringBlocker(*gameObject())) {
    return false;
  }
  if (PressFeedback()) PressFeedback()(*this);
  InvokeListeners();
  return true;
}

void Button::SetPressFeedback(std::function<void(Button&)> feedback) {
  PressFeedback() = std::move(feedback);
}

}  // namespace platform
