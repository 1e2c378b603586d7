#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Input.h"

namespace platform {

class Button;
class Engine;

// The visible buttons bound to `action` that no popup covers, in tree order.
std::vector<Button*> VisibleButtonsFor(const Engine& engine, std::string_view action);
// The button a player could press now for `action`: the first visible, uncovered one that is
// interactable; null when there is none.
Button* FindPressableButton(const Engine& engine, std::string_view action);

// What a physical key does on screen, the one router for the window, the browser and the
// automation driver. A screen's builder binds keys to its buttons (a letter to its on-screen
// key, Return to the continue button); a key going down is queued as the frame's input and
// presses its button through Button::Press, so hidden or covered buttons do nothing.
// The bindings belong to the scene that made them: loading a scene clears them.
class KeyRouter {
 public:
  // A key's button: the one with this object id, the pressable one bound to this action, or
  // whichever button `find` names when the key goes down (the back key's registered button).
  struct Target {
    std::string id;
    std::string action;
    std::function<Button*()> find;
  };
  static Target ButtonWithId(std::string id) { return {std::move(id), {}, {}}; }
  static Target ButtonFor(std::string action) { return {{}, std::move(action), {}}; }
  static Target ButtonFrom(std::function<Button*()> find) { return {{}, {}, std::move(find)}; }

  // Routing of keys beyond a button per key (moving a focus, say): handlers are asked first,
  // newest first; one that returns true has taken the key and no binding is pressed.
  using Handler = std::function<bool(Key)>;

  explicit KeyRouter(Engine& engine) : _engine(engine) {}

  void Bind(Key key, Target target);
  void Unbind(Key key);
  void ClearBindings();

  // Returns a token for RemoveHandler.
  std::size_t AddHandler(Handler handler);
  void RemoveHandler(std::size_t token);

  // A key went down: it is queued for the next frame's input, then routed. Returns whether a
  // button was pressed (or a handler took the key).
  bool KeyDown(Key key);
  // Routes `key` without queueing it: presses its button; whether one was pressed.
  bool Route(Key key);

 private:
  Engine& _engine;
  std::unordered_map<Key, Target> _bindings;
  std::vector<std::pair<std::size_t, Handler>> _handlers;
  std::size_t _nextToken{1};
};

}  // namespace platform
