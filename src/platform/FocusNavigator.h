#pragma once

#include <functional>
#include <vector>

#include "platform/Input.h"
#include "platform/ObjectRef.h"

namespace platform {

class Engine;
class GameObject;
class InputField;

// Keyboard navigation over the buttons and input fields a player could use now: Tab and
// Shift+Tab move a focus in reading order (top to bottom, left to right), the arrows move it to
// the nearest one in their direction, Return and Space press the focused button or start
// editing the focused field (through the backend's editor). Buttons under a popup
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
  // Focuses `object`, a button of a popup that has just opened over the screen; the button
  // focused before it takes the focus back when the popup closes.
  void FocusOver(const GameObject* object);
  // The safe choice among the buttons that could take the focus now (Button::safeChoice),
  // else the first in reading order; null when none could.
  GameObject* FirstChoice() const;
  void Clear();

  // The buttons and fields that could take the focus now, in reading order.
  std::vector<GameObject*> Focusable() const;

  // The backend's way to start editing a field (text input on); none headless.
  using Editor = std::function<void(InputField&)>;
  void SetEditor(Editor editor) { _editor = std::move(editor); }

 private:
  bool CanFocus(const GameObject* object) const;
  void Step(int direction);
  void Move(Key arrow);

  Engine& _engine;
  Editor _editor;
  ObjectRef _focus;
  // The buttons focused before the popups now open took the focus, innermost last.
  std::vector<ObjectRef> _returns;
};

}  // namespace platform
