/*
 * Drives one letter box through widget pointers that are each tested before use, so a template may
 * leave them unset.
 */
#include "play/InputTextClass.h"

#include "platform/Widgets.h"

void InputTextClass::Awake() {
  // Waking hides a hint box, so a letter revealed before Awake would lose its background and
  // padlock.
  if (_isHint && _answerBox != nullptr) _answerBox->SetEnabled(false);
  if (_isHint && _lock != nullptr) _lock->SetEnabled(false);
  SetFocused(false);
}

void InputTextClass::SetText(const std::string& text, bool hint) {
  if (_tText != nullptr) {
    _tText->SetText(text);
    _tText->color = platform::Color{0.0f, 0.0f, 0.0f, 1.0f};
  }
  if (hint && _answerBox != nullptr) _answerBox->SetEnabled(true);
  if (hint && _lock != nullptr) _lock->SetEnabled(true);
}

void InputTextClass::SetFocused(bool focused) {
  if (_focusRing != nullptr) _focusRing->SetEnabled(focused);
}

// The ring itself holds the focus state: without one, this stays false.
bool InputTextClass::Focused() const { return _focusRing != nullptr && _focusRing->Enabled(); }
