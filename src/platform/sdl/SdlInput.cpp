/*
 * Turns SDL's mouse, touch, key and text events into button presses and text field edits. Pointer
 * events are converted to canvas units and hit-tested against the engine's tree; a press is
 * remembered on the way down and fires on release. Keys and typed text go to the focused field if
 * there is one, while other keys go on to the engine's key router. SyncEditor runs after the
 * events of a frame and keeps an external text editor, where one is installed, in step with the
 * focused field.
 */
#include "platform/sdl/SdlInput.h"

#include <cmath>

#include <SDL.h>

#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/GameObject.h"
#include "platform/KeyRouter.h"
#include "platform/Log.h"
#include "platform/TextFieldEditor.h"
#include "platform/Widgets.h"

namespace platform::sdl {
namespace {
// Walks the tree depth first, parents before children, and lets each match overwrite the last, so
// the object visited last wins. An inactive or dying object hides its whole subtree; one without a
// size is only passed over itself, and its children are still tried.
void Collect(GameObject& object, float x, float y, HitResult& hit) {
  if (!object.ActiveSelf() || object.IsMarkedForDestroy()) return;
  if (object.width > 0.0f && object.height > 0.0f) {
    auto* button = object.GetComponent<Button>();
    auto* field = object.GetComponent<InputField>();
    auto* image = object.GetComponent<Image>();
    // A visible image takes the touch even without a button, so it shields what lies beneath it. A
    // greyed-out button does too, since only Enabled() is asked here and not interactable.
    const bool takesTouches = (button != nullptr && button->Enabled()) ||
                              (field != nullptr && field->Enabled()) ||
                              (image != nullptr && image->Enabled() && image->color.a > 0.0f);
    if (takesTouches && PlacementOf(object).Contains(x, y)) hit.object = &object;  // later = on top
  }
  for (const auto& child : object.Children()) Collect(*child, x, y, hit);
}

// Removes the last UTF-8 character.
void DropLastCharacter(std::string& text) {
  if (text.empty()) return;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte: for C3 A9 the cut moves from
  // A9 to C3 and both bytes go.
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}
}  // namespace

HitResult HitTest(const Engine& engine, float canvasX, float canvasY) {
  HitResult hit;
  for (const auto& root : engine.Roots()) Collect(*root, canvasX, canvasY, hit);
  // The touch belongs to the nearest button or field at or above the object it landed on.
  for (GameObject* node = hit.object; node != nullptr; node = node->Parent()) {
    // The field is asked first, so an object carrying both counts as a field. Only ancestors are
    // searched: a button covered by an unrelated image is not reached.
    if (auto* field = node->GetComponent<InputField>(); field != nullptr && field->Enabled()) {
      hit.field = field;
      break;
    }
    if (auto* button = node->GetComponent<Button>(); button != nullptr && button->Enabled()) {
      hit.button = button;
      break;
    }
  }
  return hit;
}

const GameObject* InputRouter::Held() const {
  // While the pointer is off the pressed button nothing counts as held, though the press itself is
  // kept in case it slides back.
  GameObject* object = _over ? _pressed.Get() : nullptr;
  return object != nullptr && object->ActiveInHierarchy() ? object : nullptr;
}

InputField* InputRouter::FocusedField() const {
  GameObject* object = _focused.Get();
  if (object == nullptr || !object->ActiveInHierarchy()) return nullptr;
  auto* field = object->GetComponent<InputField>();
  // The field's own state is checked as well, so an edit ended elsewhere, or a field greyed out
  // meanwhile, reads as no focus even while _focused still refers to it.
  return field != nullptr && field->Focused() && field->interactable ? field : nullptr;
}

void InputRouter::Focus(InputField* field) {
  InputField* current = FocusedField();
  // Touching the field already being edited leaves its edit running.
  if (current == field) return;
  if (current != nullptr) current->EndEdit();  // a touch elsewhere ends the edit
  _focused = {};
  if (field != nullptr && field->interactable) {
    field->Focus();
    _focused = ObjectRef(field->gameObject());
  }
}

namespace {
// Where `object` is drawn, in output pixels from the top left.
Rect PixelsOf(const GameObject& object, const CanvasView& view) {
  const Placement placement = PlacementOf(object);
  const float width = std::abs(placement.width);
  const float height = std::abs(placement.height);
  // Canvas y grows upwards and pixel y downwards, so the top edge is the centre plus half the
  // height. The sizes were made positive above, as a mirrored object has a negative scale.
  return {view.PixelX(placement.x - width * 0.5f), view.PixelY(placement.y + height * 0.5f),
          width * view.pixelsPerUnit, height * view.pixelsPerUnit};
}
}  // namespace

// The order matters: first an edit the game ended is closed, then a new one is begun, and only for
// a running edit are the editor's changes taken in and the game's sent back.
void InputRouter::SyncEditor(const CanvasView& view) {
  TextFieldEditor* editor = CurrentTextFieldEditor();
  if (editor == nullptr) {
    // With no editor installed the session is forgotten, so one installed later starts with a
    // fresh Begin.
    _editorUp = false;
    _editing = {};
    return;
  }
  InputField* field = FocusedField();
  GameObject* editing = _editorUp ? _editing.Get() : nullptr;
  if (_editorUp && (field == nullptr || field->gameObject() != editing)) {
    // The edit ended in the game (Escape, a tap elsewhere, the popup closed).
    editor->End();
    _editorUp = false;
    _editing = {};
    // Lets a field that took the focus in the same frame begin its own edit below.
    editing = nullptr;
  }
  if (field == nullptr) return;
  const Rect pixels = PixelsOf(*field->gameObject(), view);
  const float font = DrawnFontSize(*field) * std::abs(PlacementOf(*field->gameObject()).scaleY) *
                     view.pixelsPerUnit;
  if (editing == nullptr) {
    editor->Begin(
        {field->Text(), field->placeholder, field->maxLength, field->multiline, pixels, font});
    _editing = ObjectRef(field->gameObject());
    _editorUp = true;
    _editorText = field->Text();
    _editorPixels = pixels;
    _editorFont = font;
    return;
  }
  const TextFieldEditor::Report report = editor->Poll();
  if (report.changed) {
    // The field's cap holds whatever the editor let through.
    field->SetText(report.text);
    // Keeps what the editor holds, not what the field accepted. If the field cut "abcdef" to
    // "abcde", the comparison further down sees the difference and sends the shorter text back.
    _editorText = report.text;
  }
  // Handled after the change above, so text reported together with the end still reaches the
  // field.
  if (report.ended) {
    editor->End();
    _editorUp = false;
    _editing = {};
    _focused = {};
    field->EndEdit();
    return;
  }
  if (field->Text() != _editorText) {
    editor->SetText(field->Text());
    _editorText = field->Text();
  }
  // The editor is moved only when the field's box or font size on the output has changed, as after
  // a resize.
  if (!(pixels == _editorPixels) || font != _editorFont) {
    editor->Place(pixels, font);
    _editorPixels = pixels;
    _editorFont = font;
  }
}

void InputRouter::PointerDown(float x, float y) {
  const HitResult hit = HitTest(_engine, x, y);
  // Runs for every press: a touch that hits no field passes null, which ends the current edit.
  Focus(hit.field);
  _pressed = {};
  _over = false;
  if (hit.button != nullptr && hit.button->interactable) {
    _pressed = ObjectRef(hit.button->gameObject());
    _over = true;
  }
}

void InputRouter::PointerMove(float x, float y) {
  GameObject* pressed = _pressed.Get();
  if (pressed == nullptr) return;
  const HitResult hit = HitTest(_engine, x, y);
  // Sliding off the button disarms it and sliding back arms it again.
  _over = hit.button != nullptr && hit.button->gameObject() == pressed;
}

void InputRouter::PointerUp(float x, float y) {
  GameObject* pressed = _pressed.Get();
  // Cleared before Press() runs, so whatever the button triggers finds no press pending.
  _pressed = {};
  _over = false;
  if (pressed == nullptr) return;
  // Tested afresh at the release point, as the pointer or the button may have moved since the last
  // motion event.
  const HitResult hit = HitTest(_engine, x, y);
  // A press counts only when released over the same button; Press() refuses hidden or
  // greyed-out buttons.
  if (hit.button != nullptr && hit.button->gameObject() == pressed) hit.button->Press();
}

// Drops the press without firing the button; a field being edited keeps its focus.
void InputRouter::PointerCancel() {
  _pressed = {};
  _over = false;
}

InputRouter::InputRouter(Engine& engine) : _engine(engine) {
  // Lets the engine's focus navigation open a field through the same path as a touch. The callback
  // holds this router, so the destructor has to take it back.
  _engine.Focus().SetEditor([this](InputField& field) { Focus(&field); });
}

InputRouter::~InputRouter() { _engine.Focus().SetEditor({}); }

void InputRouter::KeyDown(Key key) {
  // While a field is edited it swallows the keys, and only Tab and Shift+Tab are passed on to the
  // router.
  if (InputField* field = FocusedField()) {
    std::string text = field->Text();
    switch (key) {
      case Key::Backspace:
        DropLastCharacter(text);
        field->SetText(std::move(text));
        break;
      case Key::Return:
        if (field->multiline) {
          field->SetText(text + "\n");
        } else {
          field->EndEdit();
          _focused = {};
        }
        break;
      case Key::Escape:
        field->EndEdit();
        _focused = {};
        break;
      case Key::Tab:
      case Key::ShiftTab:
        // Ends the edit and moves the keyboard focus on, as out of any other field.
        field->EndEdit();
        // Cleared before the key is routed: the router may focus the next field through the editor
        // callback, and clearing afterwards would lose that.
        _focused = {};
        _engine.Keys().KeyDown(key);
        break;
      default:
        break;  // letters arrive as typed text
    }
    return;
  }
  if (key == Key::F11) return;  // the window's own shortcut
  _engine.Keys().KeyDown(key);
}

void InputRouter::TextTyped(std::string_view utf8) {
  // Queued whether or not a field has the focus, so code reading Input also gets the text.
  Input::QueueText(utf8);
  InputField* field = FocusedField();
  if (field == nullptr) return;
  field->SetText(field->Text() + std::string(utf8));
}

void InputRouter::HandleEvent(const SDL_Event& event, const CanvasView& view, float pixelScaleX,
                              float pixelScaleY, int outputWidth, int outputHeight) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      // Touches also arrive as synthesised mouse events; they are handled as touches below.
      if ((event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which) ==
          SDL_TOUCH_MOUSEID)
        return;
      if (event.type != SDL_MOUSEMOTION && event.button.button != SDL_BUTTON_LEFT) return;
      const float windowX = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
      const float windowY = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
      // Mouse positions come in window units and are scaled to output pixels first: at a scale of
      // 2, window x 100 is pixel 200.
      const float x = view.CanvasX(windowX * pixelScaleX);
      const float y = view.CanvasY(windowY * pixelScaleY);
      if (event.type == SDL_MOUSEBUTTONDOWN) PointerDown(x, y);
      if (event.type == SDL_MOUSEBUTTONUP) PointerUp(x, y);
      // Motion counts only as a drag, with the left button down.
      if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK) != 0)
        PointerMove(x, y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window: 0.5 across an output 1080 wide is
      // pixel 540.
      const float x = view.CanvasX(event.tfinger.x * static_cast<float>(outputWidth));
      const float y = view.CanvasY(event.tfinger.y * static_cast<float>(outputHeight));
      if (event.type == SDL_FINGERDOWN) PointerDown(x, y);
      if (event.type == SDL_FINGERUP) PointerUp(x, y);
      if (event.type == SDL_FINGERMOTION) PointerMove(x, y);
      break;
    }
    case SDL_KEYDOWN:
      // A held key acts once, except Backspace, which goes on deleting.
      if (event.key.repeat != 0 && event.key.keysym.sym != SDLK_BACKSPACE) return;
      // Shortcuts with Ctrl, Alt or the system key are not typing.
      if ((event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return;
      if (event.key.keysym.sym == SDLK_TAB && (event.key.keysym.mod & KMOD_SHIFT) != 0) {
        KeyDown(Key::ShiftTab);  // back through the focus
        break;
      }
      KeyDown(KeyFromSdl(event.key.keysym.sym));
      break;
    case SDL_TEXTINPUT:
      TextTyped(event.text.text);
      break;
    default:
      break;
  }
}

Key KeyFromSdl(int keycode) {
  // SDL's letter codes are consecutive, so SDLK_c becomes 2; Key has to list its letters from 0 in
  // the same order.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<Key>(keycode - SDLK_a);
  switch (keycode) {
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_ESCAPE:
    // The system's back key acts as Escape, so it also ends a running edit.
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_F11:
      return Key::F11;
    default:
      return Key::Unknown;
  }
}

}  // namespace platform::sdl
