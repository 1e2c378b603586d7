#include "menus/SoundToggle.h"

#include "core/PlayerSettings.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"

bool SoundToggle::SoundOn() { return PlayerSettings::SoundOn(); }

void SoundToggle::OnEnable() { ShowState(); }

void SoundToggle::Update() { ShowState(); }

void SoundToggle::Toggle() {
  const bool on = !SoundOn();
  PlayerSettings::SetSoundOn(on);
  // Turning sound on answers with a sound, so the player hears that it worked.
  if (on) platform::Audio::Play("sfxConfirm");
  ShowState();
}

void SoundToggle::ShowState() {
  if (_icon == nullptr) return;
  const char* picture = SoundOn() ? "Art/icon_sound_on" : "Art/icon_sound_off";
  if (_icon->picture != picture) _icon->picture = picture;
}
