#include "play/InputTextClass.h"

#include "platform/Widgets.h"

void InputTextClass::Awake() {
  if (_isHint && _answerBox != nullptr) _answerBox->SetEnabled(false);
}

void InputTextClass::SetText(const std::string& text, bool hint) {
  if (_tText != nullptr) {
    _tText->SetText(text);
    _tText->color = platform::Color{0.0f, 0.0f, 0.0f, 1.0f};
  }
  if (hint && _answerBox != nullptr) _answerBox->SetEnabled(true);
}
