#pragma once

#include "platform/Component.h"

// The achievements button: opens the games service's achievements screen (signing in first
// when the player is not signed in).
class Button_GPGAchievements : public platform::Component {
 public:
  // The button's press handler.
  void ShowAchievement();
};
