#pragma once

#include <string>
#include <string_view>

#include "platform/Input.h"
#include "platform/ObjectRef.h"
#include "platform/sdl/SdlCanvas.h"

union SDL_Event;

namespace platform {
class Engine;
class GameObject;
class Button;
class InputField;
}  // namespace platform

namespace platform::sdl {

// What a touch at a canvas point lands on: the topmost visible object that takes touches (a
// button, an input field, or a visible picture, which blocks what lies under it), and the
// button or field it belongs to. A picture inside a button presses that button.
struct HitResult {
  GameObject* object{nullptr};
  Button* button{nullptr};
  InputField* field{nullptr};
};
HitResult HitTest(const Engine& engine, float canvasX, float canvasY);

// Turns mouse, touch and keyboard input into what the game sees: button presses (on release
// over the button that was pressed), key presses for the frame, and typing into input fields.
class InputRouter {
 public:
  // The keyboard focus starts editing a field through this router.
  explicit InputRouter(Engine& engine);
  ~InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  // Pointer positions in canvas units (origin at the centre, y up).
  void PointerDown(float x, float y);
  void PointerMove(float x, float y);
  void PointerUp(float x, float y);
  void PointerCancel();

  // A physical key: queued for the frame and routed by the engine's KeyRouter to the button
  // the screen bound it to (as a tap would press it); Escape is the back key. While an input
  // field has focus, keys edit the field instead.
  void KeyDown(Key key);
  // UTF-8 text typed (goes to the focused input field).
  void TextTyped(std::string_view utf8);

  // Feeds one SDL event; `view` maps window pixels to the canvas, `outputWidth` and
  // `outputHeight` are the drawable size (touch positions arrive as fractions of it).
  void HandleEvent(const SDL_Event& event, const CanvasView& view, float pixelScaleX,
                   float pixelScaleY, int outputWidth, int outputHeight);

  // The button held down under the pointer (drawn pressed), or null.
  const GameObject* Held() const;
  InputField* FocusedField() const;
  // Text input (the on-screen keyboard of a desktop) is wanted while a field has focus and no
  // editor of the platform's own (TextFieldEditor) takes the typing.
  bool WantsTextInput() const { return FocusedField() != nullptr && !_editorUp; }
  // Once a frame: lays the installed text field editor over the field being edited (or takes
  // it away), and takes what the player typed into it; `view` maps the canvas to pixels.
  void SyncEditor(const CanvasView& view);

 private:
  void Focus(InputField* field);

  Engine& _engine;
  ObjectRef _pressed;  // the button a pointer went down on
  bool _over{false};   // whether the pointer is still over it
  ObjectRef _focused;  // the input field being edited
  ObjectRef _editing;  // the field the platform's editor lies over
  bool _editorUp{false};
  std::string _editorText;
  Rect _editorPixels{};
  float _editorFont{0.0f};
};

// The key of an SDL key code, Unknown for keys the game does not use.
Key KeyFromSdl(int keycode);

}  // namespace platform::sdl
