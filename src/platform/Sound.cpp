#include "platform/Sound.h"

namespace platform::Audio {
namespace {
struct AudioState {
  std::unique_ptr<SoundPlayer> player;
  std::vector<std::string> history;
  bool muted{false};
};
AudioState& State() {
  static AudioState state;
  return state;
}
constexpr std::size_t kHistoryLimit = 4096;
}  // namespace

void Play(std::string_view name) {
  AudioState& state = State();
  if (state.history.size() >= kHistoryLimit) {
    state.history.erase(state.history.begin(), state.history.begin() + kHistoryLimit / 2);
  }
  state.history.emplace_back(name);
  if (!state.muted && state.player) state.player->Play(name);
}

void InstallPlayer(std::unique_ptr<SoundPlayer> player) { State().player = std::move(player); }
void SetMuted(bool muted) { State().muted = muted; }
bool Muted() { return State().muted; }
const std::vector<std::string>& History() { return State().history; }
void ClearHistory() { State().history.clear(); }

}  // namespace platform::Audio
