/*
 * Runs the settings popup: a press stores the choice in PlayerSettings, and ShowChoices then reads
 * the settings back to light the buttons. The popup keeps no copy of the settings, so repeating
 * this each frame also picks up changes made elsewhere.
 */
#include "menus/SettingsPopup.h"

#include "core/AndroidBackButtonHandler.h"
#include "core/PlayerSettings.h"
#include "platform/GameObject.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"

namespace {
constexpr platform::Color kChosen{1.0f, 1.0f, 1.0f, 1.0f};
constexpr platform::Color kNotChosen{0.62f, 0.62f, 0.62f, 1.0f};

// A button is lit when being the first of the pair agrees with firstChosen. With firstChosen
// false, the first button gives true == false and is dimmed, the second false == false and is lit.
void Light(const SettingsPopup::Choice& choice, bool firstChosen) {
  for (platform::Button* button : {choice.first, choice.second}) {
    if (button == nullptr) continue;
    const bool chosen = (button == choice.first) == firstChosen;
    if (auto* image = button->gameObject()->GetComponent<platform::Image>())
      image->color = chosen ? kChosen : kNotChosen;
  }
}
}  // namespace

void SettingsPopup::Update() { ShowChoices(); }

void SettingsPopup::Open() {
  ShowChoices();
  gameObject()->SetActive(true);
  AndroidBackButtonHandler::RegisterActionButton(_closeButton);
}

void SettingsPopup::Close() {
  // Without this check, closing a hidden popup would hand the back key to the return button.
  if (!gameObject()->ActiveSelf()) return;
  gameObject()->SetActive(false);
  AndroidBackButtonHandler::RegisterActionButton(_returnButton);
}

bool SettingsPopup::IsOpen() const { return gameObject()->ActiveInHierarchy(); }

void SettingsPopup::ChooseSound(bool on) {
  PlayerSettings::SetSoundOn(on);
  // Turning sound on answers with a sound, so the player hears that it worked.
  if (on) platform::Audio::Play("sfxConfirm");
  ShowChoices();
}

// True picks the second button of the pair here and in ChooseMotion, whereas in ChooseSound it
// picks the first.
void SettingsPopup::ChooseTextSize(bool besar) {
  PlayerSettings::SetTextSize(besar ? TextSize::Besar : TextSize::Normal);
  platform::Audio::Play("sfxConfirm");
  ShowChoices();
}

void SettingsPopup::ChooseMotion(bool kurangi) {
  PlayerSettings::SetMotion(kurangi ? MotionSetting::Kurangi : MotionSetting::Normal);
  platform::Audio::Play("sfxConfirm");
  ShowChoices();
}

void SettingsPopup::ShowChoices() {
  Light(_sound, PlayerSettings::SoundOn());
  Light(_textSize, PlayerSettings::GetTextSize() == TextSize::Normal);
  Light(_motion, PlayerSettings::GetMotion() == MotionSetting::Normal);
}
