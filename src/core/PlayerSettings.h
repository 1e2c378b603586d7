#pragma once

#include <cstdint>
#include <string_view>

#include "core/StringManager.h"

// The player's own settings ("Pengaturan"): sound, text size and motion. Each is kept in the
// settings store and applied at once when it changes; Apply puts the stored choices into
// effect when a run or a scene starts.
enum class TextSize : int32_t { Normal = 0, Besar = 1 };
enum class MotionSetting : int32_t { Normal = 0, Kurangi = 1 };

namespace PlayerSettings {
// Settings-store keys. Sound shares "Audio" (1 = on, 0 = off) with the sound player.
inline constexpr const char* kSoundKey = StringManager::AudioPrefs;
inline constexpr const char* kTextSizeKey = "TextSize";
inline constexpr const char* kMotionKey = "Motion";
// "Besar" draws the texts that follow the text size about a quarter larger.
inline constexpr float kBesarTextScale = 1.25f;

bool SoundOn();
void SetSoundOn(bool on);
TextSize GetTextSize();
void SetTextSize(TextSize size);
// Until the player chooses, the system's own preference decides (a browser asking for less
// motion starts with Kurangi); a desktop says nothing, which is Normal.
MotionSetting GetMotion();
void SetMotion(MotionSetting motion);

// Puts the stored choices into effect: the sound player's mute and the current engine's
// text size and motion.
void Apply();

std::string_view Name(TextSize size);         // "Normal", "Besar"
std::string_view Name(MotionSetting motion);  // "Normal", "Kurangi"
}  // namespace PlayerSettings
