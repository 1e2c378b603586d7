#pragma once

#include "platform/Component.h"

namespace platform {
class Image;
}

// The title screen's sound switch. The choice is kept in the settings store under
// StringManager::AudioPrefs (1 = sound on, 0 = off), where the sound player reads it.
class SoundToggle : public platform::Component {
 public:
  platform::Image* _icon{nullptr};

  static bool SoundOn();
  void Toggle();

 protected:
  void Awake() override;
  void OnEnable() override;
  // The window's Ctrl+M switches sound without this button: the icon follows every frame.
  void Update() override;

 private:
  void ShowState();
};
