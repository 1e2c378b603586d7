#pragma once

#include "platform/Component.h"

namespace platform {
class Image;
}

// The title screen's sound switch. The choice is the player's sound setting
// (PlayerSettings::SoundOn), which the settings popup and Ctrl+M change as well; the icon
// follows whichever changed it.
class SoundToggle : public platform::Component {
 public:
  platform::Image* _icon{nullptr};

  static bool SoundOn();
  void Toggle();

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void ShowState();
};
