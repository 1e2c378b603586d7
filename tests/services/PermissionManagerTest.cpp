/*
 * Checks the table of Android permission constants and the manager that passes permission
 * questions to an Android-side class. The table tests need no setup, while the manager tests run
 * on a fixture that installs ScriptedBridge as the manager's bridge. The manager opens class
 * handles through that bridge, which writes each class call to a shared list and counts handles
 * opened and released. Tests script an answer or a failure, call the manager, then compare the
 * list and the two counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Config.h"
#include "services/AndroidPermission.h"
#include "services/AndroidPermissionManager.h"
#include "services/PermissionController.h"
#include "support/LogCapture.h"

namespace {

TEST(AndroidPermissionTest, ThePlatformListHas138ConstantsInAlphabeticalOrder) {
  const auto all = AndroidPermission::All();
  // Stops the test on a wrong size, since front() and back() must not be called on an empty list.
  ASSERT_EQ(all.size(), 138u);
  EXPECT_EQ(all.front().name, "ACCESS_CHECKIN_PROPERTIES");
  EXPECT_EQ(all.back().name, "WRITE_VOICEMAIL");
  for (std::size_t index = 1; index < all.size(); ++index) {
    // The strict comparison also rules out a name that appears twice.
    EXPECT_LT(all[index - 1].name, all[index].name) << "at " << index;
  }
  // Distinct names alone would not show that two entries don't point at the same constant, so the
  // addresses are compared too.
  std::set<const AndroidPermission*> distinct;
  for (const auto& entry : all) distinct.insert(entry.permission);
  EXPECT_EQ(distinct.size(), all.size());
}

// The loop runs over the platform list, so by itself it would not notice a special name missing
// from it. The final count closes that gap: 138 entries less the 6 special ones leaves 132 plain
// ones, and an absent special name would shift that number.
TEST(AndroidPermissionTest, SixPermissionsLiveUnderComAndroidAndTheRestUnderAndroidPermission) {
  const std::map<std::string, std::string> special{
      {"SET_ALARM", "com.android.alarm.permission.SET_ALARM"},
      {"INSTALL_SHORTCUT", "com.android.launcher.permission.INSTALL_SHORTCUT"},
      {"UNINSTALL_SHORTCUT", "com.android.launcher.permission.UNINSTALL_SHORTCUT"},
      {"ADD_VOICEMAIL", "com.android.voicemail.permission.ADD_VOICEMAIL"},
      {"READ_VOICEMAIL", "com.android.voicemail.permission.READ_VOICEMAIL"},
      {"WRITE_VOICEMAIL", "com.android.voicemail.permission.WRITE_VOICEMAIL"},
  };
  int plain = 0;
  for (const auto& entry : AndroidPermission::All()) {
    const std::string name(entry.name);
    const std::string& value = entry.permission->permissionValue();
    if (auto found = special.find(name); found != special.end()) {
      EXPECT_EQ(value, found->second);
    } else {
      EXPECT_EQ(value, "android.permission." + name);
      ++plain;
    }
  }
  EXPECT_EQ(plain, 132);
}

// The results are compared by address, so a lookup has to return the constant itself and not an
// equal copy. The first and last names of the list are tried because a search goes wrong most
// easily at its ends, and "ZZZ" sorts after the last name. Lower case and the full permission
// string find nothing.
TEST(AndroidPermissionTest, ConstantsAreFoundByTheirNamesOnly) {
  EXPECT_EQ(AndroidPermission::FindByName("RECORD_AUDIO"), &AndroidPermission::RECORD_AUDIO);
  EXPECT_EQ(AndroidPermission::FindByName("ACCESS_CHECKIN_PROPERTIES"),
            &AndroidPermission::ACCESS_CHECKIN_PROPERTIES);
  EXPECT_EQ(AndroidPermission::FindByName("WRITE_VOICEMAIL"), &AndroidPermission::WRITE_VOICEMAIL);
  EXPECT_EQ(AndroidPermission::FindByName("record_audio"), nullptr);
  EXPECT_EQ(AndroidPermission::FindByName("android.permission.RECORD_AUDIO"), nullptr);
  EXPECT_EQ(AndroidPermission::FindByName(""), nullptr);
  EXPECT_EQ(AndroidPermission::FindByName("ZZZ"), nullptr);
}

TEST(AndroidPermissionTest, TheFlowAsksForItsFourPermissionsInItsOwnOrder) {
  std::vector<std::string> values;
  for (const auto* permission : PermissionController::FlowPermissions()) {
    values.push_back(permission->permissionValue());
  }
  // Comparing vectors makes the order part of the check. It isn't alphabetical, and the joined
  // request text follows it.
  EXPECT_EQ(values, (std::vector<std::string>{"android.permission.WRITE_EXTERNAL_STORAGE",
                                              "android.permission.ACCESS_COARSE_LOCATION",
                                              "android.permission.READ_PHONE_STATE",
                                              "android.permission.RECORD_AUDIO"}));
}

// A bridge whose class answers as scripted and can fail any one call; it counts the handles
// it opened and those released.
class ScriptedBridge : public PermissionBridge {
 public:
  bool runtime{true};
  int selfPermissionAnswer{0};
  std::string failingCall;  // the method that throws once the handle is open
  std::vector<std::string> calls;
  std::vector<std::string> openedClasses;
  int opened{0};
  int released{0};

  // Counts itself in the constructor and destructor, so equal counts mean that no handle is left,
  // even when a call ended in an exception. It keeps a reference to the bridge, which must outlive
  // it.
  class Handle : public AndroidPermissionClass {
   public:
    explicit Handle(ScriptedBridge& bridge) : _bridge(bridge) { ++_bridge.opened; }
    ~Handle() override { ++_bridge.released; }
    bool isRuntimePermissionDevice() override {
      Call("isRuntimePermissionDevice");
      return _bridge.runtime;
    }
    int checkSelfPermission(const std::string& permission) override {
      Call("checkSelfPermission " + permission);
      return _bridge.selfPermissionAnswer;
    }
    bool shouldShowRequestPermissionRationale(const std::string& permission) override {
      Call("shouldShowRequestPermissionRationale " + permission);
      return true;
    }
    void requestPermissions(const std::string& joined) override {
      Call("requestPermissions " + joined);
    }

   private:
    void Call(const std::string& call) {
      // Recorded before the possible throw, so a failing call is still listed.
      _bridge.calls.push_back(call);
      // Matched as a prefix, because the entry also carries the arguments: "requestPermissions"
      // fails "requestPermissions android.permission.RECORD_AUDIO". The check for an empty text is
      // needed since every string starts with the empty one, and each call would then throw.
      if (!_bridge.failingCall.empty() && call.starts_with(_bridge.failingCall)) {
        throw PermissionBridgeError("java.lang.RuntimeException in " + call);
      }
    }
    ScriptedBridge& _bridge;
  };

  std::unique_ptr<AndroidPermissionClass> OpenClass(const std::string& className) override {
    openedClasses.push_back(className);
    return std::make_unique<Handle>(*this);
  }
  // The text "none" turns up again in the log line that the settings page test expects.
  std::unique_ptr<AndroidObject> CurrentActivity() override { throw PermissionBridgeError("none"); }
  std::string GetPackageName(AndroidObject&) override { return {}; }
  std::unique_ptr<AndroidObject> UriFromParts(const std::string&, const std::string&,
                                              const std::optional<std::string>&) override {
    return nullptr;
  }
  std::unique_ptr<AndroidObject> NewIntent(const std::string&, AndroidObject&) override {
    return nullptr;
  }
  void AddCategory(AndroidObject&, const std::string&) override {}
  void SetFlags(AndroidObject&, int32_t) override {}
  void StartActivity(AndroidObject&, AndroidObject&) override {}
};

class AndroidPermissionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Config::Clear();
    platform::Config::Set("permissions.androidClassName", "\"uji.dorimba.AndroidPermission\"");
    // The manager and the fixture share the bridge, so a test can change its script and read its
    // counts while the manager uses it.
    AndroidPermissionManager::UseBridge(bridge);
  }
  // The bridge and the configuration outlive a single test, so both are put back; otherwise later
  // tests would run against this script.
  void TearDown() override {
    AndroidPermissionManager::UseBridge(nullptr);
    platform::Config::Clear();
  }
  std::shared_ptr<ScriptedBridge> bridge = std::make_shared<ScriptedBridge>();
};

// Zero is Android's value for granted and -1 its value for denied; 1 and 2 show that no other
// answer is taken as a grant.
TEST_F(AndroidPermissionManagerTest, APermissionIsGrantedExactlyWhenTheClassAnswersZero) {
  for (const int answer : {0, -1, 1, 2}) {
    bridge->selfPermissionAnswer = answer;
    EXPECT_EQ(AndroidPermissionManager::CheckSelfPermission(AndroidPermission::CAMERA), answer == 0)
        << answer;
  }
  EXPECT_EQ(bridge->calls.back(), "checkSelfPermission android.permission.CAMERA");
  // Four checks open the class four times, so the manager doesn't keep a handle from one check to
  // the next.
  EXPECT_EQ(bridge->openedClasses, std::vector<std::string>(4, "uji.dorimba.AndroidPermission"));
  EXPECT_EQ(bridge->released, bridge->opened);
}

TEST_F(AndroidPermissionManagerTest, ARequestIsOneCallWithTheJoinedStringsOnARuntimeDeviceOnly) {
  const std::vector<AndroidPermission> permissions{AndroidPermission::READ_PHONE_STATE,
                                                   AndroidPermission::SET_ALARM};
  AndroidPermissionManager::RequestPermissions(permissions);
  EXPECT_EQ(bridge->calls,
            (std::vector<std::string>{"isRuntimePermissionDevice",
                                      "requestPermissions android.permission.READ_PHONE_STATE,"
                                      "com.android.alarm.permission.SET_ALARM"}));

  // Only the call list is emptied. The handle counts run on, so the comparison at the end covers
  // both requests.
  bridge->calls.clear();
  bridge->runtime = false;
  AndroidPermissionManager::RequestPermissions(permissions);
  EXPECT_EQ(bridge->calls, std::vector<std::string>{"isRuntimePermissionDevice"});
  EXPECT_EQ(bridge->released, bridge->opened);
}

TEST_F(AndroidPermissionManagerTest,
       AFailureOnTheAndroidSidePassesToTheCallerAndReleasesTheHandle) {
  bridge->failingCall = "shouldShowRequestPermissionRationale";
  EXPECT_THROW(AndroidPermissionManager::ShouldShowRequestPermissionRationale(
                   AndroidPermission::RECORD_AUDIO),
               PermissionBridgeError);
  bridge->failingCall = "requestPermissions";
  const std::vector<AndroidPermission> one{AndroidPermission::RECORD_AUDIO};
  EXPECT_THROW(AndroidPermissionManager::RequestPermissions(one), PermissionBridgeError);
  // Three handles are opened over the two failing calls, and all of them have to be released while
  // the exception travels to the caller.
  EXPECT_EQ(bridge->opened, 3);
  EXPECT_EQ(bridge->released, 3);
}

// A failure of the bridge while opening the settings page is caught where it happens: it is
// said in one line, nothing is called after the failing step and no handle stays open.
TEST_F(AndroidPermissionManagerTest, AFailedOpeningOfTheSettingsPageIsLoggedAndLeavesNothingOpen) {
  test_support::LogCapture log;
  AndroidPermissionManager::GoToSettings();  // the scripted bridge has no current activity
  // This list holds calls on the permission class only; it stays empty because opening the
  // settings page fails before any such call.
  EXPECT_TRUE(bridge->calls.empty());
  EXPECT_EQ(bridge->released, bridge->opened);
  AndroidPermissionManager::UseBridge(nullptr);  // the desktop's: no activity at all
  AndroidPermissionManager::GoToSettings();
  const auto lines = log.Lines("debug");
  // Guards the two index accesses below: one line is expected for each of the two failed attempts.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "permissions: opening the settings page failed: exception: none");
  EXPECT_EQ(lines[1],
            "permissions: opening the settings page failed: exception: this desktop has no Android "
            "activity and no settings page to open");
}

// Joining needs no bridge, so no fixture is used. An empty list gives an empty text, and two
// values give exactly one comma, with none at the end.
TEST(AndroidPermissionJoinTest, TheRequestTextJoinsWithCommasAndNoSpaces) {
  EXPECT_EQ(AndroidPermissionManager::JoinPermissionValues({}), "");
  const std::vector<AndroidPermission> two{AndroidPermission::WRITE_EXTERNAL_STORAGE,
                                           AndroidPermission::READ_PHONE_STATE};
  EXPECT_EQ(AndroidPermissionManager::JoinPermissionValues(two),
            "android.permission.WRITE_EXTERNAL_STORAGE,android.permission.READ_PHONE_STATE");
}

}  // namespace
