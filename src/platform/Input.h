#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Key {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Backspace,
  Escape,
  Return,
  Space,
  Tab,
  ShiftTab,
  Left,
  Right,
  Up,
  Down,
  F11,
  Unknown
};

// Key presses of the current frame. Backends queue what arrives between two frames; the
// engine makes it the frame's input when the frame begins.
namespace Input {
// True when `key` went down in this frame. The back key of a phone arrives as Escape.
bool GetKeyDown(Key key);
const std::vector<Key>& KeysDownThisFrame();
// UTF-8 text typed in this frame (for the focused input field).
const std::string& TextThisFrame();
void QueueKeyDown(Key key);
void QueueText(std::string_view utf8);
void BeginFrame();
void Reset();
// "A" … "Z", "Backspace", "Escape", "Return", "Space", "Tab", "Shift+Tab", "Left", "Right",
// "Up", "Down", "F11"; Unknown for any other name.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);
}  // namespace Input

}  // namespace platform
