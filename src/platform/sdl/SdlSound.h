#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/Sound.h"

namespace platform::sdl {

// Sound effects through SDL's own audio device, mixed here: "Sounds/<name>.wav" from the data
// folder. The device is opened and the files read when the sounds are first needed (Preload,
// after the first riddle is on screen), so the window's first frame waits for neither. With no
// audio device, a missing file or while muted, playing is silent, never a failure. The mute
// flag lives in the settings store under `muteKey`: 0 = sound off, anything else or no value = on.
class MixerSoundPlayer : public SoundPlayer {
 public:
  explicit MixerSoundPlayer(std::string muteKey);
  ~MixerSoundPlayer() override;
  MixerSoundPlayer(const MixerSoundPlayer&) = delete;
  MixerSoundPlayer& operator=(const MixerSoundPlayer&) = delete;

  void Play(std::string_view name) override;
  // Whether the audio device is open (false before the first Preload or Play, and without one).
  bool HasDevice() const { return _device != 0; }
  // Opens the device if it is not yet open (a failure is logged once and leaves the player
  // silent) and loads every effect now, so the first press of a button does not wait for the disk.
  void Preload(std::span<const std::string_view> names);
  // Effects sounding right now, and a stop for all of them.
  int Playing() const;
  void StopAll();

  // At most this many effects sound at once; a further one is dropped.
  static constexpr int kVoices = 16;

 private:
  struct Chunks;
  bool OpenDevice();
  std::string _muteKey;
  std::unique_ptr<Chunks> _chunks;
  uint32_t _device{0};
  bool _audioStarted{false};
  bool _tried{false};
};

// The eight effects of the game.
inline constexpr std::array<std::string_view, 8> kGameSounds{
    "sfxConfirm", "sfxCancel",  "sfxPopUp",    "sfxKeyDown",
    "sfxHint",    "sfxCorrect", "sfxApplause", "sfxWrong"};

// Whether the settings store says the sound is off.
bool SoundMuted(std::string_view muteKey);
// Turns the sound on or off, in the store (committed) and in the player.
void SetSoundMuted(std::string_view muteKey, bool muted);

}  // namespace platform::sdl
