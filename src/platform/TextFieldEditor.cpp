/*
 * Owns the one installed editor; installing another destroys the previous one, so a pointer from
 * CurrentTextFieldEditor must not be kept across an install.
 */
#include "platform/TextFieldEditor.h"

#include <utility>

namespace platform {
namespace {
std::unique_ptr<TextFieldEditor>& Installed() {
  static std::unique_ptr<TextFieldEditor> editor;
  return editor;
}
}  // namespace

void InstallTextFieldEditor(std::unique_ptr<TextFieldEditor> editor) {
  Installed() = std::move(editor);
}

TextFieldEditor* CurrentTextFieldEditor() { return Installed().get(); }

}  // namespace platform
