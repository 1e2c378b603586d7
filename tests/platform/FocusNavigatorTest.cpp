#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/Input.h"
#include "platform/KeyRouter.h"
#include "platform/Widgets.h"

using namespace platform;

namespace {

// A screen of buttons laid out like a menu: a top row of three, a 2 x 2 grid under it, and a
// popup (hidden) over everything with two answers.
//
//   back  sound  gear
//   c0    c1
//   c2    c3
struct FocusTest : ::testing::Test {
  Engine engine;
  std::vector<std::string> pressed;
  GameObject* screen{nullptr};
  GameObject* popup{nullptr};

  Button* AddButton(const std::string& name, GameObject* parent, float x, float y,
                    float size = 100.0f) {
    auto* object = engine.CreateObject(name, parent);
    object->localPosition = {x, y, 0.0f};
    object->width = size;
    object->height = size;
    auto* button = object->AddComponent<Button>();
    button->onClick.Add(this, [this, name] { pressed.push_back(name); });
    return button;
  }

  void SetUp() override {
    screen = engine.CreateObject("screen");
    screen->width = 720.0f;
    screen->height = 1280.0f;
    // Created out of reading order on purpose.
    AddButton("sound", screen, -100.0f, 500.0f, 80.0f);
    AddButton("c3", screen, 150.0f, 100.0f, 200.0f);
    AddButton("back", screen, -300.0f, 505.0f, 90.0f);
    AddButton("c0", screen, -150.0f, 300.0f, 200.0f);
    AddButton("c2", screen, -150.0f, 100.0f, 200.0f);
    AddButton("c1", screen, 150.0f, 302.0f, 200.0f);
    AddButton("gear", screen, 0.0f, 500.0f, 80.0f);
    popup = engine.CreateObject("popup");
    popup->width = 720.0f;
    popup->height = 1280.0f;
    popup->blocksInputBelow = true;
    AddButton("yes", popup, -120.0f, -200.0f);
    AddButton("no", popup, 120.0f, -200.0f);
    popup->SetActive(false);
  }

  std::string Focus() const {
    const GameObject* focused = engine.Focus().Focused();
    return focused != nullptr ? focused->Id() : "";
  }
  // The key as a backend delivers it, then the frame it went down in.
  bool Key(platform::Key key) {
    const bool taken = engine.Keys().KeyDown(key);
    engine.Step(1.0f / 60.0f);
    return taken;
  }
  std::vector<std::string> Walk(platform::Key key, int steps) {
    std::vector<std::string> visited;
    for (int i = 0; i < steps; ++i) {
      Key(key);
      visited.push_back(Focus());
    }
    return visited;
  }
};

TEST_F(FocusTest, TabWalksThePressableButtonsInReadingOrderAndShiftTabWalksBack) {
  EXPECT_EQ(Focus(), "");
  EXPECT_EQ(Walk(platform::Key::Tab, 8),
            (std::vector<std::string>{"back", "sound", "gear", "c0", "c1", "c2", "c3", "back"}));
  EXPECT_EQ(Walk(platform::Key::ShiftTab, 3), (std::vector<std::string>{"c3", "c2", "c1"}));
  // From nothing, Shift+Tab starts at the end.
  engine.Focus().Clear();
  EXPECT_EQ(Walk(platform::Key::ShiftTab, 1), (std::vector<std::string>{"c3"}));
}

TEST_F(FocusTest, HiddenGreyedAndOptedOutButtonsAreSkipped) {
  engine.FindById("sound")->SetActive(false);
  engine.FindById("c1")->GetComponent<Button>()->interactable = false;
  engine.FindById("c2")->GetComponent<Button>()->focusable = false;
  engine.FindById("c3")->GetComponent<Button>()->SetEnabled(false);
  EXPECT_EQ(Walk(platform::Key::Tab, 4), (std::vector<std::string>{"back", "gear", "c0", "back"}));
}

TEST_F(FocusTest, ArrowsMoveToTheNearestButtonThatWay) {
  Key(platform::Key::Down);  // nothing focused: the first button
  EXPECT_EQ(Focus(), "back");
  EXPECT_EQ(Walk(platform::Key::Down, 3), (std::vector<std::string>{"c0", "c2", "c2"}));
  EXPECT_EQ(Walk(platform::Key::Right, 2), (std::vector<std::string>{"c3", "c3"}));
  EXPECT_EQ(Walk(platform::Key::Up, 3), (std::vector<std::string>{"c1", "gear", "gear"}));
  EXPECT_EQ(Walk(platform::Key::Left, 3), (std::vector<std::string>{"sound", "back", "back"}));
}

TEST_F(FocusTest, ReturnAndSpacePressTheFocusedButtonOnlyOnceSomethingIsFocused) {
  // Nothing focused: the keys are left to their bindings.
  engine.Keys().Bind(platform::Key::Return, KeyRouter::ButtonWithId("c3"));
  EXPECT_TRUE(Key(platform::Key::Return));
  EXPECT_FALSE(Key(platform::Key::Space));
  EXPECT_EQ(pressed, (std::vector<std::string>{"c3"}));
  Key(platform::Key::Tab);
  Key(platform::Key::Tab);
  EXPECT_TRUE(Key(platform::Key::Return));
  EXPECT_TRUE(Key(platform::Key::Space));
  EXPECT_EQ(pressed, (std::vector<std::string>{"c3", "sound", "sound"}));
  // Letters keep going to their bindings and leave the focus alone.
  engine.Keys().Bind(platform::Key::A, KeyRouter::ButtonWithId("c0"));
  EXPECT_TRUE(Key(platform::Key::A));
  EXPECT_EQ(pressed.back(), "c0");
  EXPECT_EQ(Focus(), "sound");
}

TEST_F(FocusTest, APopupTakesTheFocusAndGivesItBackWhenItCloses) {
  engine.FindById("gear")->GetComponent<Button>()->onClick.Add(this,
                                                               [this] { popup->SetActive(true); });
  engine.FindById("no")->GetComponent<Button>()->onClick.Add(this,
                                                             [this] { popup->SetActive(false); });
  Walk(platform::Key::Tab, 3);
  ASSERT_EQ(Focus(), "gear");
  Key(platform::Key::Return);
  EXPECT_EQ(Focus(), "yes");
  // Under the popup nothing else can be reached.
  EXPECT_EQ(Walk(platform::Key::Tab, 3), (std::vector<std::string>{"no", "yes", "no"}));
  EXPECT_EQ(Walk(platform::Key::Up, 1), (std::vector<std::string>{"no"}));
  Key(platform::Key::Space);
  EXPECT_FALSE(popup->ActiveSelf());
  EXPECT_EQ(Focus(), "gear");
  // A popup opened by other means (a timer, the back key) takes the focus as well, once the
  // frame runs.
  popup->SetActive(true);
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(Focus(), "yes");
  popup->SetActive(false);
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(Focus(), "gear");
}

TEST_F(FocusTest, AFocusWhoseScreenWentAwayIsDroppedSoReturnKeepsItsBinding) {
  engine.Keys().Bind(platform::Key::Return, KeyRouter::ButtonWithId("yes"));
  Walk(platform::Key::Tab, 2);
  screen->SetActive(false);
  popup->SetActive(true);
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(Focus(), "");
  EXPECT_TRUE(Key(platform::Key::Return));
  EXPECT_EQ(pressed, (std::vector<std::string>{"yes"}));
  // Nothing comes back later either.
  popup->SetActive(false);
  screen->SetActive(true);
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(Focus(), "");
}

TEST_F(FocusTest, AnInputFieldTakesTheFocusInReadingOrderAndReturnStartsItsEdit) {
  auto* object = engine.CreateObject("field", screen);
  object->localPosition = {0.0f, 200.0f, 0.0f};
  object->width = 500.0f;
  object->height = 80.0f;
  auto* field = object->AddComponent<InputField>();
  EXPECT_EQ(Walk(platform::Key::Tab, 6),
            (std::vector<std::string>{"back", "sound", "gear", "c0", "c1", "field"}));
  // Without a backend to edit with (headless), Return is left to its binding.
  EXPECT_FALSE(Key(platform::Key::Return));
  std::vector<InputField*> edited;
  engine.Focus().SetEditor([&edited](InputField& started) { edited.push_back(&started); });
  EXPECT_TRUE(Key(platform::Key::Return));
  EXPECT_EQ(edited, (std::vector<InputField*>{field}));
  // A field that cannot be edited is passed over.
  field->interactable = false;
  engine.Step(1.0f / 60.0f);
  EXPECT_NE(Focus(), "field");
  engine.Focus().SetEditor({});
}

TEST_F(FocusTest, AFocusedButtonGreyedOutHandsTheFocusOnWithinItsScreen) {
  Walk(platform::Key::Tab, 4);
  ASSERT_EQ(Focus(), "c0");
  engine.FindById("c0")->GetComponent<Button>()->interactable = false;
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(Focus(), "back");
}

}  // namespace
