/*
 * Counts and cuts UTF-8 text by code point, scales font sizes by the engine's text scale, and runs
 * button presses. A press passes its checks, calls the shared feedback, then calls the listeners
 * inside a settings frame. Without a current engine, fonts keep their own size and the blocker
 * check is skipped.
 */
#include "platform/Widgets.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SettingsStore.h"

namespace platform {
namespace {
std::function<void(Button&)>& PressFeedback() {
  static std::function<void(Button&)> feedback;
  return feedback;
}

// A press is one player action like a frame: what its listeners save reaches the file in one
// commit, also when a backend delivers it between frames (a window event, a driver tap).
struct PressCommit {
  PressCommit() { Settings().BeginFrame(); }
  ~PressCommit() { Settings().EndFrame(); }
  PressCommit(const PressCommit&) = delete;
  PressCommit& operator=(const PressCommit&) = delete;
};
}  // namespace

namespace {
bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }
}  // namespace

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (char byte : text) {
    if (!IsContinuationByte(byte)) ++count;
  }
  return count;
}

std::string LimitCharacters(std::string text, std::size_t maxCharacters) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (IsContinuationByte(text[at])) continue;
    // Cuts only at the first byte of a character, so none is split: "aéb" limited to 2 stops at
    // byte 3 and keeps "aé".
    if (characters == maxCharacters) {
      text.resize(at);
      break;
    }
    ++characters;
  }
  return text;
}

float DrawnFontSize(const InputField& field) {
  const Engine* engine = Engine::Current();
  return engine == nullptr ? field.fontSize : field.fontSize * engine->GetPresentation().textScale;
}

float DrawnFontSize(const Label& label) {
  const Engine* engine = Engine::Current();
  if (!label.followsTextSize || engine == nullptr) return label.fontSize;
  return label.fontSize * engine->GetPresentation().textScale;
}

bool Button::Press() {
  if (!IsActiveAndEnabled() || !interactable) return false;
  if (const Engine* engine = Engine::Current(); engine && engine->CoveringBlocker(*gameObject())) {
    return false;
  }
  if (PressFeedback()) PressFeedback()(*this);
  // Needs a name to live until the return: its destructor ends the frame after the listeners have
  // run, also when one throws.
  const PressCommit commit;
  InvokeListeners();
  return true;
}

void Button::SetPressFeedback(std::function<void(Button&)> feedback) {
  PressFeedback() = std::move(feedback);
}

}  // namespace platform
