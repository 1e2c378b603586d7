#pragma once

#include <string>

#include "platform/Component.h"

namespace platform {
class Image;
class Label;
}  // namespace platform

// One letter box of the answer row or of the hint row.
class InputTextClass : public platform::Component {
 public:
  platform::Label* _tText{nullptr};
  platform::Image* _answerBox{nullptr};
  // Set in the template: true for the hint row, whose boxes stay invisible until a letter is
  // revealed into them.
  bool _isHint{false};
  // Optional: a padlock on a hint box, shown with its background (the letter is given).
  platform::Image* _lock{nullptr};
  // Optional: the ring around an answer box that marks where the next letter goes.
  platform::Image* _focusRing{nullptr};

  // Shows `text` in black; with `hint` the box background becomes visible. A false `hint`
  // never hides it again.
  void SetText(const std::string& text, bool hint);
  void SetFocused(bool focused);
  bool Focused() const;

 protected:
  void Awake() override;
};
