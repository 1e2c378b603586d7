#pragma once

#include "platform/Component.h"
#include "platform/ObjectRef.h"

namespace platform {
class Button;
}

// Turns the back key (Escape on a desktop) into a press of the one registered button. The
// screens register the button of whatever panel is in front while it shows.
class AndroidBackButtonHandler : public platform::Component {
 public:
  // Process-wide: the button the back key presses; none at start. A button that has been
  // destroyed stops counting (it reads as none).
  static platform::Button* ActionButton();

  // Makes `btn` the registered button, replacing any earlier one.
  static void RegisterActionButton(platform::Button* btn);
  // Runs the listeners of the registered button when it is active and enabled in the screen,
  // whatever its pressable state, without its press feedback. Otherwise nothing happens.
  static void OnBackButtonPressed();

 protected:
  void Update() override;

 private:
  static inline platform::ObjectRef _actionButton;
};
