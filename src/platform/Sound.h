#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Plays sound effects by name ("sfxConfirm", …).
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the effect `name`; unknown names and a missing audio device are silent.
  virtual void Play(std::string_view name) = 0;
};

namespace Audio {
// Plays through the installed player (silence when none) and records the name.
void Play(std::string_view name);
void InstallPlayer(std::unique_ptr<SoundPlayer> player);
void SetMuted(bool muted);
bool Muted();
// Names played since the last ClearHistory, oldest first (kept for tests and automation).
const std::vector<std::string>& History();
void ClearHistory();
}  // namespace Audio

}  // namespace platform
