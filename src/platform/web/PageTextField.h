#pragma once

#include <memory>

#include "platform/TextFieldEditor.h"

namespace platform::web {

// The page's own text field over the game's field being edited (see PageTextField.cpp).
std::unique_ptr<TextFieldEditor> MakePageTextField();

}  // namespace platform::web
