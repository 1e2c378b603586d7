// The game laid out on screens of other proportions than 9 : 16: taller phones get a taller
// canvas whose extra height goes to the question, the keys and the rows; a tablet keeps the
// 9 : 16 canvas. On every one nothing leaves the canvas, no two pressable buttons overlap,
// every button is finger-sized, and a resize lays the screen out as a fresh start would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "menus/PurchasePrompt.h"
#include "menus/SettingsPopup.h"
#include "menus/UIGameManager.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Widgets.h"
#include "play/PuzzleGuide.h"
#include "play/PuzzleLayout.h"
#include "play/PuzzleScreenFixture.h"
#include "play/UI_GAME.h"

namespace {
constexpr float kTolerance = 0.5f;
// 44 CSS px on a 412 px wide phone, in canvas units (720 across the phone's width).
constexpr float kSmallestButton = 44.0f * 720.0f / 412.0f;
// A letter key: 40 x 56 CSS px there.
constexpr float kSmallestKeyWidth = 40.0f * 720.0f / 412.0f;
constexpr float kSmallestKeyHeight = 56.0f * 720.0f / 412.0f;

struct AspectCase {
  const char* name;
  float width;  // the safe area, in pixels
  float height;
  float canvasHeight;
};

const AspectCase kAspects[] = {
    {"Phone9x16", 1080.0f, 1920.0f, 1280.0f},  {"Phone9x19_5", 1080.0f, 2340.0f, 1560.0f},
    {"Phone412x915", 412.0f, 915.0f, 1599.0f}, {"Phone9x21", 1080.0f, 2520.0f, 1680.0f},
    {"Tablet3x4", 1536.0f, 2048.0f, 1280.0f},
};

bool Inside(const platform::Rect& inner, const platform::Rect& outer) {
  return inner.x >= outer.x - kTolerance && inner.y >= outer.y - kTolerance &&
         inner.x + inner.width <= outer.x + outer.width + kTolerance &&
         inner.y + inner.height <= outer.y + outer.height + kTolerance;
}

bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.width - kTolerance && b.x < a.x + a.width - kTolerance &&
         a.y < b.y + b.height - kTolerance && b.y < a.y + a.height - kTolerance;
}

std::string Describe(const platform::Rect& rect) {
  return "[" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
         std::to_string(rect.width) + ", " + std::to_string(rect.height) + "]";
}

bool IsAncestor(const platform::GameObject* ancestor, const platform::GameObject* object) {
  for (const auto* node = object->Parent(); node != nullptr; node = node->Parent()) {
    if (node == ancestor) return true;
  }
  return false;
}

bool IsLetterKey(const std::string& id) { return id.starts_with("key/") && id != "key/delete"; }
}  // namespace

// The extra height is handed out whole, never negative, and the parts keep their order: the
// header at the top, the keyboard's bottom where it stands at 9 : 16, the rows between.
TEST(PuzzleRoomTest, TheExtraHeightIsHandedOutWholeAndKeepsTheOrderOfTheParts) {
  const PuzzleGeometry base = GeometryFor(0.0f);
  for (const float extra : {0.0f, 1.0f, 120.0f, 280.0f, 318.0f, 400.0f, 1000.0f}) {
    SCOPED_TRACE(extra);
    const PuzzleRoom room = RoomFor(extra);
    for (const float share : {room.question, room.gap, room.keyRow, room.rows})
      EXPECT_GE(share, 0.0f);
    EXPECT_NEAR(room.question + room.gap + 3.0f * room.keyRow + room.rows, extra, 0.01f);

    const PuzzleGeometry at = GeometryFor(extra);
    const float top = (1280.0f + extra) / 2.0f;
    // The header and the question box's top edge keep their distance from the top.
    EXPECT_NEAR(top - at.headerY, 640.0f - base.headerY, 0.01f);
    EXPECT_NEAR(top - (at.questionY + at.questionHeight / 2.0f),
                640.0f - (base.questionY + base.questionHeight / 2.0f), 0.01f);
    // The keyboard's bottom edge keeps its distance from the bottom.
    const float keyboardBottom = at.keyboardY - 1.5f * at.keyRowStep;
    EXPECT_NEAR(keyboardBottom + top, base.keyboardY - 1.5f * base.keyRowStep + 640.0f, 0.01f);
    // The rows' area lies between the mascot's row and the keyboard, and takes its share.
    EXPECT_NEAR(at.rowsHeight, base.rowsHeight + room.rows, 0.01f);
    EXPECT_GE(at.rowsCentreY - at.rowsHeight / 2.0f, at.entryY);
    EXPECT_GE(at.entryY, at.keyboardY + 1.5f * at.keyRowStep);
    EXPECT_GE(at.keyHeight, base.keyHeight);
    EXPECT_LE(at.keyHeight, at.keyRowStep);
    EXPECT_GE(at.maxBoxWidth, base.maxBoxWidth);
  }
}

class AspectLayoutTest : public PuzzleScreenFixture,
                         public ::testing::WithParamInterface<AspectCase> {
 protected:
  void SetUp() override {
    PuzzleScreenFixture::SetUp();
    SetAspect(GetParam().width, GetParam().height);
  }
  void TearDown() override {
    SetAspect(720.0f, 1280.0f);
    PuzzleScreenFixture::TearDown();
  }

  static void SetAspect(float width, float height) {
    platform::Screen::SetSize(width, height);
    platform::Screen::SetSafeArea({0.0f, 0.0f, width, height});
  }

  platform::Rect Canvas() const {
    return {0.0f, 0.0f, platform::canvas::kWidth, platform::canvas::Height()};
  }

  // Checks what the player sees now: everything drawn inside the canvas, the pressable buttons
  // finger-sized and clear of each other.
  void CheckScreen(const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<const platform::GameObject*> buttons;
    engine->ForEachObject([&](platform::GameObject& object) {
      if (!object.ActiveInHierarchy() || object.width <= 0.0f || object.height <= 0.0f) return;
      const bool draws = object.GetComponent<platform::Image>() != nullptr ||
                         object.GetComponent<platform::Label>() != nullptr ||
                         object.GetComponent<platform::InputField>() != nullptr;
      auto* button = object.GetComponent<platform::Button>();
      if (!draws && button == nullptr) return;
      const platform::Rect rect = platform::CanvasRect(object);
      EXPECT_TRUE(Inside(rect, Canvas()))
          << object.Id() << " leaves the canvas: " << Describe(rect);
      if (button != nullptr && button->interactable && engine->CoveringBlocker(object) == nullptr) {
        buttons.push_back(&object);
      }
    });
    for (const auto* object : buttons) {
      const platform::Rect rect = platform::CanvasRect(*object);
      if (IsLetterKey(object->Id())) {
        EXPECT_GE(rect.width, kSmallestKeyWidth - kTolerance) << object->Id();
        // Keys as tall as a finger once the screen gives the room (the 412 x 915 phone does).
        if (platform::canvas::Height() >= 1598.0f) {
          EXPECT_GE(rect.height, kSmallestKeyHeight - kTolerance) << object->Id();
        }
      } else {
        EXPECT_GE(std::min(rect.width, rect.height), kSmallestButton - kTolerance)
            << object->Id() << " is smaller than a finger: " << Describe(rect);
      }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        if (IsAncestor(buttons[i], buttons[j]) || IsAncestor(buttons[j], buttons[i])) continue;
        // A full-screen backdrop that swallows presses lies under its popup's buttons on purpose.
        const platform::Rect a = platform::CanvasRect(*buttons[i]);
        const platform::Rect b = platform::CanvasRect(*buttons[j]);
        if (a.width >= 719.0f || b.width >= 719.0f) continue;
        EXPECT_FALSE(Overlap(a, b)) << buttons[i]->Id() << " " << Describe(a) << " overlaps "
                                    << buttons[j]->Id() << " " << Describe(b);
      }
    }
  }

  void Show(platform::GameObject* popup, const std::string& what) {
    ASSERT_NE(popup, nullptr) << what;
    popup->SetActive(true);
    RunFrames(1);
    CheckScreen(what);
    popup->SetActive(false);
    RunFrames(1);
  }
};

TEST_P(AspectLayoutTest, TheCanvasTakesTheScreensProportions) {
  EXPECT_FLOAT_EQ(platform::canvas::Height(), GetParam().canvasHeight);
}

// The puzzle screen, its popups, a solved riddle, the title with its popups and the stage
// selection: all readable and pressable at this aspect.
TEST_P(AspectLayoutTest, EveryScreenAndPopupStaysOnTheCanvasWithFingerSizedButtons) {
  // A first start (StartWith plays a returning player), so the guide shows.
  UseTables(JoinArray({Riddle(0, 1, "KEMBANG API", 1), Riddle(0, 2, "HIU", 1)}),
            JoinArray({Chapter(1, 0)}));
  StartGameScene();
  ASSERT_NE(UI_GAME::Instance, nullptr);
  RunFrames(1);
  // The guide: the guide's card over the question, clear of what it rings, at each step.
  ASSERT_NE(Screen()._guide, nullptr);
  ASSERT_TRUE(Screen()._guide->Showing());
  while (Screen()._guide->Showing()) {
    CheckScreen("guide step " + std::to_string(Screen()._guide->Step()));
    const platform::Rect card = platform::CanvasRect(*Screen()._guide->_card);
    for (const auto& tool : Find("_buttons")->Children()) {
      EXPECT_FALSE(Overlap(card, platform::CanvasRect(*tool)))
          << Describe(card) << " over " << tool->Id();
    }
    EXPECT_FALSE(Overlap(card, platform::CanvasRect(*Find("keyboard")))) << Describe(card);
    Press("guide/Next");
    RunFrames(20);  // past the press's punch
  }
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  RunFrames(2);
  CheckScreen("puzzle screen");
  // The header at the top edge, the banner's strip under the keyboard at the bottom.
  EXPECT_NEAR(platform::CanvasRect(*Find("_contentHeaders")).y, 0.0f, kTolerance);
  const platform::Rect keyboard = platform::CanvasRect(*Find("keyboard"));
  EXPECT_NEAR(platform::canvas::Height() - (keyboard.y + keyboard.height), 132.5f, kTolerance);
  // The rows stand in their area, clear of the keyboard and the mascot's row.
  for (auto* box : Screen()._inputBoxList) {
    const platform::Rect rect = platform::CanvasRect(*box->gameObject());
    EXPECT_FALSE(Overlap(rect, keyboard)) << Describe(rect);
    EXPECT_FALSE(Overlap(rect, platform::CanvasRect(*Find("_buttons")))) << Describe(rect);
    EXPECT_FALSE(Overlap(rect, platform::CanvasRect(*Find("questionBox")))) << Describe(rect);
  }

  for (auto* popup :
       {Screen()._ShowAdsPopUp, Screen()._ShowUseCoinPopUp, Screen()._ShowAdsUnavailablePopUp,
        Screen()._ShowInsufficientCoin, Screen()._ShowExitInGamePopUp, Screen()._ShowReview,
        Screen()._ShowKirimTebakan, Screen()._goRateUs, Screen()._goExitGame}) {
    Show(popup, popup->Id());
  }

  const std::string answer = Screen()._answer;
  for (std::size_t k = 0; k < answer.size() && !Screen()._entryClosed; ++k) {
    if (Screen()._indexKeys[k] == 0) Screen().KeyDown(std::string(1, answer[k]));
  }
  RunFrames(2);
  ASSERT_TRUE(Screen()._entryClosed);
  CheckScreen("solved riddle");

  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
  RunFrames(2);
  CheckScreen("title");
  ASSERT_NE(UIGameManager::Instance, nullptr);
  ASSERT_NE(UIGameManager::Instance->_purchasePrompt, nullptr);
  Show(UIGameManager::Instance->_purchasePrompt->gameObject(), "purchase prompt");
  Show(Find("settingsPopup"), "settings popup");
  Show(Find("statsPopup"), "statistics popup");

  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_STAGE_MENU);
  RunFrames(2);
  CheckScreen("stage selection");
}

// A desktop window resized (or a phone turned and back) lays the screen out exactly as a game
// started at the new size does.
TEST_P(AspectLayoutTest, AResizeLaysTheScreenOutAsAFreshStartAtThatSize) {
  StartWith({Riddle(0, 1, "KEMBANG API", 1)});
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  RunFrames(2);
  std::map<std::string, platform::Rect> fresh;
  engine->ForEachObject(
      [&](platform::GameObject& object) { fresh[object.Id()] = platform::CanvasRect(object); });

  // The same game, started on a 9 : 16 screen and then resized to this one.
  TearDown();
  PuzzleScreenFixture::SetUp();
  SetAspect(720.0f, 1280.0f);
  StartWith({Riddle(0, 1, "KEMBANG API", 1)});
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  RunFrames(2);
  SetAspect(GetParam().width, GetParam().height);
  RunFrames(1);
  std::size_t compared = 0;
  engine->ForEachObject([&](platform::GameObject& object) {
    const auto found = fresh.find(object.Id());
    if (found == fresh.end()) return;
    ++compared;
    const platform::Rect now = platform::CanvasRect(object);
    EXPECT_NEAR(now.y, found->second.y, 0.01f) << object.Id();
    EXPECT_NEAR(now.height, found->second.height, 0.01f) << object.Id();
    EXPECT_NEAR(now.x, found->second.x, 0.01f) << object.Id();
  });
  EXPECT_GT(compared, 100u);
}

INSTANTIATE_TEST_SUITE_P(Screens, AspectLayoutTest, ::testing::ValuesIn(kAspects),
                         [](const auto& info) { return std::string(info.param.name); });
