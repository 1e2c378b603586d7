/*
 * Holds one process-wide input state with two sides: what has been queued and what the current
 * frame sees. The queue functions fill the first, BeginFrame turns it into the second, and the
 * query functions read only the second. A press therefore shows up from the next BeginFrame and
 * lasts until the one after. The name functions convert between Key values and text and rely on
 * the order of the enum.
 */
#include "platform/Input.h"

#include <algorithm>
#include <array>

namespace platform::Input {
namespace {
struct InputState {
  std::vector<Key> queued;
  std::vector<Key> down;
  std::string queuedText;
  std::string text;
};
InputState& State() {
  static InputState state;
  return state;
}
// In the order of the Key members from Backspace on.
constexpr std::array<std::string_view, 12> kSpecialNames{
    "Backspace", "Escape", "Return", "Space", "Tab", "Shift+Tab",
    "Left",      "Right",  "Up",     "Down",  "F11", "Unknown"};
}  // namespace

bool GetKeyDown(Key key) {
  const auto& down = State().down;
  return std::find(down.begin(), down.end(), key) != down.end();
}
const std::vector<Key>& KeysDownThisFrame() { return State().down; }
const std::string& TextThisFrame() { return State().text; }
void QueueKeyDown(Key key) { State().queued.push_back(key); }
void QueueText(std::string_view utf8) { State().queuedText.append(utf8); }

void BeginFrame() {
  InputState& state = State();
  // Replaces the previous frame's keys. The clear that follows is needed because a moved-from
  // vector has no guaranteed content.
  state.down = std::move(state.queued);
  state.queued.clear();
  state.text = std::move(state.queuedText);
  state.queuedText.clear();
}

void Reset() { State() = InputState{}; }

Key KeyFromName(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    return static_cast<Key>(name[0] - 'A');
  }
  for (std::size_t i = 0; i < kSpecialNames.size(); ++i) {
    // "Left" has index 6, and Backspace is 26, so the result is 32, which is Key::Left. Reordering
    // either the enum or the table breaks this.
    if (kSpecialNames[i] == name) return static_cast<Key>(static_cast<int>(Key::Backspace) + i);
  }
  return Key::Unknown;
}

std::string_view KeyName(Key key) {
  // Static, so that the returned views stay valid after the call.
  static const std::array<std::string, 26> letters = [] {
    std::array<std::string, 26> names;
    for (int i = 0; i < 26; ++i) names[i] = std::string(1, static_cast<char>('A' + i));
    return names;
  }();
  const int index = static_cast<int>(key);
  if (index < 26) return letters[index];
  return kSpecialNames[index - static_cast<int>(Key::Backspace)];
}
}  // namespace platform::Input
