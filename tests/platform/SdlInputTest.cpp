#if DORIMBA_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/Input.h"
#include "platform/KeyRouter.h"
#include "platform/TextFieldEditor.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlInput.h"

namespace {
using platform::Button;
using platform::Engine;
using platform::GameObject;
using platform::Key;

// A canvas with buttons placed by the test; every press is written down by button id.
class InputRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Input::Reset();
    canvas = engine.CreateObject("Canvas");
    canvas->width = 720.0f;
    canvas->height = 1280.0f;
  }
  void TearDown() override { platform::Input::Reset(); }

  GameObject* Box(std::string name, GameObject* parent, float x, float y, float width,
                  float height) {
    auto* object = engine.CreateObject(std::move(name), parent);
    object->localPosition = {x, y, 0.0f};
    object->width = width;
    object->height = height;
    return object;
  }
  Button* AddButton(std::string name, GameObject* parent, float x, float y, float width = 100.0f,
                    float height = 100.0f, std::string action = {}) {
    auto* object = Box(std::move(name), parent, x, y, width, height);
    object->AddComponent<platform::Image>();
    auto* button = object->AddComponent<Button>();
    button->action = std::move(action);
    button->onClick.Add(this, [this, object] { presses.push_back(object->Id()); });
    return button;
  }
  void Tap(float x, float y) {
    router.PointerDown(x, y);
    router.PointerUp(x, y);
  }
  std::vector<Key> QueuedKeys() {
    platform::Input::BeginFrame();
    return platform::Input::KeysDownThisFrame();
  }

  Engine engine;
  GameObject* canvas{nullptr};
  platform::sdl::InputRouter router{engine};
  std::vector<std::string> presses;
};

TEST_F(InputRouterTest, TheTopmostButtonUnderTheTouchIsPressed) {
  AddButton("under", canvas, 0.0f, 0.0f, 300.0f, 300.0f);
  AddButton("over", canvas, 50.0f, 50.0f);
  Tap(60.0f, 60.0f);      // both: the later sibling draws on top
  Tap(-100.0f, -100.0f);  // only the one below
  Tap(500.0f, 500.0f);    // nothing
  EXPECT_EQ(presses, (std::vector<std::string>{"over", "under"}));
}

TEST_F(InputRouterTest, PositionsAndScalesOfParentsPlaceTheButton) {
  auto* panel = Box("panel", canvas, 200.0f, -300.0f, 0.0f, 0.0f);
  panel->localScale = {0.5f, 0.5f, 1.0f};
  AddButton("small", panel, 100.0f, 100.0f);  // centre (250, -250), 50 units wide
  Tap(270.0f, -230.0f);
  Tap(290.0f, -250.0f);  // inside the unscaled box, outside the scaled one
  EXPECT_EQ(presses, (std::vector<std::string>{"small"}));
}

TEST_F(InputRouterTest, WhatLiesOverAButtonDecidesWhetherItIsPressed) {
  AddButton("key/A", canvas, 0.0f, 0.0f);
  auto* icon = Box("key/A/icon", engine.FindById("key/A"), 0.0f, 0.0f, 40.0f, 40.0f);
  icon->AddComponent<platform::Image>();
  Tap(0.0f, 0.0f);  // the button's own picture presses the button
  EXPECT_EQ(presses, (std::vector<std::string>{"key/A"}));

  // A popup's backdrop covers the keyboard; a greyed-out button on top blocks as well.
  auto* backdrop = Box("backdrop", canvas, 0.0f, 0.0f, 720.0f, 1280.0f);
  backdrop->AddComponent<platform::Image>()->color = {0.0f, 0.0f, 0.0f, 0.5f};
  Tap(0.0f, 0.0f);
  backdrop->SetActive(false);
  AddButton("greyed", canvas, 0.0f, 0.0f)->interactable = false;
  Tap(0.0f, 0.0f);
  EXPECT_EQ(presses, (std::vector<std::string>{"key/A"}));
  // A picture with no opacity takes no touches.
  engine.FindById("greyed")->SetActive(false);
  Box("glass", canvas, 0.0f, 0.0f, 720.0f, 1280.0f)->AddComponent<platform::Image>()->color = {
      1, 1, 1, 0};
  Tap(0.0f, 0.0f);
  EXPECT_EQ(presses, (std::vector<std::string>{"key/A", "key/A"}));
}

TEST_F(InputRouterTest, APressCountsOnReleaseOverTheSameButton) {
  AddButton("a", canvas, -200.0f, 0.0f);
  AddButton("b", canvas, 200.0f, 0.0f);
  router.PointerDown(-200.0f, 0.0f);
  EXPECT_EQ(router.Held(), engine.FindById("a"));
  router.PointerMove(200.0f, 0.0f);
  EXPECT_EQ(router.Held(), nullptr);  // drawn released while the finger is away
  router.PointerUp(200.0f, 0.0f);     // released over another button: nothing
  router.PointerDown(-200.0f, 0.0f);
  router.PointerMove(-150.0f, 20.0f);
  router.PointerUp(-150.0f, 20.0f);
  // A button hidden between press and release is not pressed.
  router.PointerDown(200.0f, 0.0f);
  engine.FindById("b")->SetActive(false);
  router.PointerUp(200.0f, 0.0f);
  EXPECT_EQ(presses, (std::vector<std::string>{"a"}));
}

TEST_F(InputRouterTest, PhysicalKeysPlayLikeTheOnScreenKeys) {
  auto* keyboard = Box("keyboard", canvas, 0.0f, -400.0f, 0.0f, 0.0f);
  AddButton("key/A", keyboard, -100.0f, 0.0f, 60.0f, 80.0f, "KeyDown");
  AddButton("key/B", keyboard, 0.0f, 0.0f, 60.0f, 80.0f, "KeyDown");
  AddButton("key/delete", keyboard, 100.0f, 0.0f, 60.0f, 80.0f, "KeyDownDelete");
  auto* lanjut = AddButton("lanjut", canvas, 0.0f, 0.0f, 200.0f, 80.0f, "ButtonLanjutaja");
  lanjut->gameObject()->SetActive(false);
  // Bound the way the puzzle screen binds its keys; C has no binding.
  auto& keys = engine.Keys();
  keys.Bind(Key::A, platform::KeyRouter::ButtonWithId("key/A"));
  keys.Bind(Key::B, platform::KeyRouter::ButtonWithId("key/B"));
  keys.Bind(Key::Backspace, platform::KeyRouter::ButtonWithId("key/delete"));
  keys.Bind(Key::Return, platform::KeyRouter::ButtonFor("ButtonLanjutaja"));

  router.KeyDown(Key::A);
  router.KeyDown(Key::Backspace);
  router.KeyDown(Key::Return);  // the continue button is hidden: only the key goes down
  router.KeyDown(Key::C);       // no such key on screen
  EXPECT_EQ(QueuedKeys(), (std::vector<Key>{Key::A, Key::Backspace, Key::Return, Key::C}));
  lanjut->gameObject()->SetActive(true);
  router.KeyDown(Key::Return);
  keyboard->SetActive(false);  // another screen: the letters press nothing
  router.KeyDown(Key::B);
  router.KeyDown(Key::Escape);
  EXPECT_EQ(QueuedKeys(), (std::vector<Key>{Key::Return, Key::B, Key::Escape}));
  EXPECT_EQ(presses, (std::vector<std::string>{"key/A", "key/delete", "lanjut"}));
}

// The window's Return once pressed the first continue button in the tree even when a popup
// covered it, so a visible one elsewhere stayed unpressed: it takes the first uncovered one,
// as under automation.
TEST_F(InputRouterTest, ReturnPressesTheContinueButtonNoPopupCovers) {
  AddButton("behind", canvas, 0.0f, 0.0f, 200.0f, 80.0f, "ButtonLanjutaja");
  auto* popup = Box("popup", canvas, 0.0f, 0.0f, 720.0f, 1280.0f);
  popup->blocksInputBelow = true;
  AddButton("popup/lanjut", popup, 0.0f, -200.0f, 200.0f, 80.0f, "ButtonLanjutaja");
  engine.Keys().Bind(Key::Return, platform::KeyRouter::ButtonFor("ButtonLanjutaja"));
  router.KeyDown(Key::Return);
  popup->SetActive(false);
  router.KeyDown(Key::Return);
  EXPECT_EQ(presses, (std::vector<std::string>{"popup/lanjut", "behind"}));
}

TEST_F(InputRouterTest, AFocusedInputFieldTakesTheTyping) {
  AddButton("key/A", canvas, 0.0f, -400.0f);
  auto* fieldObject = Box("name", canvas, 0.0f, 200.0f, 400.0f, 80.0f);
  auto* field = fieldObject->AddComponent<platform::InputField>();
  std::vector<std::string> ended;
  field->onEndEdit.Add(this, [&](const std::string& text) { ended.push_back(text); });

  Tap(0.0f, 200.0f);
  ASSERT_EQ(router.FocusedField(), field);
  EXPECT_TRUE(router.WantsTextInput());
  router.TextTyped("Bu");
  router.TextTyped("\xC3\xA9");  // é
  router.KeyDown(Key::A);        // arrives as text too; the on-screen key stays alone
  router.KeyDown(Key::Backspace);
  EXPECT_EQ(field->Text(), "Bu");
  router.TextTyped("di");
  router.KeyDown(Key::Return);
  EXPECT_EQ(ended, (std::vector<std::string>{"Budi"}));
  EXPECT_FALSE(router.WantsTextInput());

  // A touch elsewhere ends the edit as well.
  Tap(0.0f, 200.0f);
  router.TextTyped("!");
  Tap(0.0f, -400.0f);
  EXPECT_EQ(ended, (std::vector<std::string>{"Budi", "Budi!"}));
  EXPECT_EQ(presses, (std::vector<std::string>{"key/A"}));
}

// A form filled from the keyboard alone: Tab reaches the field, Return starts its edit, typing
// fills it, Tab ends the edit and moves on to the button under it.
TEST_F(InputRouterTest, TheKeyboardFocusEditsAFieldAndTabMovesOnFromIt) {
  auto* field =
      Box("name", canvas, 0.0f, 200.0f, 400.0f, 80.0f)->AddComponent<platform::InputField>();
  AddButton("send", canvas, 0.0f, 0.0f);
  std::vector<std::string> ended;
  field->onEndEdit.Add(this, [&](const std::string& text) { ended.push_back(text); });
  router.KeyDown(Key::Tab);
  ASSERT_EQ(engine.Focus().Focused(), field->gameObject());
  EXPECT_FALSE(router.WantsTextInput());
  router.KeyDown(Key::Return);
  ASSERT_EQ(router.FocusedField(), field);
  router.KeyDown(Key::Space);  // typing: a space arrives as text, the focus stays
  router.TextTyped("Sari");
  router.KeyDown(Key::Tab);
  EXPECT_EQ(ended, (std::vector<std::string>{"Sari"}));
  EXPECT_EQ(field->Text(), "Sari");
  EXPECT_FALSE(router.WantsTextInput());
  EXPECT_EQ(engine.Focus().Focused()->Id(), "send");
  router.KeyDown(Key::Return);
  EXPECT_EQ(presses, (std::vector<std::string>{"send"}));
  // Shift+Tab goes back into the field; Escape leaves an edit without moving the focus.
  router.KeyDown(Key::ShiftTab);
  router.KeyDown(Key::Return);
  ASSERT_EQ(router.FocusedField(), field);
  router.KeyDown(Key::Escape);
  EXPECT_FALSE(router.WantsTextInput());
  EXPECT_EQ(engine.Focus().Focused(), field->gameObject());
}

TEST_F(InputRouterTest, HitTestReportsTheFieldOrButtonTheTouchBelongsTo) {
  auto* buttonObject = AddButton("button", canvas, 0.0f, 0.0f)->gameObject();
  auto* label = Box("button/label", buttonObject, 0.0f, 0.0f, 80.0f, 30.0f);
  label->AddComponent<platform::Label>()->SetText("OK");  // text takes no touches
  auto hit = platform::sdl::HitTest(engine, 0.0f, 0.0f);
  EXPECT_EQ(hit.object, buttonObject);
  EXPECT_EQ(hit.button, buttonObject->GetComponent<Button>());
  EXPECT_EQ(hit.field, nullptr);
  hit = platform::sdl::HitTest(engine, 300.0f, 0.0f);
  EXPECT_EQ(hit.object, nullptr);
}

}  // namespace

// The platform's own editor over a field (the page's real text field): it is laid over the
// field being edited with the field's text, cap and place, the field takes what the player
// typed in it (never past its cap), and the edit ends with the editor or with a tap elsewhere.
class RecordingEditor : public platform::TextFieldEditor {
 public:
  struct Log {
    std::vector<std::string> calls;
    std::optional<Field> begun;
    platform::Rect placed{};
    std::string setText;
    std::vector<Report> reports;  // handed out one per poll
  };
  explicit RecordingEditor(Log& log) : _log(log) {}
  void Begin(const Field& field) override {
    _log.calls.push_back("begin");
    _log.begun = field;
  }
  void Place(const platform::Rect& pixels, float) override {
    _log.calls.push_back("place");
    _log.placed = pixels;
  }
  void SetText(const std::string& text) override {
    _log.calls.push_back("setText");
    _log.setText = text;
  }
  void End() override { _log.calls.push_back("end"); }
  Report Poll() override {
    if (_log.reports.empty()) return {};
    Report report = _log.reports.front();
    _log.reports.erase(_log.reports.begin());
    return report;
  }

 private:
  Log& _log;
};

class TextFieldEditorTest : public InputRouterTest {
 protected:
  void SetUp() override {
    InputRouterTest::SetUp();
    platform::InstallTextFieldEditor(std::make_unique<RecordingEditor>(log));
    // The canvas drawn at half size into a 360 x 640 output.
    view = platform::sdl::CanvasView::Fit(360.0f, 640.0f);
    field =
        Box("riddle", canvas, 0.0f, 200.0f, 400.0f, 80.0f)->AddComponent<platform::InputField>();
    field->maxLength = 5;
    field->placeholder = "Tulis di sini";
    field->onEndEdit.Add(this, [this](const std::string& text) { ended.push_back(text); });
  }
  void TearDown() override {
    platform::InstallTextFieldEditor(nullptr);
    InputRouterTest::TearDown();
  }

  RecordingEditor::Log log;
  platform::sdl::CanvasView view;
  platform::InputField* field{nullptr};
  std::vector<std::string> ended;
};

TEST_F(TextFieldEditorTest, TheEditorLiesOverTheFieldAndItsTypingFillsTheFieldUpToItsCap) {
  field->SetText("ab");
  Tap(0.0f, 200.0f);
  router.SyncEditor(view);
  ASSERT_TRUE(log.begun.has_value());
  EXPECT_EQ(log.begun->text, "ab");
  EXPECT_EQ(log.begun->placeholder, "Tulis di sini");
  EXPECT_EQ(log.begun->maxLength, 5u);
  // 400 x 80 units around (0, 200) at half size: from (80, 200) in the output's pixels.
  EXPECT_FLOAT_EQ(log.begun->pixels.x, 80.0f);
  EXPECT_FLOAT_EQ(log.begun->pixels.y, 200.0f);
  EXPECT_FLOAT_EQ(log.begun->pixels.width, 200.0f);
  EXPECT_FLOAT_EQ(log.begun->pixels.height, 40.0f);
  EXPECT_FALSE(router.WantsTextInput());  // the editor takes the typing, not the window

  // Text a phone keyboard sends in one go (dictation) is cut to the cap, and the editor is
  // told what the field kept.
  log.reports.push_back({true,
                         "abc\xC3\xA9"
                         "defg",
                         false});
  router.SyncEditor(view);
  EXPECT_EQ(field->Text(),
            "abc\xC3\xA9"
            "d");
  EXPECT_EQ(log.setText,
            "abc\xC3\xA9"
            "d");
  EXPECT_TRUE(ended.empty());

  // Return on the phone's keyboard (or putting it away) ends the edit with the text.
  log.reports.push_back({false, "", true});
  router.SyncEditor(view);
  EXPECT_EQ(ended, (std::vector<std::string>{"abc\xC3\xA9"
                                             "d"}));
  EXPECT_EQ(router.FocusedField(), nullptr);
  EXPECT_EQ(log.calls.back(), "end");
  const std::size_t calls = log.calls.size();
  router.SyncEditor(view);
  EXPECT_EQ(log.calls.size(), calls) << "a closed editor is left alone";
}

TEST_F(TextFieldEditorTest, ATapElsewhereOrAHiddenFieldEndsTheEditAndTakesTheEditorAway) {
  Tap(0.0f, 200.0f);
  router.SyncEditor(view);
  log.reports.push_back({true, "Budi", false});
  router.SyncEditor(view);
  Tap(0.0f, -400.0f);  // on nothing
  EXPECT_EQ(ended, (std::vector<std::string>{"Budi"}));
  router.SyncEditor(view);
  EXPECT_EQ(log.calls.back(), "end");

  // Editing again, then the popup holding the field closes.
  Tap(0.0f, 200.0f);
  router.SyncEditor(view);
  EXPECT_EQ(log.calls.back(), "begin");
  EXPECT_EQ(log.begun->text, "Budi");
  field->gameObject()->SetActive(false);
  router.SyncEditor(view);
  EXPECT_EQ(log.calls.back(), "end");
}

TEST_F(TextFieldEditorTest, TheEditorFollowsTheFieldWhenTheGameMovesItOrClearsIt) {
  field->SetText("Budi");
  Tap(0.0f, 200.0f);
  router.SyncEditor(view);
  field->gameObject()->localPosition.y = 100.0f;
  field->SetText("");
  router.SyncEditor(view);
  EXPECT_FLOAT_EQ(log.placed.y, 250.0f);
  EXPECT_EQ(log.setText, "");
  EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), "setText"), log.calls.end());
}
#endif
