/*
 * Keeps one process-wide reference to a button's game object and looks the button up again at each
 * use, both for a direct press and for the Escape binding.
 */
#include "core/AndroidBackButtonHandler.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/KeyRouter.h"
#include "platform/Widgets.h"

platform::Button* AndroidBackButtonHandler::ActionButton() {
  return _actionButton.Get<platform::Button>();
}

void AndroidBackButtonHandler::RegisterActionButton(platform::Button* btn) {
  // A null `btn` leaves an empty reference, which clears the registration.
  _actionButton = platform::ObjectRef(btn != nullptr ? btn->gameObject() : nullptr);
}

bool AndroidBackButtonHandler::OnBackButtonPressed() {
  platform::Button* button = ActionButton();
  return button != nullptr && button->Press();
}

void AndroidBackButtonHandler::OnEnable() {
  if (auto* engine = platform::Engine::Current()) {
    // The router is handed a lookup, not the current button, so registering need not come before
    // enabling.
    engine->Keys().Bind(platform::Key::Escape,
                        platform::KeyRouter::ButtonFrom([] { return ActionButton(); }));
  }
}

void AndroidBackButtonHandler::OnDisable() {
  // Only the key binding goes; the registered button stays for the next enable.
  if (auto* engine = platform::Engine::Current()) engine->Keys().Unbind(platform::Key::Escape);
}
