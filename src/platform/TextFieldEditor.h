#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace platform {

// A text editor of the platform's own, laid over a game text field while the player edits it:
// on a phone's page it is a real text field, so the phone shows its keyboard, dictation and
// autocorrect work. The game's field stays the truth; the editor is handed the field's text,
// its cap, its look and its place, and reports what the player typed and when the edit ended.
// Any game text field gets it through the backend's input routing; without an editor (the
// desktop, headless runs) fields are typed into directly.
class TextFieldEditor {
 public:
  struct Field {
    std::string text;
    std::string placeholder;
    std::size_t maxLength{0};  // characters (code points); 0 = no limit
    bool multiline{false};
    Rect pixels;              // where the field is drawn, output pixels from the top left
    float fontPixels{28.0f};  // its text's size there
  };
  // What the player did since the last poll.
  struct Report {
    bool changed{false};
    std::string text;
    bool ended{
        false};  // the editor closed (Return in one line, the keyboard put away, a tap elsewhere)
  };

  virtual ~TextFieldEditor() = default;
  // Shows the editor over `field` and gives it the keyboard.
  virtual void Begin(const Field& field) = 0;
  // The field moved or was resized (a rotation, a resize) while being edited.
  virtual void Place(const Rect& pixels, float fontPixels) = 0;
  // The game changed the text itself (a clearing) while the editor is up.
  virtual void SetText(const std::string& text) = 0;
  // Hides the editor; nothing more is reported for this edit.
  virtual void End() = 0;
  virtual Report Poll() = 0;
};

// The editor the backends use for every text field; null uninstalls it.
void InstallTextFieldEditor(std::unique_ptr<TextFieldEditor> editor);
TextFieldEditor* CurrentTextFieldEditor();

}  // namespace platform
