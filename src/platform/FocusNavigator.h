#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace platform {

class Button;
class Engine;
class GameObject;

// Keyboard navigation over the buttons a player could press now: Tab and Shift+Tab move a
// focus in reading order (top to bottom, left to right), the arrows move it to the nearest
// button in their direction, Return and Space press the focused button. Buttons under a popup
// or panel cannot take the focus; a popup that covers the focused button takes the focus to
// its first button and gives it back when it closes. Until a navigation key is pressed
// nothing is focused, so the keys keep their other uses (Return continues a solved riddle).
// Letters and Backspace are never taken: they keep typing.
class FocusNavigator {
 public:
  explicit FocusNavigator(Engine& engine) : _engine(engine) {}

  // A key went down (asked before the key's button binding); true when the focus took it.
  bool HandleKey(Key key);
  // Follows what changed on screen: a popup opened over the focus or closed again, the
  // focused button hidden. Run every frame and after every key.
  void Refresh();

  // The focused button's object, or null.
  GameObject* Focused() const;
  void Focus(const GameObject* object);
  void Clear();

  // The buttons that could take the focus now, in reading order.
  std::vector<Button*> Focusable() const;

 private:
  struct Ref {
    std::string id;
    uint64_t instance{0};
  };
  static Ref RefTo(const GameObject* object);
  GameObject* Resolve(const Ref& ref) const;
  bool CanFocus(const GameObject* object) const;
  void Step(int direction);
  void Move(Key arrow);

  Engine& _engine;
  Ref _focus;
  // The buttons focused before the popups now open took the focus, innermost last.
  std::vector<Ref> _returns;
};

}  // namespace platform
