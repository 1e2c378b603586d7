#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/Sound.h"

namespace platform::sdl {

// Sound effects through SDL2_mixer: "Sounds/<name>.wav" from the data folder, loaded on first
// use. With no audio device, a missing file or while muted, playing is silent, never a failure.
// The mute flag lives in the settings store under `muteKey`: 0 = sound off, anything else or
// no value = on.
class MixerSoundPlayer : public SoundPlayer {
 public:
  // Opens the audio device; a failure is logged once and leaves the player silent.
  explicit MixerSoundPlayer(std::string muteKey);
  ~MixerSoundPlayer() override;
  MixerSoundPlayer(const MixerSoundPlayer&) = delete;
  MixerSoundPlayer& operator=(const MixerSoundPlayer&) = delete;

  void Play(std::string_view name) override;
  bool HasDevice() const { return _device; }
  // Loads every effect now, so the first press of a button does not wait for the disk.
  void Preload(std::span<const std::string_view> names);

 private:
  struct Chunks;
  std::string _muteKey;
  std::unique_ptr<Chunks> _chunks;
  bool _device{false};
  bool _audioStarted{false};
};

// The eight effects of the game.
inline constexpr std::array<std::string_view, 8> kGameSounds{
    "sfxConfirm", "sfxCancel", "sfxPopUp", "sfxKeyDown", "sfxHint", "sfxCorrect", "sfxApplause", "sfxWrong"};

// Whether the settings store says the sound is off.
bool SoundMuted(std::string_view muteKey);
// Turns the sound on or off, in the store (committed) and in the player.
void SetSoundMuted(std::string_view muteKey, bool muted);

}  // namespace platform::sdl
