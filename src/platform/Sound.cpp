/*
 * Forwards sound names to one process-wide player; the player and the mute flag share a single
 * state that each function here reaches.
 */
#include "platform/Sound.h"

namespace platform::Audio {
namespace {
struct AudioState {
  std::unique_ptr<SoundPlayer> player;
  bool muted{false};
};
AudioState& State() {
  static AudioState state;
  return state;
}
}  // namespace

void Play(std::string_view name) {
  AudioState& state = State();
  if (!state.muted && state.player) state.player->Play(name);
}

// The previous player is destroyed here; a null one leaves silence.
void InstallPlayer(std::unique_ptr<SoundPlayer> player) { State().player = std::move(player); }
void SetMuted(bool muted) { State().muted = muted; }
bool Muted() { return State().muted; }

}  // namespace platform::Audio
