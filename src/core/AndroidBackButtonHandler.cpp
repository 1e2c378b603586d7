/*
 * Each frame, Update checks whether the Escape key has just gone down and, if so, runs the
 * listeners of the button last registered, which is held as a reference to its game object, not to
 * the widget.
 */
#include "core/AndroidBackButtonHandler.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Widgets.h"

platform::Button* AndroidBackButtonHandler::ActionButton() { return _actionButton.Get<platform::Button>(); }

void AndroidBackButtonHandler::RegisterActionButton(platform::Button* btn) {
  _actionButton = platform::ObjectRef(btn != nullptr ? btn->gameObject() : nullptr);
}

void AndroidBackButtonHandler::OnBackButtonPressed() {
  platform::Button* button = ActionButton();
  if (button == nullptr || !button->IsActiveAndEnabled()) return;
  button->InvokeListeners();
}

void AndroidBackButtonHandler::Update() {
  if (platform::Input::GetKeyDown(platform::Key::Escape)) OnBackButtonPressed();
}
