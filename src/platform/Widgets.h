#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

// Characters (UTF-8 code points) in `text`; a stray byte counts as one.
std::size_t CharacterCount(std::string_view text);
// `text` cut after its first `maxCharacters` characters, never inside one.
std::string LimitCharacters(std::string text, std::size_t maxCharacters);

// A text label. The backend draws it inside the object's width and height, wrapping long
// text and shrinking it to fit.
class Label : public Component {
 public:
  const std::string& Text() const { return _text; }
  void SetText(std::string text) {
    if (text != _text) {
      _text = std::move(text);
      ++_revision;
    }
  }
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
  float fontSize{32.0f};
  TextAlign align{TextAlign::Center};
  bool bold{false};
  bool wrap{true};
  // Grows with the player's text size (Presentation::textScale); letters that must keep their
  // size (letter boxes, keys) turn this off.
  bool followsTextSize{true};
  // Changes whenever the text changes, so a backend can cache the rendered text.
  uint64_t Revision() const { return _revision; }

 private:
  std::string _text;
  uint64_t _revision{0};
};

// The size `label` is drawn at: its own, times the player's text size when it follows it.
float DrawnFontSize(const Label& label);
class InputField;
// The size a field's text is drawn at: its own, times the player's text size.
float DrawnFontSize(const InputField& field);

// A picture or a plain rectangle, tinted by `color`. Disabling the component hides it.
class Image : public Component {
 public:
  std::string picture;  // resource path without extension, e.g. "Art/box"; empty = plain colour
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float cornerRadius{0.0f};
};

// Press listeners keyed by an owner so that a component can remove exactly its own.
template <class... Args>
class Listeners {
 public:
  void Add(const void* owner, std::function<void(Args...)> listener) {
    _entries.push_back({owner, std::move(listener)});
  }
  void Remove(const void* owner) {
    std::erase_if(_entries, [owner](const Entry& entry) { return entry.owner == owner; });
  }
  void Clear() { _entries.clear(); }
  std::size_t Count() const { return _entries.size(); }
  void Invoke(Args... args) const {
    const auto snapshot = _entries;  // a listener may add or remove listeners
    for (const auto& entry : snapshot) entry.listener(args...);
  }

 private:
  struct Entry {
    const void* owner;
    std::function<void(Args...)> listener;
  };
  std::vector<Entry> _entries;
};

// A pressable control. `action` names the operation it is bound to (for automation and docs).
class Button : public Component {
 public:
  Listeners<> onClick;
  bool interactable{true};
  std::string action;
  // Whether keyboard navigation stops here; the on-screen letter keys leave it to the
  // physical keys.
  bool focusable{true};
  // The answer a dialog opens on: the one that leaves nothing and spends nothing ("Batal",
  // "Nanti saja"), so that a key pressed in a hurry does no harm.
  bool safeChoice{false};

  // A press as a player makes it: refused when the button is hidden, not interactable, or
  // covered by a popup or panel drawn over it.
  // Returns whether the listeners ran.
  bool Press();
  // Runs the listeners directly, whatever the pressable state (the back-key handler does this).
  void InvokeListeners() const { onClick.Invoke(); }

  // Press feedback hook of the screens (scale down on press, up on release); optional.
  static void SetPressFeedback(std::function<void(Button&)> feedback);
};

// A text entry field. Editing ends with Return, a click elsewhere, or EndEdit().
class InputField : public Component {
 public:
  const std::string& Text() const { return _text; }
  // Sets the text without ending the edit (the way typing does), cut to maxLength characters.
  void SetText(std::string text) {
    _text = maxLength > 0 ? LimitCharacters(std::move(text), maxLength) : std::move(text);
  }
  // Whether the text has as many characters as the field takes.
  bool AtLimit() const { return maxLength > 0 && CharacterCount(_text) >= maxLength; }
  // Ends the edit: the end-of-editing listeners receive the text.
  void EndEdit() {
    _focused = false;
    onEndEdit.Invoke(_text);
  }
  bool Focused() const { return _focused; }
  void Focus() { _focused = true; }
  Listeners<const std::string&> onEndEdit;
  std::string placeholder;
  bool multiline{false};
  bool interactable{true};
  float fontSize{28.0f};
  // Characters (UTF-8 code points) the field takes; 0 = no limit.
  std::size_t maxLength{0};

 private:
  std::string _text;
  bool _focused{false};
};

}  // namespace platform
