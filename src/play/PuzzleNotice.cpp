/*
 * Shows timed texts one by one, with the object's active flag as the record that one is up; Show
 * and Update both start a text through Present.
 */
#include "play/PuzzleNotice.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace {
// Outlives the call, because Text returns a reference.
const std::string kNoText;
}

void PuzzleNotice::Show(const std::string& text, float seconds) {
  // Compares with the shown text only, so repeating a waiting one queues it twice.
  if (Showing() && Text() != text) {
    _waiting.push_back({text, seconds});
    return;
  }
  Present({text, seconds});
}

void PuzzleNotice::Present(const Entry& entry) {
  if (_label != nullptr) _label->SetText(entry.text);
  _life = entry.seconds;
  gameObject()->SetActive(true);
}

void PuzzleNotice::HideNow() {
  _waiting.clear();
  _life = 0.0f;
  gameObject()->SetActive(false);
}

bool PuzzleNotice::Showing() const { return gameObject()->ActiveSelf(); }

const std::string& PuzzleNotice::Text() const {
  return _label != nullptr ? _label->Text() : kNoText;
}

void PuzzleNotice::Update() {
  _life -= platform::Time::deltaTime();
  if (_life > 0.0f) return;
  if (_waiting.empty()) {
    gameObject()->SetActive(false);
    return;
  }
  // Copied, because pop_front destroys the entry.
  const Entry next = _waiting.front();
  _waiting.pop_front();
  Present(next);
}
