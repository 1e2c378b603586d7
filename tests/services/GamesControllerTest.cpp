/*
 * Checks how the games controller and its two button components turn presses, solved counts and
 * elapsed time into calls on a games service. The service used here records what it is asked, so
 * the tests compare lists of calls and their order. The controller is reached through a static
 * Instance and the score is static too, so SetUp resets the game state and builds a new engine and
 * store for each test. A sign-in comes either from the controller's delayed start, driven by
 * running frames, or from a direct call or press, which needs no frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessRunner.h"
#include "services/Button_GPG.h"
#include "services/Button_GPGAchievements.h"
#include "services/GamesTestSupport.h"
#include "services/GooglePlayServiceController.h"

namespace {
using gamestest::RecordingGamesService;

constexpr uint64_t kFramesPerSecond = 60;

// An engine with nothing but the games controller on a recording service, a fresh store and
// the initial game state.
class GamesControllerTest : public ::testing::Test {
 protected:
  // Static state and configuration outlive an engine, so they are reset before anything new is
  // built. The runner and the frame services both take the engine and therefore come after it.
  void SetUp() override {
    platform::Config::Clear();
    gamestest::ConfigureIdentifiers();
    GameController::ResetStaticState();
    platform::InstallSettings(platform::SettingsStore::InMemory());
    engine = std::make_unique<platform::Engine>();
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    platform::InstallFrameServices(*engine);
    // A second scene for the scene-load test; its one object shows that the load has happened.
    engine->RegisterScene("Other", [](platform::Engine& built) { built.CreateObject("other"); });
  }
  // The runner was built on the engine, so it is destroyed first.
  void TearDown() override {
    runner.reset();
    engine.reset();
    platform::Config::Clear();
  }

  // The controllers all get the same recording service, so a call made by a duplicate would show
  // up in the same lists. Instance is set as soon as the component is added, but the component
  // starts only with the first frame that runs.
  GooglePlayServiceController* AddController(
      const std::string& name = "GooglePlayServiceController") {
    return engine->CreateObject(name)->AddComponent<GooglePlayServiceController>(service);
  }

  platform::Button* AddButton(const std::string& name) {
    auto* object = engine->CreateObject(name);
    object->width = 96.0f;
    object->height = 96.0f;
    return object->AddComponent<platform::Button>();
  }

  // Writes the stored count that CheckAchievement reads. The score itself does not move until a
  // check runs.
  void SolvedCount(int32_t count) { platform::Settings().SetInt("PuzzleFinished", count); }

  // Tests set its flags, such as signedIn or acceptScores, to choose the answers, and read its
  // lists to see what was asked.
  std::shared_ptr<RecordingGamesService> service = std::make_shared<RecordingGamesService>();
  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<platform::HeadlessRunner> runner;
};

struct AchievementCase {
  const char* name;
  int32_t solved;
  std::vector<std::string> reported;  // in report order
};
void PrintTo(const AchievementCase& testCase, std::ostream* out) { *out << testCase.name; }

class AchievementCheckTest : public GamesControllerTest,
                             public ::testing::WithParamInterface<AchievementCase> {};

// Achievements are handed to the service even while the player is signed out. The check also
// copies the stored count to _score, which is 0 when nothing is stored.
TEST_P(AchievementCheckTest, ReportsEveryExceededThresholdFromTheHighestDownWhileSignedOut) {
  const auto& param = GetParam();
  auto* controller = AddController();
  if (param.solved >= 0) SolvedCount(param.solved);
  ASSERT_FALSE(GooglePlayServiceController::IsAuthenticated());

  controller->CheckAchievement();

  EXPECT_EQ(service->reports, param.reported);
  EXPECT_EQ(GameController::_score, param.solved < 0 ? 0 : param.solved);
  // A report always carries full progress, since the controller unlocks an achievement in one
  // step. Calls of other kinds are passed over.
  for (const auto& call : service->calls) {
    if (call.starts_with("report ")) {
      EXPECT_TRUE(call.ends_with(" 100")) << call;
    }
  }
}

using namespace gamestest;
// A threshold has to be passed, not just reached: 10 reports nothing and 11 the first achievement,
// and the same holds at 20 and 21, 50 and 51, 100 and 101. The list grows at the front because the
// highest one earned is reported first.
INSTANTIATE_TEST_SUITE_P(
    SolvedCounts, AchievementCheckTest,
    ::testing::Values(
        AchievementCase{"NothingStored", -1, {}}, AchievementCase{"Ten", 10, {}},
        AchievementCase{"Eleven", 11, {kIdBolehJuga}},
        AchievementCase{"Twenty", 20, {kIdBolehJuga}},
        AchievementCase{"TwentyOne", 21, {kIdHmmmOk, kIdBolehJuga}},
        AchievementCase{"Fifty", 50, {kIdHmmmOk, kIdBolehJuga}},
        AchievementCase{"FiftyOne", 51, {kIdSepertinya, kIdHmmmOk, kIdBolehJuga}},
        AchievementCase{"SixtyOne", 61, {kIdBisaJadi, kIdSepertinya, kIdHmmmOk, kIdBolehJuga}},
        AchievementCase{"Hundred", 100, {kIdBisaJadi, kIdSepertinya, kIdHmmmOk, kIdBolehJuga}},
        AchievementCase{
            "HundredAndOne", 101, {kIdPinter, kIdBisaJadi, kIdSepertinya, kIdHmmmOk, kIdBolehJuga}},
        AchievementCase{"Negative", -5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The controller does not remember what it has reported, so two checks at 21 send the same pair
// twice. The service has to put up with such repeats.
TEST_F(GamesControllerTest, EveryEarnedAchievementIsReportedAgainAtEveryCheck) {
  auto* controller = AddController();
  SolvedCount(21);
  controller->CheckAchievement();
  controller->CheckAchievement();
  EXPECT_EQ(service->reports,
            (std::vector<std::string>{kIdHmmmOk, kIdBolehJuga, kIdHmmmOk, kIdBolehJuga}));
}

TEST_F(GamesControllerTest, LeaderboardSubmissionBeforeTheFirstCorrectAnswerSubmitsZero) {
  // A stored solved count from an earlier run does not count: the score is set by the check.
  SolvedCount(42);
  auto* controller = AddController();
  // Set directly instead of signing in, so no frames need to run before the submission.
  service->signedIn = true;
  gamestest::LogCapture log;

  controller->SubmitLeaderboard();

  ASSERT_EQ(service->scores.size(), 1u);
  EXPECT_EQ(service->scores[0].first, 0);
  EXPECT_EQ(service->scores[0].second, kLeaderboardId);
  // The accepted score opens the board.
  EXPECT_EQ(service->leaderboardScreens, std::vector<std::string>{kLeaderboardId});
  EXPECT_EQ(log.Count("debug", "Update Score Success"), 1);
}

// The store moves on to 80 after the check, yet 73 is sent: the submission takes
// GameController::_score and does not read the store.
TEST_F(GamesControllerTest, TheSubmittedScoreIsTheSolvedCountOfTheLastCheck) {
  auto* controller = AddController();
  service->signedIn = true;
  SolvedCount(73);
  controller->CheckAchievement();
  SolvedCount(80);  // not yet checked
  controller->SubmitLeaderboard();
  ASSERT_EQ(service->scores.size(), 1u);
  EXPECT_EQ(service->scores[0].first, 73);
}

// The score is sent once and not repeated after the refusal. Only an accepted score leads on to
// the leaderboard.
TEST_F(GamesControllerTest, ARefusedScoreIsLoggedAndOpensNoLeaderboard) {
  auto* controller = AddController();
  service->signedIn = true;
  service->acceptScores = false;
  gamestest::LogCapture log;

  controller->SubmitLeaderboard();

  EXPECT_EQ(service->scores.size(), 1u);
  EXPECT_TRUE(service->leaderboardScreens.empty());
  EXPECT_EQ(log.Count("debug", "Update Score Fail"), 1);
  EXPECT_EQ(log.Count("debug", "Update Score Success"), 0);
}

// Unlike an achievement, a score never reaches the service while the player is signed out.
TEST_F(GamesControllerTest, ASignedOutPlayerSubmitsNothing) {
  auto* controller = AddController();
  controller->SubmitLeaderboard();
  EXPECT_TRUE(service->scores.empty());
  EXPECT_TRUE(service->leaderboardScreens.empty());
}

// The first press is used up by the sign-in and opens nothing, even though the sign-in succeeds at
// once. The second press finds the player signed in and opens the screen without authenticating
// again.
TEST_F(GamesControllerTest, AchievementsButtonWhileSignedOutFirstOnlySignsInThenOpensTheScreen) {
  AddController();
  auto* button = AddButton("achievements");
  auto* achievements = button->gameObject()->AddComponent<Button_GPGAchievements>();
  button->onClick.Add(achievements, [achievements] { achievements->ShowAchievement(); });

  // No frame has run, so the controller has not started and the recorded sign-in can come only
  // from this press.
  ASSERT_TRUE(button->Press());
  EXPECT_EQ(service->calls, (std::vector<std::string>{"activate", "authenticate"}));
  EXPECT_EQ(service->achievementScreens, 0);

  ASSERT_TRUE(button->Press());
  EXPECT_EQ(service->achievementScreens, 1);
  EXPECT_EQ(service->Count("authenticate"), 1);
}

// While the player stays signed out, each request makes one new attempt, so two requests give two
// authentications and no screen.
TEST_F(GamesControllerTest, ARefusedSignInFromTheAchievementsButtonOpensNothing) {
  AddController();
  service->signInSucceeds = false;
  auto* controller = GooglePlayServiceController::Instance;
  controller->ShowGPGSAchievement();
  controller->ShowGPGSAchievement();
  EXPECT_EQ(service->Count("authenticate"), 2);
  EXPECT_EQ(service->achievementScreens, 0);
}

// The first frame starts the controller and the one-second delay counts from there. After 1 + 59
// frames nothing has been called; the next frame signs in.
TEST_F(GamesControllerTest, ThePlayerIsSignedInOnceOneSecondAfterTheControllerStarts) {
  gamestest::LogCapture log;
  AddController();
  runner->RunFrames(1);  // starts
  runner->RunFrames(kFramesPerSecond - 1);
  EXPECT_TRUE(service->calls.empty());
  runner->RunFrames(1);
  // Every sign-in activates the service first.
  EXPECT_EQ(service->calls, (std::vector<std::string>{"activate", "authenticate"}));
  EXPECT_TRUE(GooglePlayServiceController::IsAuthenticated());
  EXPECT_EQ(log.Count("debug", "Login berhasil"), 1);
}

// Five seconds would leave room for several more one-second delays, so a retry would show up as a
// further authenticate call.
TEST_F(GamesControllerTest, AFailedSignInAtStartIsNotRetried) {
  gamestest::LogCapture log;
  service->signInSucceeds = false;
  AddController();
  runner->RunFrames(kFramesPerSecond * 5);
  EXPECT_EQ(service->Count("authenticate"), 1);
  EXPECT_FALSE(GooglePlayServiceController::IsAuthenticated());
  EXPECT_EQ(log.Count("debug", "Login berhasil"), 0);
}

// Login writes a different line from the delayed sign-in at start, so the log tells which of the
// two signed the player in.
TEST_F(GamesControllerTest, LoginLogsItsOwnSuccessLine) {
  gamestest::LogCapture log;
  auto* controller = AddController();
  controller->Login();
  EXPECT_EQ(log.Count("debug", "Login Success"), 1);
  EXPECT_EQ(log.Count("debug", "Login berhasil"), 0);
}

// A duplicate knows its state at once through IsDuplicate, but its object is gone only after a
// frame has run. Instance must point to the first controller throughout.
TEST_F(GamesControllerTest, ASecondControllerRemovesItselfAndTheFirstOutlivesSceneLoads) {
  auto* first = AddController();
  runner->RunFrames(1);
  auto* second = AddController();
  EXPECT_EQ(GooglePlayServiceController::Instance, first);
  EXPECT_TRUE(second->IsDuplicate());
  runner->RunFrames(1);
  // Looks for the duplicate under the shared name with #1 added; the plain name must still find
  // the first controller after the scene load.
  EXPECT_EQ(engine->FindById("GooglePlayServiceController#1"), nullptr);
  EXPECT_EQ(GooglePlayServiceController::Instance, first);

  engine->LoadScene(std::string_view("Other"));
  runner->RunFrames(1);
  ASSERT_NE(engine->FindById("other"), nullptr);
  EXPECT_EQ(GooglePlayServiceController::Instance, first);
  EXPECT_NE(engine->FindById("GooglePlayServiceController"), nullptr);

  // Only the first signs in.
  runner->RunFrames(kFramesPerSecond * 2);
  EXPECT_EQ(service->Count("authenticate"), 1);
}

// The button does not hide at its own start. Its watch notices the sign-in one frame later, so it
// is visible after frame 1 and hidden after frame 2.
TEST_F(GamesControllerTest, ASignInButtonShownWhileSignedInHidesItselfOneFrameAfterItStarts) {
  AddController();
  service->signedIn = true;
  auto* button = AddButton("signIn");
  button->gameObject()->AddComponent<Button_GPG>();

  runner->RunFrames(1);  // starts
  EXPECT_TRUE(button->gameObject()->ActiveSelf());
  runner->RunFrames(1);
  EXPECT_FALSE(button->gameObject()->ActiveSelf());
}

// The controller is added before the button, and the last check relies on the sign-in running
// before the button's watch. Frame 61 then both signs the player in and hides the button.
TEST_F(GamesControllerTest, ASignInButtonHidesWhenTheDelayedSignInSucceeds) {
  AddController();
  auto* button = AddButton("signIn");
  button->gameObject()->AddComponent<Button_GPG>();
  runner->RunFrames(kFramesPerSecond);
  EXPECT_TRUE(button->gameObject()->ActiveSelf());
  // The sign-in, a second after start; the button's watch runs after it in the same frame.
  runner->RunFrames(1);
  ASSERT_TRUE(GooglePlayServiceController::IsAuthenticated());
  EXPECT_FALSE(button->gameObject()->ActiveSelf());
}

// A failed press ends the button's watch, so a later sign-in from elsewhere leaves it on screen.
// After that, it takes a successful press of its own to hide it.
TEST_F(GamesControllerTest, AfterAFailedPressTheSignInButtonStopsWatchingAndStaysVisible) {
  auto* controller = AddController();
  service->signInSucceeds = false;
  auto* button = AddButton("signIn");
  auto* gpg = button->gameObject()->AddComponent<Button_GPG>();
  button->onClick.Add(gpg, [gpg] { gpg->TryLogin(); });
  // Enough for the button to start watching, yet far short of the controller's own sign-in after
  // one second, so the failed attempt comes from the press.
  runner->RunFrames(2);

  ASSERT_TRUE(button->Press());
  EXPECT_TRUE(button->gameObject()->ActiveSelf());
  // Signed in by another way (the achievements button): the button no longer notices.
  service->signInSucceeds = true;
  controller->ShowGPGSAchievement();
  ASSERT_TRUE(GooglePlayServiceController::IsAuthenticated());
  // Runs past the moment of the controller's delayed sign-in as well, which must not hide the
  // button either.
  runner->RunFrames(kFramesPerSecond * 2);
  EXPECT_TRUE(button->gameObject()->ActiveSelf());

  // A press whose sign-in succeeds hides it.
  ASSERT_TRUE(button->Press());
  EXPECT_FALSE(button->gameObject()->ActiveSelf());
}

// Both button components must cope with there being no controller: nothing reaches the service,
// the sign-in button stays visible and IsAuthenticated answers false.
TEST_F(GamesControllerTest, WithoutAControllerTheButtonsDoNothing) {
  auto* signIn = AddButton("signIn");
  auto* gpg = signIn->gameObject()->AddComponent<Button_GPG>();
  auto* achievements =
      AddButton("achievements")->gameObject()->AddComponent<Button_GPGAchievements>();
  runner->RunFrames(2);
  gpg->TryLogin();
  achievements->ShowAchievement();
  EXPECT_TRUE(signIn->gameObject()->ActiveSelf());
  EXPECT_FALSE(GooglePlayServiceController::IsAuthenticated());
  EXPECT_TRUE(service->calls.empty());
}

}  // namespace
