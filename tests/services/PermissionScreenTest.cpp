/*
 * Runs the permission scene headless, frame by frame, against a simulated Android bridge and
 * checks what the player sees, what is requested and when the loading scene takes over. A test
 * first writes the device's grants into the configuration and then launches, because the bridge is
 * fetched at launch; later changes go straight to the bridge object. Pressing the disclaimer's
 * button starts a wait of 60 frames, after which the missing permissions go out as one request and
 * the next scene loads. The tests with a failing class check that the loading scene is reached all
 * the same.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessRunner.h"
#include "services/AndroidPermissionManager.h"
#include "services/ServicesScene.h"
#include "services/SimulatedPermissionBridge.h"
#include "support/LogCapture.h"

namespace {

constexpr uint64_t kFramesPerSecond = 60;
constexpr const char* kStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
constexpr const char* kLocation = "android.permission.ACCESS_COARSE_LOCATION";
constexpr const char* kPhone = "android.permission.READ_PHONE_STATE";
constexpr const char* kAudio = "android.permission.RECORD_AUDIO";

using LogLines = test_support::LogCapture;

// The real permission scene as the first engine scene, with a marker scene in the loading
// screen's place, on a fresh store. The bridge comes from the configuration, as in the game.
class PermissionScreenTest : public ::testing::Test {
 protected:
  // Clearing first keeps the keys of an earlier test out. The order of registration matters:
  // Permission comes first, and Launch() loads scene 0.
  void SetUp() override {
    platform::Config::Clear();
    platform::Config::Set("permissions.androidClassName", "\"uji.dorimba.AndroidPermission\"");
    platform::Config::Set("permissions.simulated.packageName", "\"uji.dorimba\"");
    platform::InstallSettings(platform::SettingsStore::InMemory());
    engine = std::make_unique<platform::Engine>();
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    platform::InstallFrameServices(*engine);
    engine->RegisterScene("Permission", BuildPermissionScene);
    engine->RegisterScene("Loading",
                          [](platform::Engine& built) { built.CreateObject("loading"); });
  }
  // The runner was built on the engine, so it goes first. The bridge is held outside the fixture
  // and is dropped here, so that a simulated one does not reach the next test.
  void TearDown() override {
    runner.reset();
    engine.reset();
    AndroidPermissionManager::UseBridge(nullptr);
    platform::Config::Clear();
  }

  // Call before Launch(). Each array is stored as JSON text; the default rationale is an empty
  // array, so no permission has a reason to show.
  void Simulate(const nlohmann::json& granted,
                const nlohmann::json& rationale = nlohmann::json::array()) {
    platform::Config::Set("permissions.bridge", "\"simulated\"");
    platform::Config::Set("permissions.simulated.granted", granted.dump());
    platform::Config::Set("permissions.simulated.rationale", rationale.dump());
  }

  // Builds the permission scene and runs its first frame, in which the check runs.
  void Launch() {
    engine->LoadSceneImmediately(0);
    // The cast gives null when the bridge in use is not the simulated one, which is how the
    // desktop test tells them apart. The pointer stays null until this line has run.
    bridge = dynamic_cast<SimulatedPermissionBridge*>(&AndroidPermissionManager::Bridge());
    runner->RunFrames(1);
  }

  const std::string& Scene() const { return engine->ActiveSceneName(); }
  bool Visible(const std::string& id) const {
    auto* object = engine->FindById(id);
    return object != nullptr && object->ActiveInHierarchy();
  }
  // False covers a missing object, an object without a button and a button that does not take the
  // press, so the tests assert the result.
  bool Press(const std::string& id) {
    auto* object = engine->FindById(id);
    auto* button = object != nullptr ? object->GetComponent<platform::Button>() : nullptr;
    return button != nullptr && button->Press();
  }
  // Gives a null JSON value when the inspector reports no permission entry, which is what a test
  // compares with once the screen has gone.
  nlohmann::json PermissionState() const {
    nlohmann::json state;
    platform::Inspector::Fill(state);
    return state.is_object() ? state.value("permission", nlohmann::json()) : nlohmann::json();
  }
  std::vector<std::string> Requests() const {
    return bridge != nullptr ? bridge->requests : std::vector<std::string>{};
  }

  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<platform::HeadlessRunner> runner;
  SimulatedPermissionBridge* bridge{nullptr};  // owned by the permission manager
};

TEST_F(PermissionScreenTest, AllFourGrantedLoadsTheLoadingScreenAtOnceAndRequestsNothing) {
  Simulate(
      {"WRITE_EXTERNAL_STORAGE", "ACCESS_COARSE_LOCATION", "READ_PHONE_STATE", "RECORD_AUDIO"});
  Launch();
  // Requests() is empty without a bridge too, so this has to hold before the last check means
  // anything.
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(Scene(), "Loading");
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PermissionScreenTest, ADesktopMovesOnAtOnceWithoutShowingTheDisclaimer) {
  LogLines log;
  // Simulate() is not called, so permissions.bridge is unset and the default bridge is used.
  Launch();
  EXPECT_EQ(bridge, nullptr);  // the desktop's bridge, the default
  EXPECT_EQ(Scene(), "Loading");
  // The check stops before its log lines: there is nothing to ask a desktop.
  EXPECT_FALSE(log.Contains("error", "Is Runtime Permission Device"));
}

TEST_F(PermissionScreenTest, ADeviceWithoutRuntimePermissionsIsNotAskedAboutAnyPermission) {
  // Nothing is granted, so only the runtimeDevice setting can account for the screen being
  // skipped.
  Simulate(nlohmann::json::array());
  platform::Config::Set("permissions.simulated.runtimeDevice", "false");
  Launch();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(Scene(), "Loading");
  EXPECT_EQ(bridge->permissionQueries, 0);
}

// One device state and the request it leads to. The permissions in the request are joined by
// commas in a fixed order: storage, location, phone, audio.
struct MissingCase {
  const char* name;
  std::vector<std::string> granted;
  std::vector<std::string> rationale;
  std::string requested;  // the one request the press makes
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const MissingCase& testCase, std::ostream* out) { *out << testCase.name; }

class PermissionRequestTest : public PermissionScreenTest,
                              public ::testing::WithParamInterface<MissingCase> {};

TEST_P(PermissionRequestTest,
       ThePressRequestsTheMissingOnesASecondLaterThenLoadsAtTheEndOfThatFrame) {
  const auto& param = GetParam();
  Simulate(param.granted, param.rationale);
  // The capture sees only lines written while it lives, so it has to exist before Launch().
  LogLines log;
  Launch();
  ASSERT_EQ(Scene(), "Permission");
  EXPECT_TRUE(Visible("_disclaimer"));
  EXPECT_TRUE(Visible("goToSettingsBtn"));
  EXPECT_EQ(PermissionState(),
            (nlohmann::json{{"disclaimer", true}, {"goToSettings", true}, {"requested", ""}}));
  EXPECT_TRUE(log.Contains("error", "Is Runtime Permission Device : True"));
  EXPECT_TRUE(log.Contains("error", "Should show permission reason: "));

  runner->RunFrames(30);  // the screen waits for the player
  ASSERT_EQ(Scene(), "Permission");
  EXPECT_EQ(platform::Settings().GetInt("first", 0), 0);
  ASSERT_TRUE(Press("_disclaimer/Lanjut"));
  EXPECT_EQ(platform::Settings().GetInt("first", 0), 1);

  // 59 of the 60 frames pass without a request; the single frame after them makes it and loads the
  // next scene.
  runner->RunFrames(kFramesPerSecond - 1);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Scene(), "Permission");
  runner->RunFrames(1);
  // One element holding the whole comma-joined text: several permissions go out in a single
  // request, not one request each.
  EXPECT_EQ(Requests(), std::vector<std::string>{param.requested});
  EXPECT_EQ(Scene(), "Loading");
}

// The generator turns each case name into part of the test name, so names must be unique and made
// of letters, digits or underscores. In the second case storage and phone are missing, so the
// request is those two strings with one comma between them.
INSTANTIATE_TEST_SUITE_P(
    Devices, PermissionRequestTest,
    ::testing::Values(
        MissingCase{"OnlyRecordAudioMissing",
                    {"WRITE_EXTERNAL_STORAGE", "ACCESS_COARSE_LOCATION", "READ_PHONE_STATE"},
                    {},
                    kAudio},
        MissingCase{"PhoneStateAndStorageMissing",
                    {"ACCESS_COARSE_LOCATION", "RECORD_AUDIO"},
                    {},
                    std::string(kStorage) + "," + kPhone},
        MissingCase{"AllMissing",
                    {},
                    {},
                    std::string(kStorage) + "," + kLocation + "," + kPhone + "," + kAudio},
        // A granted permission whose reason the system still wants shown is asked again.
        MissingCase{"GrantedLocationWithARationale",
                    {"WRITE_EXTERNAL_STORAGE", "ACCESS_COARSE_LOCATION", "READ_PHONE_STATE"},
                    {"ACCESS_COARSE_LOCATION"},
                    std::string(kLocation) + "," + kAudio},
        // Permission strings work in the configuration as well as constant names.
        MissingCase{"GrantedGivenAsPermissionStrings", {kStorage, kLocation, kAudio}, {}, kPhone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PermissionScreenTest, PermissionsGrantedInTheSettingsBeforeThePressAreNotRequested) {
  Simulate({"WRITE_EXTERNAL_STORAGE", "ACCESS_COARSE_LOCATION", "READ_PHONE_STATE"});
  Launch();
  ASSERT_TRUE(Visible("_disclaimer"));
  ASSERT_TRUE(Press("goToSettingsBtn"));
  ASSERT_EQ(bridge->startedIntents.size(), 1u);
  bridge->granted.insert(kAudio);    // the player grants it on the settings page and comes back
  EXPECT_EQ(Scene(), "Permission");  // coming back runs no check

  // The grant came after the launch's check, so an empty request list shows that the press does
  // not work from the grants found at launch.
  ASSERT_TRUE(Press("_disclaimer/Lanjut"));
  runner->RunFrames(kFramesPerSecond - 1);
  EXPECT_EQ(Scene(), "Permission");
  runner->RunFrames(1);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(PermissionState(), nlohmann::json());  // the screen is gone
  EXPECT_EQ(Scene(), "Loading");
}

TEST_F(PermissionScreenTest, TheSettingsButtonOpensTheAppPageAsANewTaskAndReleasesEveryHandle) {
  Simulate({"WRITE_EXTERNAL_STORAGE"});
  Launch();
  ASSERT_TRUE(Press("goToSettingsBtn"));
  ASSERT_EQ(bridge->startedIntents.size(), 1u);
  const auto& intent = bridge->startedIntents[0];
  EXPECT_EQ(intent.action, "android.settings.APPLICATION_DETAILS_SETTINGS");
  EXPECT_EQ(intent.data, "package:uji.dorimba");
  EXPECT_EQ(intent.categories, std::vector<std::string>{"android.intent.category.DEFAULT"});
  EXPECT_EQ(intent.flags, 0x10000000);
  EXPECT_EQ(bridge->OpenHandles(), 0);
  EXPECT_EQ(Scene(), "Permission");
}

TEST_F(PermissionScreenTest, ASettingsPageThatFailsToOpenLeavesOnlyALogLine) {
  Simulate({"WRITE_EXTERNAL_STORAGE"});
  Launch();
  bridge->failStartActivity = true;
  // Opened after Launch(), whose check writes lines at error level; an earlier capture would hold
  // those, and the check for no error lines would fail.
  LogLines log;
  ASSERT_TRUE(Press("goToSettingsBtn"));
  EXPECT_TRUE(bridge->startedIntents.empty());
  EXPECT_EQ(bridge->OpenHandles(), 0);
  EXPECT_TRUE(log.Contains("debug", "exception"));
  EXPECT_TRUE(log.Lines("error").empty());
  runner->RunFrames(kFramesPerSecond * 2);
  EXPECT_EQ(Scene(), "Permission");
  EXPECT_TRUE(Visible("_disclaimer"));
}

TEST_F(PermissionScreenTest, AFailingPermissionClassIsLoggedAndTheLoadingScreenStillLoads) {
  // Regression: a failing Android-side class stopped the check half-way and left the player on
  // an empty screen with nothing to press.
  Simulate(nlohmann::json::array());
  // Set in the configuration, so that the very first check meets the failure; the test of a
  // failing press sets the flag on the bridge after launching.
  platform::Config::Set("permissions.simulated.failing", "true");
  LogLines log;
  Launch();
  EXPECT_TRUE(log.Contains("error", "permission check failed"));
  EXPECT_TRUE(log.Contains("error", "ClassNotFoundException"));
  EXPECT_EQ(Scene(), "Loading");
}

TEST_F(PermissionScreenTest, AnUnconfiguredClassNameFailsLikeAMissingClass) {
  Simulate(nlohmann::json::array());
  platform::Config::Set("permissions.androidClassName", "\"\"");
  LogLines log;
  Launch();
  EXPECT_TRUE(log.Contains("error", "permission check failed"));
  EXPECT_EQ(Scene(), "Loading");
}

TEST_F(PermissionScreenTest, AClassThatFailsAtThePressStillLoadsTheLoadingScreen) {
  Simulate({"WRITE_EXTERNAL_STORAGE", "ACCESS_COARSE_LOCATION", "READ_PHONE_STATE"});
  Launch();
  ASSERT_TRUE(Visible("_disclaimer"));
  bridge->failing = true;
  LogLines log;
  ASSERT_TRUE(Press("_disclaimer/Lanjut"));
  // Covers the whole wait: by the end of the 60th frame the failure is logged and the scene has
  // changed.
  runner->RunFrames(kFramesPerSecond);
  EXPECT_TRUE(log.Contains("error", "permission request failed"));
  EXPECT_EQ(Scene(), "Loading");
}

TEST_F(PermissionScreenTest, TheCheckLogsItsThreeLinesOnARuntimeDevice) {
  // Only location is granted, hence allowed is False; storage is listed with a reason, hence the
  // last line's True. Comparing the whole list fixes the order and rules out further error lines.
  Simulate({"ACCESS_COARSE_LOCATION"}, {"WRITE_EXTERNAL_STORAGE"});
  LogLines log;
  Launch();
  const auto errors = log.Lines("error");
  EXPECT_EQ(errors, (std::vector<std::string>{"Is Runtime Permission Device : True",
                                              "Permission is allowed : False",
                                              "Should show permission reason: True"}));
}

TEST_F(PermissionScreenTest, TheDisclaimerReturnsAtEveryLaunchWhileAPermissionIsMissing) {
  // The player pressed on, then refused the microphone in the system dialog.
  Simulate({"WRITE_EXTERNAL_STORAGE", "ACCESS_COARSE_LOCATION", "READ_PHONE_STATE"});
  Launch();
  ASSERT_TRUE(Press("_disclaimer/Lanjut"));
  runner->RunFrames(kFramesPerSecond);
  ASSERT_EQ(Scene(), "Loading");

  engine->LoadScene(std::size_t{0});  // the next launch, on the same store
  runner->RunFrames(2);
  EXPECT_EQ(Scene(), "Permission");
  EXPECT_TRUE(Visible("_disclaimer"));
  EXPECT_TRUE(Visible("goToSettingsBtn"));
  // The stored value is still 1 from the first press, yet the disclaimer is back: the missing
  // permission decides, not this value.
  EXPECT_EQ(platform::Settings().GetInt("first", 0), 1);
}

}  // namespace
