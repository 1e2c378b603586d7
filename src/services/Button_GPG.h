#pragma once

#include <memory>

#include "platform/Component.h"
#include "platform/Routine.h"

// The sign-in button: hides itself as soon as the player is signed in. While it exists it
// watches the sign-in state once per frame (routine "LoginGPGS"); a press stops the watching
// and signs in, hiding the button only when that sign-in succeeds.
class Button_GPG : public platform::Component {
 public:
  static constexpr const char* kWatchTag = "LoginGPGS";

  // The button's press handler.
  void TryLogin();

 protected:
  void Start() override;

 private:
  platform::Routine LoginGPGS();
};
