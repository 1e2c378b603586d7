/*
 * Decides whether to load the scene at kLoadingSceneIndex at once or to wait on the disclaimer.
 * Start leads through AskPermission to CheckPermissions, and an exception on that path ends in
 * InitGame, just as it does when nothing has to be asked. A press on the disclaimer starts the
 * RequestPermission routine, which repeats the queries instead of keeping the first result. It
 * reaches InitGame whether the request went out, was not needed or threw a standard exception.
 * Both passes walk FlowPermissions, so they agree on which permissions count and in what order.
 */
#include "services/PermissionController.h"

#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "services/AndroidPermissionManager.h"

namespace {
namespace Log = platform::Log;

std::string TrueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

const std::array<const AndroidPermission*, 4>& PermissionController::FlowPermissions() {
  // Built on the first call. It holds addresses, not copies, so the AndroidPermission constants
  // must outlive its users.
  static const std::array<const AndroidPermission*, 4> permissions{
      &AndroidPermission::WRITE_EXTERNAL_STORAGE, &AndroidPermission::ACCESS_COARSE_LOCATION,
      &AndroidPermission::READ_PHONE_STATE, &AndroidPermission::RECORD_AUDIO};
  return permissions;
}

// The callback registered in Awake captures `this`; left registered, it would read a destroyed
// controller.
PermissionController::~PermissionController() { platform::Inspector::Unregister(this); }

void PermissionController::Awake() {
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["permission"] = {
        {"disclaimer", _disclaimer != nullptr && _disclaimer->ActiveInHierarchy()},
        {"goToSettings", goToSettingsBtn != nullptr && goToSettingsBtn->ActiveInHierarchy()},
        {"requested", _requested}};
  });
}

void PermissionController::Start() { AskPermission(); }

void PermissionController::AskPermission() {
  try {
    CheckPermissions();
  } catch (const std::exception& error) {
    // A broken bridge would leave the player on a screen with nothing to press; the game
    // goes on without the permissions instead, as it does when they are refused.
    Log::Error(std::string("permission check failed, the Android-side permission class "
                           "did not answer: ") +
               error.what() + "; going on to the loading screen");
    // The check can throw after it has put the disclaimer up, for instance on the rationale
    // question, so both objects are hidden again here.
    if (_disclaimer != nullptr) _disclaimer->SetActive(false);
    if (goToSettingsBtn != nullptr) goToSettingsBtn->SetActive(false);
    InitGame();
  }
}

void PermissionController::CheckPermissions() {
  // Hidden first so that the early returns below leave it hidden; only the path with a missing
  // permission turns it on.
  if (goToSettingsBtn != nullptr) goToSettingsBtn->SetActive(false);
  _first = platform::Settings().GetInt(kFirstKey, 0);
  if (!AndroidPermissionManager::IsRuntimePermissionDevice()) {
    if (_disclaimer != nullptr) _disclaimer->SetActive(false);
    InitGame();
    return;
  }
  Log::Error("Is Runtime Permission Device : " +
             TrueFalse(AndroidPermissionManager::IsRuntimePermissionDevice()));
  Log::Error("Permission is allowed : " + TrueFalse(AndroidPermissionManager::CheckSelfPermission(
                                              AndroidPermission::WRITE_EXTERNAL_STORAGE)));

  bool allGranted = true;
  // One missing permission settles the matter, so the loop stops there: with storage granted and
  // location refused, phone state and microphone are not queried.
  for (const AndroidPermission* permission : FlowPermissions()) {
    if (!AndroidPermissionManager::CheckSelfPermission(*permission)) {
      allGranted = false;
      break;
    }
  }
  if (allGranted) {
    if (_disclaimer != nullptr) _disclaimer->SetActive(false);
    InitGame();
    return;
  }

  // No scene is loaded on this path: the screen stays until the press handler starts the request
  // routine.
  if (_disclaimer != nullptr) _disclaimer->SetActive(true);
  Log::Error("Should show permission reason: " +
             TrueFalse(AndroidPermissionManager::ShouldShowRequestPermissionRationale(
                 AndroidPermission::WRITE_EXTERNAL_STORAGE)));
  // Shown whenever a permission is missing, so the player can always grant them by hand.
  if (goToSettingsBtn != nullptr) goToSettingsBtn->SetActive(true);
}

void PermissionController::ButtonPressed() { First(); }

void PermissionController::First() {
  // The routine begins with a one-second wait, so the flag below is stored before any request goes
  // out.
  StartRoutine(RequestPermission(), "RequestPermission");
  platform::Settings().SetInt(kFirstKey, 1);
}

platform::Routine PermissionController::RequestPermission() {
  co_await platform::WaitForSeconds(kRequestDelaySeconds);
  try {
    // Collected afresh after the delay, because the answers may have changed since the check at
    // start. With storage and phone state granted and no rationale wanted, the list is coarse
    // location, then microphone.
    std::vector<AndroidPermission> missing;
    for (const AndroidPermission* permission : FlowPermissions()) {
      // A granted permission is asked again when the system still wants its reason shown.
      if (!AndroidPermissionManager::CheckSelfPermission(*permission) ||
          AndroidPermissionManager::ShouldShowRequestPermissionRationale(*permission)) {
        missing.push_back(*permission);
      }
    }
    if (!missing.empty()) {
      AndroidPermissionManager::RequestPermissions(missing);
      // Stored only once the request call has returned; if it throws, or nothing is missing,
      // LastRequest keeps its earlier text.
      _requested = AndroidPermissionManager::JoinPermissionValues(missing);
    }
  } catch (const std::exception& error) {
    // Same reasoning as at start: the request is lost, the game is not.
    Log::Error(std::string("permission request failed: ") + error.what() +
               "; going on to the loading screen");
  }
  // Kept outside the try block so that the success, nothing-missing and failure paths all arrive
  // here and move on.
  co_await platform::EndOfFrame();
  InitGame();
}

void PermissionController::GoToAppSettings() { AndroidPermissionManager::GoToSettings(); }

void PermissionController::InitGame() {
  // Without a current engine this does nothing.
  if (auto* engine = platform::Engine::Current()) engine->LoadScene(kLoadingSceneIndex);
}
