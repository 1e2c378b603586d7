#pragma once

#include "platform/Input.h"

namespace platform {

class Engine;

// What a physical key does on screen, the same for the window and the automation driver:
// a letter presses the visible on-screen key "key/<L>", Backspace presses "key/delete",
// Return presses the visible button bound to "ButtonLanjutaja" (continue after a solved
// riddle). Presses go through Button::Press, so hidden or covered keys do nothing.
// Returns whether a button was pressed.
bool PressOnScreenKeyFor(Engine& engine, Key key);

}  // namespace platform
