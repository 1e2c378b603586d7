/*
 * Plays the real game scene with the local games service, from sign-in to the achievements and
 * leaderboard screens. A test sets its configuration, and a save folder if it needs one, before
 * the scene starts, then runs frames until the sign-in is over and presses buttons on the title.
 * What happened is read from the inspector state and the labels on screen. Restart builds a new
 * engine in the same process to show what is kept between runs, while loading the scene again
 * shows what is kept within one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/AndroidBackButtonHandler.h"
#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Input.h"
#include "platform/Inspector.h"
#include "platform/KeyRouter.h"
#include "platform/SaveFolder.h"
#include "platform/Widgets.h"
#include "services/GamesServiceScreens.h"
#include "services/GamesTestSupport.h"
#include "services/GooglePlayServiceController.h"
#include "support/GameSceneFixture.h"

namespace {

// More than the one-second sign-in delay.
constexpr uint64_t kSignInFrames = 70;
// Bounds the wait in the last test, so a button that stays visible ends in a failed check and not
// in an endless loop.
constexpr uint64_t kFrameLimit = 600;

// The real game scene with the local games service, its screens and the title buttons.
class GamesSceneTest : public GameSceneFixture {
 protected:
  // The configuration is cleared first, since clearing it later would wipe the identifiers, and
  // they are in place before the base fixture is set up.
  void SetUp() override {
    platform::Config::Clear();
    gamestest::ConfigureIdentifiers();
    GameSceneFixture::SetUp();
  }
  // The scene ends first, then the save folder is unset and only then deleted, so neither still
  // refers to a folder that is gone. An empty path means that the test did not ask for one.
  void TearDown() override {
    GameSceneFixture::TearDown();
    platform::SetSaveFolder({});
    if (!saveFolder.empty()) std::filesystem::remove_all(saveFolder);
    platform::Config::Clear();
  }

  // Must be called before the scene starts. The process number and the test name keep parallel
  // runs apart, and removing the folder first clears anything left by an earlier process with the
  // same number.
  void UseSaveFolder() {
    saveFolder = std::filesystem::temp_directory_path() /
                 ("dorimba-games-save-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(saveFolder);
    std::filesystem::create_directories(saveFolder);
    platform::SetSaveFolder(saveFolder);
  }

  // Ends this run and starts the game again on the same store and save folder.
  void Restart() {
    // The runner was built on the engine, so it has to go before the engine does.
    runner.reset();
    engine.reset();
    // Static state outlives the engine; without these resets the new run would begin with the old
    // score and the old event subscribers.
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    engine = std::make_unique<platform::Engine>();
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    platform::InstallFrameServices(*engine);
    engine->RegisterScene("Game", BuildGameScene);
    StartGameScene();
  }

  nlohmann::json State() const {
    nlohmann::json state;
    platform::Inspector::Fill(state);
    return state;
  }
  platform::GameObject* Object(const std::string& id) const {
    auto* object = engine->FindById(id);
    EXPECT_NE(object, nullptr) << id;
    return object;
  }
  bool Visible(const std::string& id) const {
    auto* object = Object(id);
    return object != nullptr && object->ActiveInHierarchy();
  }
  // Returns a marker text when there is no label, so a failed comparison shows the cause and the
  // test does not crash.
  std::string Text(const std::string& id) const {
    auto* object = Object(id);
    auto* label = object != nullptr ? object->GetComponent<platform::Label>() : nullptr;
    return label != nullptr ? label->Text() : "<no label>";
  }
  // False stands for a missing object, an object without a button or a press that was refused.
  // Only the missing object records a failure by itself, so callers check the result.
  bool Press(const std::string& id) {
    auto* object = Object(id);
    auto* button = object != nullptr ? object->GetComponent<platform::Button>() : nullptr;
    return button != nullptr && button->Press();
  }
  // A failed ASSERT leaves only this helper, and the calling test carries on after it.
  void ShowTitle() {
    GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
    RunFrames(2);
    ASSERT_TRUE(Visible("title"));
  }

  // Types the answer of the riddle on screen, letter by letter, on the on-screen keyboard.
  void SolveTheRiddleOnScreen() {
    // Read once before typing, so the slots show the letters revealed at the start and not the
    // ones typed by this loop.
    const nlohmann::json puzzle = State()["puzzle"];
    const std::string answer = puzzle["answer"];
    ASSERT_FALSE(answer.empty());
    for (std::size_t index = 0; index < answer.size(); ++index) {
      if (puzzle["slots"][index] != "") continue;  // revealed
      ASSERT_TRUE(Press(std::string("key/") + answer[index])) << answer;
    }
    ASSERT_TRUE(State()["puzzle"]["isCorrect"]);
  }

  std::filesystem::path saveFolder;
};

// The refusal is configured before the scene starts, because the first sign-in attempt comes
// without any press. Running past the sign-in delay makes sure that signed out means refused and
// not still waiting.
TEST_F(GamesSceneTest, SignInRefusedByConfigurationLeavesTheSignInButtonVisible) {
  platform::Config::Set("games.localSignIn", "false");
  StartGameScene();
  RunFrames(kSignInFrames);
  EXPECT_FALSE(State()["signedIn"]);
  ShowTitle();
  RunFrames(2);
  ASSERT_TRUE(Visible("title/links/Masuk"));

  ASSERT_TRUE(Press("title/links/Masuk"));
  RunFrames(2);
  EXPECT_TRUE(Visible("title/links/Masuk"));
  EXPECT_FALSE(State()["signedIn"]);
  // Signed out, the achievements button only tries to sign in again.
  ASSERT_TRUE(Press("title/links/Pencapaian"));
  EXPECT_EQ(State()["gamesScreen"], "none");
}

TEST_F(GamesSceneTest, ThePlayerSignsInAtStartAndTheTitleButtonsOpenTheServiceScreens) {
  StartGameScene();
  // Checked before any of the sign-in frames run, which shows that signing in takes time and is
  // not done during the start.
  EXPECT_FALSE(State()["signedIn"]);
  RunFrames(kSignInFrames);
  EXPECT_TRUE(State()["signedIn"]);
  ShowTitle();
  EXPECT_FALSE(Visible("title/links/Masuk"));
  EXPECT_TRUE(Visible("title/links/Pencapaian"));
  EXPECT_TRUE(Visible("title/links/PapanSkor"));

  ASSERT_TRUE(Press("title/links/Pencapaian"));
  EXPECT_EQ(State()["gamesScreen"], "achievements");
  EXPECT_TRUE(Visible("games/achievements"));
  EXPECT_FALSE(Visible("games/leaderboard"));
  EXPECT_EQ(Text("games/achievement/0/title"), "Boleh Juga");
  EXPECT_EQ(Text("games/achievement/4/title"), "Pinter Tapi Nggak Pinter Banget");
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(Text("games/achievement/" + std::to_string(row) + "/status"), "Terkunci");
  }
  // The screen takes the presses meant for the title below it.
  EXPECT_FALSE(Press("title/links/PapanSkor"));
  EXPECT_FALSE(Press("ButtonRandomMode"));
  ASSERT_TRUE(Press("games/close"));
  EXPECT_EQ(State()["gamesScreen"], "none");
  EXPECT_FALSE(Visible("games/overlay"));

  // No correct answer yet in this run: the board gets 0, and accepting it opens the board.
  ASSERT_TRUE(Press("title/links/PapanSkor"));
  EXPECT_EQ(State()["gamesScreen"], "leaderboard");
  EXPECT_EQ(Text("games/leaderboard/name"), "Tebakan Terjawab");
  EXPECT_EQ(Text("games/leaderboard/row/score"), "0");
}

TEST_F(GamesSceneTest, TheBackKeyClosesAGamesScreenAndThenServesTheTitleAgain) {
  StartGameScene();
  RunFrames(kSignInFrames);
  ShowTitle();
  // Remembered so that the end of the test can check that the very same button serves the back key
  // again.
  platform::Button* titleBack = AndroidBackButtonHandler::ActionButton();
  ASSERT_NE(titleBack, nullptr);

  ASSERT_TRUE(Press("title/links/Pencapaian"));
  engine->Keys().KeyDown(platform::Key::Escape);  // as the window and the page deliver it
  RunFrames(1);
  EXPECT_EQ(State()["gamesScreen"], "none");
  // One key press closes the games screen and goes no further; the title below must not react to
  // it as well.
  EXPECT_TRUE(Visible("title"));
  EXPECT_EQ(AndroidBackButtonHandler::ActionButton(), titleBack);
}

TEST_F(GamesSceneTest, TheLocalProfilesAchievementsAndBestScoreSurviveARestart) {
  UseSaveFolder();
  // Stored before the scene starts, so solving one riddle takes the count from 20 to 21. That
  // passes the marks at 10 and 20 with one answer, and both achievements are unlocked together.
  Store().SetInt("PuzzleFinished", 20);
  StartGameScene();
  RunFrames(kSignInFrames);
  ASSERT_TRUE(State()["signedIn"]);

  SolveTheRiddleOnScreen();  // the 21st solved riddle: past 20 and 10
  EXPECT_EQ(GameController::_score, 21);
  EXPECT_EQ(State()["achievements"],
            nlohmann::json::array({"achievement_boleh_juga", "achievement_hmmm_ok"}));
  ShowTitle();
  ASSERT_TRUE(Press("title/links/PapanSkor"));
  EXPECT_EQ(Text("games/leaderboard/row/score"), "21");
  ASSERT_TRUE(std::filesystem::exists(saveFolder / "games-profile.json"));

  Restart();
  // Read before the sign-in frames have run, so the achievements are already back from the saved
  // profile at this point.
  EXPECT_EQ(State()["achievements"],
            nlohmann::json::array({"achievement_boleh_juga", "achievement_hmmm_ok"}));
  RunFrames(kSignInFrames);
  ShowTitle();
  ASSERT_TRUE(Press("title/links/Pencapaian"));
  EXPECT_EQ(Text("games/achievement/0/status"), "Terbuka");
  EXPECT_EQ(Text("games/achievement/1/status"), "Terbuka");
  EXPECT_EQ(Text("games/achievement/2/status"), "Terkunci");
  ASSERT_TRUE(Press("games/close"));
  // This run's score is still 0; the board keeps the best one.
  ASSERT_TRUE(Press("title/links/PapanSkor"));
  // Opening the board submits this run's 0, and the stored 21 must not be lowered by it.
  EXPECT_EQ(GameController::_score, 0);
  EXPECT_EQ(Text("games/leaderboard/row/score"), "21");
}

TEST_F(GamesSceneTest, ARebuiltGameSceneKeepsTheRunsControllerAndItsButtonsStillWork) {
  StartGameScene();
  RunFrames(kSignInFrames);
  auto* controller = GooglePlayServiceController::Instance;
  ASSERT_NE(controller, nullptr);

  // Loads the scene again in the same engine. Unlike Restart, it resets no static state, so the
  // controller of the first scene is still there when the second is built.
  engine->LoadScene(std::string_view("Game"));
  RunFrames(2);
  EXPECT_EQ(GooglePlayServiceController::Instance, controller);
  int controllers = 0;
  engine->ForEachObject([&](platform::GameObject& object) {
    if (object.GetComponent<GooglePlayServiceController>() != nullptr) ++controllers;
  });
  // The rebuilt scene must not leave a second controller beside the first, or two of them would
  // serve the same buttons.
  EXPECT_EQ(controllers, 1);
  // No sign-in frames have run since the reload, so the session was carried over and not opened
  // anew.
  EXPECT_TRUE(State()["signedIn"]);

  ShowTitle();
  ASSERT_TRUE(Press("title/links/Pencapaian"));
  EXPECT_EQ(State()["gamesScreen"], "achievements");
  // The sign-in button may take some frames to disappear, so the loop runs one frame at a time and
  // stops as soon as it is hidden.
  uint64_t frames = 0;
  while (Visible("title/links/Masuk") && frames++ < kFrameLimit) RunFrames(1);
  EXPECT_FALSE(Visible("title/links/Masuk"));
}

}  // namespace
