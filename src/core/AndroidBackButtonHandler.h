#pragma once

#include "platform/Component.h"
#include "platform/ObjectRef.h"

namespace platform {
class Button;
}

// Turns the back key (Escape on a desktop) into a press of the one registered button. The
// screens register the button of whatever panel is in front while it shows. While enabled the
// handler binds the key in the engine's key router, so the back key travels the one road every
// key travels and presses the button as a player's tap would.
class AndroidBackButtonHandler : public platform::Component {
 public:
  // Process-wide: the button the back key presses; none at start. A button that has been
  // destroyed stops counting (it reads as none).
  static platform::Button* ActionButton();

  // Makes `btn` the registered button, replacing any earlier one.
  static void RegisterActionButton(platform::Button* btn);
  // Presses the registered button as a tap would (Button::Press): a hidden, disabled, greyed
  // or covered button refuses. Returns whether it was pressed.
  static bool OnBackButtonPressed();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline platform::ObjectRef _actionButton;
};
