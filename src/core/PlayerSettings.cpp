/*
 * Reads and writes the player's sound, text size and motion choices straight through the
 * platform's settings store, keeping no copy here. Each setter goes through Store, which ends in
 * Apply, and Apply reads the choices back to set the sound player's mute and the current engine's
 * presentation.
 */
#include "core/PlayerSettings.h"

#include "platform/Engine.h"
#include "platform/Presentation.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"

namespace PlayerSettings {
namespace {
void Store(const char* key, int32_t value) {
  platform::Settings().SetInt(key, value);
  platform::Settings().Flush();
  // Apply takes its values from the store, so the write has to come first.
  Apply();
}
}  // namespace

bool SoundOn() { return platform::Settings().GetInt(kSoundKey, 1) != 0; }

void SetSoundOn(bool on) { Store(kSoundKey, on ? 1 : 0); }

// Values other than the known ones (a hand-edited store) read as Normal.
TextSize GetTextSize() {
  return platform::Settings().GetInt(kTextSizeKey, 0) == 1 ? TextSize::Besar : TextSize::Normal;
}

void SetTextSize(TextSize size) { Store(kTextSizeKey, static_cast<int32_t>(size)); }

MotionSetting GetMotion() {
  // Tells a player who never chose from one who stored 0, which GetInt with its default could not.
  if (!platform::Settings().HasKey(kMotionKey)) {
    return platform::SystemMotion() == platform::SystemMotionPreference::Reduce
               ? MotionSetting::Kurangi
               : MotionSetting::Normal;
  }
  return platform::Settings().GetInt(kMotionKey, 0) == 1 ? MotionSetting::Kurangi
                                                         : MotionSetting::Normal;
}

void SetMotion(MotionSetting motion) { Store(kMotionKey, static_cast<int32_t>(motion)); }

void Apply() {
  platform::Audio::SetMuted(!SoundOn());
  platform::Engine* engine = platform::Engine::Current();
  // Without an engine only the mute takes effect.
  if (engine == nullptr) return;
  // Read, changed and set back, so the other presentation fields keep their values.
  platform::Presentation presentation = engine->GetPresentation();
  presentation.textScale = GetTextSize() == TextSize::Besar ? kBesarTextScale : 1.0f;
  presentation.reducedMotion = GetMotion() == MotionSetting::Kurangi;
  engine->SetPresentation(presentation);
}

std::string_view Name(TextSize size) { return size == TextSize::Besar ? "Besar" : "Normal"; }

std::string_view Name(MotionSetting motion) {
  return motion == MotionSetting::Kurangi ? "Kurangi" : "Normal";
}

}  // namespace PlayerSettings
