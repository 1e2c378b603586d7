#pragma once

#include <memory>
#include <string_view>

namespace platform {

// Plays sound effects by name ("sfxConfirm", …).
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the effect `name`; unknown names and a missing audio device are silent.
  virtual void Play(std::string_view name) = 0;
};

namespace Audio {
// Plays through the installed player (silence when none or while muted).
void Play(std::string_view name);
void InstallPlayer(std::unique_ptr<SoundPlayer> player);
void SetMuted(bool muted);
bool Muted();
}  // namespace Audio

}  // namespace platform
