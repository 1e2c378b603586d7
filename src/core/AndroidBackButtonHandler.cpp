#include "core/AndroidBackButtonHandler.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Widgets.h"

namespace {
// Rides on the registered button's object so that the registration forgets the button when
// the object is freed, instead of keeping a dangling pointer for the rest of the process.
class ActionButtonWatch : public platform::Component {
 public:
  explicit ActionButtonWatch(platform::Button* watched) : _watched(watched) {}
  ~ActionButtonWatch() override {
    if (AndroidBackButtonHandler::ActionButton == _watched) AndroidBackButtonHandler::ActionButton = nullptr;
  }

 private:
  platform::Button* _watched;
};
}  // namespace

void AndroidBackButtonHandler::RegisterActionButton(platform::Button* btn) {
  ActionButton = btn;
  if (btn == nullptr) return;
  platform::GameObject* object = btn->gameObject();
  if (object->GetComponent<ActionButtonWatch>() == nullptr) object->AddComponent<ActionButtonWatch>(btn);
}

void AndroidBackButtonHandler::OnBackButtonPressed() {
  platform::Button* button = ActionButton;
  if (button == nullptr || button->gameObject() == nullptr) return;
  if (!button->IsActiveAndEnabled() || button->gameObject()->IsMarkedForDestroy()) return;
  button->InvokeListeners();
}

void AndroidBackButtonHandler::Update() {
  if (platform::Input::GetKeyDown(platform::Key::Escape)) OnBackButtonPressed();
}
