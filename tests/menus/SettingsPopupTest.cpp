/*
 * Drives the settings popup through button presses and checks that sound, text size and motion
 * agree in the stored values, the engine's presentation, the audio mute and the lit buttons. A
 * choice runs from the press into the store and on to the engine or the audio player, while the
 * popup and the title's sound icon show the stored value. The tests also cover a simulated
 * restart, the back key, reduced motion during a punch, and the system's motion preference when
 * nothing is stored. The settings store, the mute flag and the motion query are process-wide, so
 * tests that replace them put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/AndroidBackButtonHandler.h"
#include "core/PlayerSettings.h"
#include "menus/MenuFixture.h"
#include "platform/FrameServices.h"
#include "platform/Presentation.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#if DORIMBA_HAVE_SDL
#include "platform/sdl/SdlSound.h"
#endif

namespace {
namespace fs = std::filesystem;

class SettingsPopupTest : public MenuFixture {
 protected:
  // Goes to the title first, because the button that opens the popup is there. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void OpenSettings() {
    ChangeScreen(GAME_SCENE::SCENE_TITLE);
    ASSERT_TRUE(Press("OpenSettings"));
    ASSERT_TRUE(Visible("settingsPopup"));
  }
  // Whether the choice button is the lit one of its pair.
  bool Lit(const std::string& id) { return Get<platform::Image>(id)->color.r > 0.9f; }
};

TEST_F(SettingsPopupTest, EachChoiceIsStoredAppliedAtOnceAndHoldsAfterARestart) {
  const fs::path folder =
      fs::temp_directory_path() / ("dorimba-settings-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left, so the test starts with
  // nothing stored.
  fs::remove_all(folder);
  fs::create_directories(folder);
  platform::InstallSettings(platform::SettingsStore::Open(folder / "settings.db"));
  StartSmallGame();
  OpenSettings();
  EXPECT_TRUE(Lit("SoundOn") && Lit("TextSizeNormal") && Lit("MotionNormal"));
  EXPECT_FALSE(Lit("SoundOff") || Lit("TextSizeBesar") || Lit("MotionKurangi"));

  // No frame runs between a press and its checks, so each choice has to take effect within the
  // press itself.
  ASSERT_TRUE(Press("TextSizeBesar"));
  EXPECT_FLOAT_EQ(engine->GetPresentation().textScale, PlayerSettings::kBesarTextScale);
  ASSERT_TRUE(Press("MotionKurangi"));
  EXPECT_TRUE(engine->GetPresentation().reducedMotion);
  ASSERT_TRUE(Press("SoundOff"));
  EXPECT_TRUE(platform::Audio::Muted());
  EXPECT_TRUE(Lit("SoundOff") && Lit("TextSizeBesar") && Lit("MotionKurangi"));
  EXPECT_FALSE(Lit("SoundOn") || Lit("TextSizeNormal") || Lit("MotionNormal"));
  // The two senses differ: 1 stands for Besar and Kurangi, the second of each pair, while sound
  // stores 0 for off.
  EXPECT_EQ(Store().GetInt(PlayerSettings::kTextSizeKey, -1), 1);
  EXPECT_EQ(Store().GetInt(PlayerSettings::kMotionKey, -1), 1);
  EXPECT_EQ(Store().GetInt(PlayerSettings::kSoundKey, -1), 0);

  // A new process: the store is read again from its file, the engine starts plain.
  runner.reset();
  // The runner was built on the engine, so it goes first.
  engine.reset();
  // The mute flag outlives the engine. Cleared here, it can only be set again below by the stored
  // choice.
  platform::Audio::SetMuted(false);
  platform::InstallSettings(platform::SettingsStore::Open(folder / "settings.db"));
  GameController::ResetStaticState();
  EventManager::ClearAllForTesting();
  engine = std::make_unique<platform::Engine>();
  runner = std::make_unique<platform::HeadlessRunner>(*engine);
  platform::InstallFrameServices(*engine);
  engine->RegisterScene("Game", BuildGameScene);
  // The store already holds Kurangi, but the new engine knows nothing of it until the scene
  // starts.
  EXPECT_FALSE(engine->GetPresentation().reducedMotion);
  StartGameScene();
  EXPECT_FLOAT_EQ(engine->GetPresentation().textScale, PlayerSettings::kBesarTextScale);
  EXPECT_TRUE(engine->GetPresentation().reducedMotion);
  EXPECT_TRUE(platform::Audio::Muted());
  EXPECT_EQ(State()["settings"],
            (nlohmann::json{{"sound", false}, {"textSize", "Besar"}, {"motion", "Kurangi"}}));
  OpenSettings();
  EXPECT_TRUE(Lit("SoundOff") && Lit("TextSizeBesar") && Lit("MotionKurangi"));

  ASSERT_TRUE(Press("TextSizeNormal"));
  ASSERT_TRUE(Press("MotionNormal"));
  ASSERT_TRUE(Press("SoundOn"));
  EXPECT_FLOAT_EQ(engine->GetPresentation().textScale, 1.0f);
  EXPECT_FALSE(engine->GetPresentation().reducedMotion);
  EXPECT_FALSE(platform::Audio::Muted());
  EXPECT_EQ(State()["settings"],
            (nlohmann::json{{"sound", true}, {"textSize", "Normal"}, {"motion", "Normal"}}));
  // Swaps the file-backed store out before its folder is deleted.
  platform::InstallSettings(platform::SettingsStore::InMemory());
  fs::remove_all(folder);
}

TEST_F(SettingsPopupTest, TheSoundButtonThePopupAndTheSettingItselfStayInStep) {
  StartSmallGame();
  OpenSettings();
  auto* icon = Get<platform::Image>("ToggleSound/icon");
  // Ctrl+M changes the stored choice directly (the window's shortcut), while the title and the
  // popup are on screen.
#if DORIMBA_HAVE_SDL
  platform::sdl::SetSoundMuted(StringManager::AudioPrefs, true);
#else
  PlayerSettings::SetSoundOn(false);
#endif
  EXPECT_TRUE(platform::Audio::Muted());
  // The change did not come through a button, so the icon and the lit pair get one frame to pick
  // it up.
  RunFrames(1);
  EXPECT_EQ(icon->picture, "Art/icon_sound_off");
  EXPECT_TRUE(Lit("SoundOff"));
  EXPECT_FALSE(Lit("SoundOn"));
  ASSERT_TRUE(Press("CloseSettings"));
  // Sound is off at this point, so the toggle turns it on, and the reopened popup has to show
  // that.
  ASSERT_TRUE(Press("ToggleSound"));
  EXPECT_TRUE(PlayerSettings::SoundOn());
  ASSERT_TRUE(Press("OpenSettings"));
  RunFrames(1);
  EXPECT_TRUE(Lit("SoundOn"));
}

TEST_F(SettingsPopupTest, TheBackKeyClosesThePopupAndThenLeavesTheTitleAsBefore) {
  StartSmallGame();
  OpenSettings();
  // The title's own buttons are out of reach under the popup.
  EXPECT_FALSE(Press("ButtonRandomMode"));
  PressBackKey();
  EXPECT_FALSE(Visible("settingsPopup"));
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_TITLE);
  PressBackKey();
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
  // Leaving the title closes a popup that was left open.
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("OpenSettings"));
  ChangeScreen(GAME_SCENE::SCENE_STAGE_MENU);
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  EXPECT_FALSE(Visible("settingsPopup"));
}

TEST_F(SettingsPopupTest, WithKurangiAPressedKeyKeepsItsSizeAndRunningPunchesEndAtOnce) {
  StartSmallGame();
  auto* key = Find("key/A");
  ASSERT_TRUE(Press("key/A"));
  // Six frames are about 0.1 s, half of the 0.2 s punch, where the scale peaks near 2.2.
  RunFrames(6);
  // At Normal the key swells (the case below would pass without the setting otherwise).
  EXPECT_GT(key->localScale.x, 1.5f);
  // Switching Kurangi on mid-punch puts the key back at rest.
  PlayerSettings::SetMotion(MotionSetting::Kurangi);
  EXPECT_EQ(key->localScale, (platform::Vec3{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(engine->Tweens().ActiveCount(), 0u);
  for (const char* id : {"key/B", "key/delete"}) {
    ASSERT_TRUE(Press(id));
    auto* pressed = Find(id);
    // Frame 0 is checked before any frame has run, and 15 frames (0.25 s) outlast a whole punch,
    // so even a brief swelling would be caught.
    for (int frame = 0; frame < 15; ++frame) {
      EXPECT_EQ(pressed->localScale, (platform::Vec3{1.0f, 1.0f, 1.0f}))
          << id << " frame " << frame;
      RunFrames(1);
    }
  }
  EXPECT_EQ(engine->Tweens().ActiveCount(), 0u);
  // A scale-to still arrives where it was going, only at once.
  platform::Tween::ScaleTo(key, {1.2f, 1.2f, 1.2f}, 0.5f);
  EXPECT_NEAR(key->localScale.x, 1.2f, 1e-5f);
}

TEST_F(SettingsPopupTest, UntilThePlayerChoosesTheSystemsMotionPreferenceDecides) {
  struct Case {
    platform::SystemMotionPreference system;
    int stored;  // -1: nothing stored
    MotionSetting expected;
  };
  // A stored choice wins: Reduce with a stored 0 still gives Normal. With nothing stored, only
  // Reduce leads to Kurangi.
  const Case cases[] = {
      {platform::SystemMotionPreference::Unknown, -1, MotionSetting::Normal},
      {platform::SystemMotionPreference::NoPreference, -1, MotionSetting::Normal},
      {platform::SystemMotionPreference::Reduce, -1, MotionSetting::Kurangi},
      {platform::SystemMotionPreference::Reduce, 0, MotionSetting::Normal},
      {platform::SystemMotionPreference::Unknown, 1, MotionSetting::Kurangi},
  };
  for (const Case& c : cases) {
    // A fresh store for each case keeps one case's stored value from deciding the next.
    platform::InstallSettings(platform::SettingsStore::InMemory());
    if (c.stored >= 0) Store().SetInt(PlayerSettings::kMotionKey, c.stored);
    platform::InstallSystemMotionQuery([&c] { return c.system; });
    EXPECT_EQ(PlayerSettings::GetMotion(), c.expected)
        << static_cast<int>(c.system) << " " << c.stored;
    // GetMotion only works out the choice; Apply carries it to the engine.
    PlayerSettings::Apply();
    EXPECT_EQ(engine->GetPresentation().reducedMotion, c.expected == MotionSetting::Kurangi);
  }
  // The installed query refers to this test's own table, so it must be gone before the function
  // returns.
  platform::InstallSystemMotionQuery(nullptr);
  EXPECT_EQ(platform::SystemMotion(), platform::SystemMotionPreference::Unknown);
}

}  // namespace
