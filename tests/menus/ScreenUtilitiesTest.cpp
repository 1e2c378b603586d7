#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "core/AndroidBackButtonHandler.h"
#include "menus/MenuFixture.h"
#include "menus/MiscManager.h"
#include "menus/ScreenPanels.h"
#include "menus/SetCameraBounds.h"
#include "menus/Utillity.h"
#include "platform/Config.h"
#include "platform/Screen.h"
#include "platform/Tween.h"
#include "play/UI_GAME.h"

namespace {

class ScreenUtilitiesTest : public MenuFixture {
 protected:
  // Both values are static, so a notched area or a shown counter would otherwise carry over into
  // the next test.
  void TearDown() override {
    platform::Screen::SetSafeArea(kFullDisplay);
    platform::Config::Set("debug.showFps", "false");
    MenuFixture::TearDown();
  }
  // A plain button of its own, counting its presses.
  platform::Button* MakeButton(const std::string& name, int* presses) {
    auto* object = engine->CreateObject(name);
    object->width = object->height = 100.0f;
    auto* button = object->AddComponent<platform::Button>();
    // The counter is held by raw pointer, so it must live for as long as the button can be
    // pressed.
    button->onClick.Add(this, [presses] { ++*presses; });
    return button;
  }
  static constexpr platform::Rect kFullDisplay{0.0f, 0.0f, 720.0f, 1280.0f};
};

TEST_F(ScreenUtilitiesTest, EachScreenValueShowsExactlyItsPanelOverTheAlwaysActivePuzzleScreen) {
  StartSmallGame();
  EXPECT_FALSE(Visible("title"));
  EXPECT_FALSE(Visible("stages"));
  EXPECT_TRUE(Visible("UI_GAME"));
  for (int value = 0; value <= 9; ++value) {
    const auto scene = static_cast<GAME_SCENE>(value);
    SCOPED_TRACE(std::string(ToString(scene)));
    ChangeScreen(scene);
    // A value that is neither the title nor the stage menu must leave both panels hidden, so these
    // comparisons also cover screens without a panel here.
    EXPECT_EQ(Visible("title"), scene == GAME_SCENE::SCENE_TITLE);
    EXPECT_EQ(Visible("stages"), scene == GAME_SCENE::SCENE_STAGE_MENU);
    EXPECT_TRUE(Visible("UI_GAME"));
    // UI_GAME stays visible under a menu, so its visibility cannot tell whether it is covered;
    // this query can.
    EXPECT_EQ(MenusCoverPuzzleScreen(),
              scene == GAME_SCENE::SCENE_TITLE || scene == GAME_SCENE::SCENE_STAGE_MENU);
  }
}

TEST_F(ScreenUtilitiesTest, ThePuzzleScreensBackButtonInRandomModeLeadsToTheFilledTitle) {
  StartSmallGame();
  // The mode decides where the button leads: random mode goes to the title, while a stage played
  // in casual mode goes back to the stage selection.
  ASSERT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  ASSERT_NE(UI_GAME::Instance, nullptr);
  UI_GAME::Instance->ButtonBackToStageMenu();
  RunFrames(1);
  EXPECT_TRUE(Visible("title"));
  EXPECT_TRUE(Visible("chapter/2"));
  // Labels count from 1 and ids from 0, so chapter/1 reads LEVEL 2.
  EXPECT_EQ(Text("chapter/1/_label"), "LEVEL 2");
}

// One front panel and the state a single back press must leave behind. GoogleTest finds PrintTo by
// argument lookup and prints the case's name instead of its raw bytes.
struct BackKeyCase {
  const char* name;
  GAME_SCENE shown;
  bool openPrompt;
  GAME_SCENE after;
  const char* sound;
  bool titleAfter;
  const char* button;  // the registered button
  friend void PrintTo(const BackKeyCase& c, std::ostream* out) { *out << c.name; }
};

class BackKeyTest : public ScreenUtilitiesTest,
                    public ::testing::WithParamInterface<BackKeyCase> {};

// The back key acts through the button of the panel in front, and the puzzle screen underneath
// does not act on the same press.
TEST_P(BackKeyTest, TheBackKeyPressesTheFrontPanelsBackButton) {
  const BackKeyCase& c = GetParam();
  StartSmallGame();
  GameController::_chapterSelect = 0;
  ChangeScreen(c.shown);
  if (c.openPrompt) {
    ASSERT_TRUE(Press("chapter/1"));
  }
  test_support::PlayedSounds().clear();
  PressBackKey();
  RunFrames(1);
  EXPECT_EQ(GameController::_curScene, c.after);
  EXPECT_EQ(Sounds(), std::vector<std::string>{c.sound});
  EXPECT_EQ(Visible("title"), c.titleAfter);
  EXPECT_FALSE(Visible("purchasePrompt"));
  EXPECT_FALSE(Visible("_ShowExitInGamePopUp"));
  // The back key presses as a tap does, with the press feedback.
  EXPECT_GT(engine->Tweens().ActiveCount(Find(c.button)), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, BackKeyTest,
    ::testing::Values(BackKeyCase{"TitleGoesBackToTheGame", GAME_SCENE::SCENE_TITLE, false,
                                  GAME_SCENE::SCENE_INGAME, "sfxCancel", false, "BackToGame"},
                      BackKeyCase{"StageMenuGoesBackToTheTitle", GAME_SCENE::SCENE_STAGE_MENU,
                                  false, GAME_SCENE::SCENE_TITLE, "sfxCancel", true, "BackButton"},
                      BackKeyCase{"AnOpenPromptIsCancelled", GAME_SCENE::SCENE_TITLE, true,
                                  GAME_SCENE::SCENE_TITLE, "sfxCancel", true,
                                  "CancelPuchaseChapter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenUtilitiesTest, OnThePuzzleScreenTheBackKeyIsLeftToThePuzzleScreen) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ChangeScreen(GAME_SCENE::SCENE_INGAME);  // BackToGame stays registered, hidden
  PressBackKey();
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
  EXPECT_FALSE(Visible("title"));
  // A hidden registered button does not use up the press, so the key falls through to the puzzle
  // screen's exit popup.
  EXPECT_TRUE(Visible("_ShowExitInGamePopUp"));
}

TEST_F(ScreenUtilitiesTest,
       RegisteringASecondButtonReplacesTheFirstAndOnlyAVisibleEnabledOneIsPressed) {
  StartSmallGame();
  int first = 0, second = 0;
  platform::Button* a = MakeButton("backKeyA", &first);
  platform::Button* b = MakeButton("backKeyB", &second);
  AndroidBackButtonHandler::RegisterActionButton(a);
  AndroidBackButtonHandler::RegisterActionButton(b);
  PressBackKey();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // Regression: the back key ran a greyed-out button's listeners. It presses as a tap does, so
  // a greyed, hidden, disabled or covered button refuses.
  b->interactable = false;
  PressBackKey();
  EXPECT_EQ(second, 1);
  b->interactable = true;

  b->gameObject()->SetActive(false);
  PressBackKey();
  EXPECT_EQ(second, 1);
  // The puzzle screen in front takes a hidden registration over; a panel that shows again
  // registers its button again.
  EXPECT_EQ(AndroidBackButtonHandler::ActionButton(), UI_GAME::Instance->_backKeyScreenButton);
  b->gameObject()->SetActive(true);
  AndroidBackButtonHandler::RegisterActionButton(b);

  b->SetEnabled(false);
  PressBackKey();
  EXPECT_EQ(second, 1);
  b->SetEnabled(true);

  auto* cover = engine->CreateObject("backKeyCover");
  cover->width = 2000.0f;
  cover->height = 2000.0f;
  cover->blocksInputBelow = true;
  PressBackKey();
  EXPECT_EQ(second, 1);
  engine->Destroy(cover);
  RunFrames(1);
  PressBackKey();
  EXPECT_EQ(second, 2);

  // A destroyed button counts as none; the puzzle screen in front takes the back key again.
  engine->Destroy(b->gameObject());
  RunFrames(1);
  EXPECT_EQ(AndroidBackButtonHandler::ActionButton(), UI_GAME::Instance->_backKeyScreenButton);
  PressBackKey();
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(Visible("_ShowExitInGamePopUp"));
}

TEST_F(ScreenUtilitiesTest, APunchDuringButtonDownFinishesItAndStartsFromScaleOne) {
  StartSmallGame();
  auto* target = engine->CreateObject("punched");
  auto& tweens = engine->Tweens();
  Utillity::ButtonDown(target);
  // ButtonDown grows from 1 to 1.2 in 0.025 s, so half that time gives 1 + 0.2 / 2 = 1.1.
  tweens.Update(0.0125f);
  EXPECT_NEAR(target->localScale.x, 1.1f, 1e-4f);

  Utillity::Punch(target);
  // The punch must first drop the 1.1 it interrupted. If it took the found scale as its base,
  // every cut-off press would leave the button a little larger. One active tween shows that
  // ButtonDown is gone and not running alongside.
  EXPECT_EQ(target->localScale, (platform::Vec3{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(tweens.ActiveCount(target), 1u);
  tweens.Update(0.1f);  // half way: the full swing
  EXPECT_NEAR(target->localScale.x, 2.2f, 1e-3f);
  EXPECT_NEAR(target->localScale.z, 2.2f, 1e-3f);
  tweens.Update(0.1f);
  EXPECT_EQ(tweens.ActiveCount(target), 0u);
  // Back at 1, not at the 1.2 the cut-off ButtonDown was heading for.
  EXPECT_NEAR(target->localScale.y, 1.0f, 1e-4f);

  Utillity::ButtonDown(target);
  tweens.Update(0.025f);
  EXPECT_NEAR(target->localScale.x, 1.2f, 1e-4f);
  // ButtonUp takes the same 0.025 s back from 1.2 to 1.
  Utillity::ButtonUp(target);
  tweens.Update(0.025f);
  EXPECT_NEAR(target->localScale.x, 1.0f, 1e-4f);
}

TEST_F(ScreenUtilitiesTest, EveryPlayerPressPunchesThePressedButton) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  auto* object = Find("chapter/1");
  ASSERT_TRUE(Press("chapter/1"));
  EXPECT_EQ(engine->Tweens().ActiveCount(object), 1u);
  RunFrames(6);  // 0.1 s
  EXPECT_GT(object->localScale.x, 2.0f);
  // Together with the first 6 this makes 18 frames, 0.3 s, which is past the punch's 0.2 s.
  RunFrames(12);
  EXPECT_EQ(engine->Tweens().ActiveCount(object), 0u);
  EXPECT_NEAR(object->localScale.x, 1.0f, 1e-4f);
}

TEST_F(ScreenUtilitiesTest, APressAnimationStoppedHalfWayByAnotherScreenEndsAtRest) {
  // Regression: the puzzle screen stops every animation when it loads a riddle, which left a
  // key pressed just before at its swollen mid-punch size.
  StartSmallGame();
  auto* key = Find("key/A");
  ASSERT_TRUE(Press("key/A"));
  RunFrames(6);
  ASSERT_GT(key->localScale.x, 2.0f);
  engine->Tweens().KillAll(false);
  RunFrames(1);
  // The size must be exactly 1 one frame after the kill, since no tween is left to bring the key
  // back gradually.
  EXPECT_EQ(key->localScale, (platform::Vec3{1.0f, 1.0f, 1.0f}));
}

class FrameCounterTest : public ScreenUtilitiesTest {
 protected:
  MiscManager* Counter() { return Get<MiscManager>("Menus"); }
};

TEST_F(FrameCounterTest, SixteenFramesInAQuarterSecondWindowShowSixtyOnePointFiftyFour) {
  // Set before the scene is built, because isFPS has to be true as soon as StartSmallGame returns.
  platform::Config::Set("debug.showFps", "true");
  StartSmallGame();
  MiscManager* misc = Counter();
  ASSERT_TRUE(misc->isFPS);
  EXPECT_TRUE(Visible("fpsLabel"));
  // Starting the game may already have counted frames; clearing both fields makes the window begin
  // exactly here.
  misc->frameCount = 0;
  misc->dt = 0.0f;
  const std::string before = Text("fpsLabel");
  for (int i = 0; i < 15; ++i) engine->Step(0.01625f);
  EXPECT_EQ(Text("fpsLabel"), before);  // 0.24375 s: the window is not over yet
  // The sixteenth step brings the time to 0.26 s, past the quarter second, and 16 / 0.26 = 61.54.
  engine->Step(0.01625f);
  EXPECT_EQ(Text("fpsLabel"), "FPS: 61.54");
  EXPECT_EQ(misc->frameCount, 0);
  EXPECT_EQ(misc->dt, 0.0f);  // the next window starts afresh
}

TEST_F(FrameCounterTest, ASteadySixtyReadsSixtyInEveryWindow) {
  // Regression: the time overshoot carried into the next window while the frame count started
  // at 0, so from the second window on a steady 60 frames a second read 56.25.
  platform::Config::Set("debug.showFps", "true");
  StartSmallGame();
  MiscManager* misc = Counter();
  std::vector<std::string> labels;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    engine->Step(1.0f / 60.0f);
    // The count returns to 0 only when a window closes, so each label is collected once, just
    // after it was written.
    if (misc->frameCount == 0) labels.push_back(Text("fpsLabel"));
  }
  ASSERT_GE(labels.size(), 16u);
  for (const std::string& label : labels) {
    SCOPED_TRACE(label);
    // A match at position 0 means the label starts with the prefix, whose five characters are then
    // skipped to reach the number.
    ASSERT_EQ(label.rfind("FPS: ", 0), 0u);
    // The tolerance is narrow enough to catch the carried overshoot: 15 frames counted over 16
    // frame times give 15 / (16 / 60) = 56.25.
    EXPECT_NEAR(std::atof(label.c_str() + 5), 60.0, 0.5);
  }
}

TEST_F(FrameCounterTest, AtSixtyFramesASecondTheLabelIsRewrittenAboutFourTimesASecondNearSixty) {
  platform::Config::Set("debug.showFps", "true");
  StartSmallGame();
  MiscManager* misc = Counter();
  int windows = 0;
  for (int frame = 0; frame < 120; ++frame) {
    RunFrames(1);
    if (misc->frameCount == 0) ++windows;  // a window closed and the label was written
  }
  // The 120 frames last 2 s. Windows of 15 frames fit 8 times and windows of 16 only 7 times, so
  // rounding in the summed time decides between the two.
  EXPECT_GE(windows, 7);
  EXPECT_LE(windows, 8);
  EXPECT_NEAR(misc->fps, 60.0f, 4.0f);
  const std::string text = Text("fpsLabel");
  ASSERT_EQ(text.rfind("FPS: ", 0), 0u);
  // Rounding to two decimals moves the shown number by at most 0.005 from the measured one.
  EXPECT_NEAR(std::atof(text.c_str() + 5), misc->fps, 0.005);
  EXPECT_EQ(text.size() - text.find('.') - 1, 2u);
}

TEST_F(FrameCounterTest, SwitchedOffTheCounterStaysStillAndHidden) {
  StartSmallGame();
  MiscManager* misc = Counter();
  EXPECT_FALSE(misc->isFPS);
  RunFrames(30);
  // Switched off, the counter does not even accumulate, rather than counting behind a hidden
  // label.
  EXPECT_EQ(misc->frameCount, 0);
  EXPECT_EQ(misc->dt, 0.0f);
  EXPECT_FALSE(Visible("fpsLabel"));
}

TEST(FpsFormat, TwoDecimals) {
  const struct {
    float fps;
    const char* text;
  } cases[] = {{16.0f / 0.26f, "FPS: 61.54"},
               {0.0f, "FPS: 0.00"},
               {59.999f, "FPS: 60.00"},
               {144.5f, "FPS: 144.50"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFps(c.fps), c.text);
}

TEST_F(ScreenUtilitiesTest, TheCanvasCameraCoversTheSafeAreaAndIsTouchedOnlyWhenTheAreaChanges) {
  platform::Screen::SetSafeArea(kFullDisplay);
  StartSmallGame();
  auto* camera = Get<platform::Camera>("Canvas");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->pixelRect, kFullDisplay);
  EXPECT_EQ(Get<SetCameraBounds>("Canvas")->lastSafeArea, kFullDisplay);

  // Nothing changes: the camera is left alone, so a value put there survives.
  camera->pixelRect = {1.0f, 2.0f, 3.0f, 4.0f};
  RunFrames(5);
  EXPECT_EQ(camera->pixelRect, (platform::Rect{1.0f, 2.0f, 3.0f, 4.0f}));

  const platform::Rect notched{0.0f, 0.0f, 720.0f, 1200.0f};
  // This area is 80 shorter than the remembered one, so the next frame counts it as a change and
  // overwrites the value placed by hand.
  platform::Screen::SetSafeArea(notched);
  RunFrames(1);
  EXPECT_EQ(camera->pixelRect, notched);
}

TEST_F(ScreenUtilitiesTest, WithoutACameraTheFittingStaysIdle) {
  // No scene yet, so no camera anywhere.
  auto* object = engine->CreateObject("lonely");
  auto* bounds = object->AddComponent<SetCameraBounds>();
  RunFrames(2);
  EXPECT_EQ(bounds->viewCamera, nullptr);
  // The area is not recorded as applied while there is no camera to apply it to.
  EXPECT_EQ(bounds->lastSafeArea, platform::Rect{});
}

}  // namespace

TEST_F(MenuFixture, TheSoundSwitchOnTheTitleIsKeptInTheStoreAndSilencesEffects) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("ToggleSound"));
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(platform::Settings().GetInt("Audio", -1), 0);
  EXPECT_TRUE(platform::Audio::Muted());
  auto* icon = engine->FindById("ToggleSound/icon")->GetComponent<platform::Image>();
  EXPECT_EQ(icon->picture, "Art/icon_sound_off");
  ASSERT_TRUE(Press("ToggleSound"));
  EXPECT_EQ(platform::Settings().GetInt("Audio", -1), 1);
  EXPECT_FALSE(platform::Audio::Muted());
  EXPECT_EQ(icon->picture, "Art/icon_sound_on");
}

// The window's Ctrl+M switched the sound in the store, but the title's sound button kept the
// old icon until it was pressed.
TEST_F(MenuFixture, TheSoundButtonIconFollowsASwitchMadeElsewhere) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  auto* icon = engine->FindById("ToggleSound/icon")->GetComponent<platform::Image>();
  ASSERT_EQ(icon->picture, "Art/icon_sound_on");
  // What Ctrl+M does: the store's sound setting and the player, nothing on screen.
  platform::Settings().SetInt("Audio", 0);
  platform::Audio::SetMuted(true);
  // No button was pressed, so the icon has to pick up the stored value by itself within a frame.
  runner->RunFrames(1);
  EXPECT_EQ(icon->picture, "Art/icon_sound_off");
  platform::Settings().SetInt("Audio", 1);
  platform::Audio::SetMuted(false);
  runner->RunFrames(1);
  EXPECT_EQ(icon->picture, "Art/icon_sound_on");
}
