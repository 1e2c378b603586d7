#include "menus/SoundToggle.h"

#include "core/StringManager.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"

bool SoundToggle::SoundOn() {
  return platform::Settings().GetInt(StringManager::AudioPrefs, 1) != 0;
}

void SoundToggle::Awake() { platform::Audio::SetMuted(!SoundOn()); }

void SoundToggle::OnEnable() { ShowState(); }

void SoundToggle::Update() { ShowState(); }

void SoundToggle::Toggle() {
  const bool on = !SoundOn();
  platform::Settings().SetInt(StringManager::AudioPrefs, on ? 1 : 0);
  platform::Settings().Flush();
  platform::Audio::SetMuted(!on);
  // Turning sound on answers with a sound, so the player hears that it worked.
  if (on) platform::Audio::Play("sfxConfirm");
  ShowState();
}

void SoundToggle::ShowState() {
  const char* picture = SoundOn() ? "Art/icon_sound_on" : "Art/icon_sound_off";
  if (_icon != nullptr && _icon->picture != picture) _icon->picture = picture;
}
