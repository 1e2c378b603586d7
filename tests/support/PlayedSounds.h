#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Sound.h"

namespace test_support {

// The names of the sounds the game played since RecordSounds(), oldest first.
inline std::vector<std::string>& PlayedSounds() {
  static std::vector<std::string> played;
  return played;
}

// Installs a sound player that writes down what is played (while the sound is on, as a player
// hears it) and starts an empty record.
inline void RecordSounds() {
  class Recorder : public platform::SoundPlayer {
   public:
    void Play(std::string_view name) override { PlayedSounds().emplace_back(name); }
  };
  PlayedSounds().clear();
  platform::Audio::InstallPlayer(std::make_unique<Recorder>());
}

}  // namespace test_support
