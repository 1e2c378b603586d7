#pragma once

#include "platform/Component.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

// The "Pengaturan" popup of the title screen: Suara (Nyala / Mati), Ukuran teks (Normal /
// Besar) and Gerakan (Normal / Kurangi), each a pair of buttons of which the chosen one is lit.
// A press stores the choice and applies it at once; "Tutup" and the back key close the popup.
class SettingsPopup : public platform::Component {
 public:
  // One pair of choices; `first` stands for on / Normal.
  struct Choice {
    platform::Button* first{nullptr};
    platform::Button* second{nullptr};
  };
  Choice _sound;
  Choice _textSize;
  Choice _motion;
  platform::Button* _closeButton{nullptr};
  // The button the back key presses again once the popup is closed.
  platform::Button* _returnButton{nullptr};

  void Open();
  void Close();
  bool IsOpen() const;

  void ChooseSound(bool on);
  void ChooseTextSize(bool besar);
  void ChooseMotion(bool kurangi);

 protected:
  // Ctrl+M and the title's sound button change the sound while the popup is open.
  void Update() override;

 private:
  void ShowChoices();
};
