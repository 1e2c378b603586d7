/*
 * Runs the game's side of the games service: a delayed sign-in, achievement reports, score
 * submission and opening the service's screens. The constructor decides which controller is the
 * run's Instance; Awake keeps that one across scenes and removes a later one, and Start begins the
 * sign-in. CheckAchievement loads the solved count into GameController::_score, and
 * SubmitLeaderboard sends whatever that field holds, so the count must be refreshed first.
 */
#include "services/GooglePlayServiceController.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/GameController.h"
#include "core/StringManager.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/ObjectRef.h"
#include "platform/SettingsStore.h"
#include "services/GPGSIds.h"
#include "services/LocalGamesService.h"

namespace {
namespace Log = platform::Log;
}  // namespace

const platform::ConfigSetting GooglePlayServiceController::kLeaderboardIdSetting{
    "games.leaderboardId", platform::SettingType::Text, "",
    "games-service id of the solved-riddles leaderboard"};

// Claims Instance already at construction, before Awake runs. The outcome is stored in _duplicate,
// which Awake and Start both consult.
GooglePlayServiceController::GooglePlayServiceController(
    std::shared_ptr<games::GamesService> service)
    : _leaderboardId(kLeaderboardIdSetting.Text()), _service(std::move(service)) {
  if (Instance == nullptr) {
    Instance = this;
  } else {
    _duplicate = true;
  }
}

GooglePlayServiceController::~GooglePlayServiceController() {
  platform::Inspector::Unregister(this);
  // A duplicate being destroyed must not clear the pointer to the controller that is still
  // running.
  if (Instance == this) Instance = nullptr;
}

void GooglePlayServiceController::Awake() {
  if (_duplicate) {
    // The run already has its controller (it came with an earlier scene); this one takes no
    // part: no sign-in, no state.
    Log::Debug("games service: a controller already runs; the new one removes itself");
    SetEnabled(false);
    platform::Destroy(gameObject());
    return;
  }
  gameObject()->DontDestroyOnLoad();
  if (!_service) Log::Error("games service: the controller has no service; every call is refused");
  // The achievements list is filled only for the local service, which can be asked about unlocks;
  // with another service it stays an empty array.
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["signedIn"] = IsAuthenticated();
    nlohmann::json unlocked = nlohmann::json::array();
    if (auto local = std::dynamic_pointer_cast<games::LocalGamesService>(_service)) {
      // Listed from the lowest threshold up, the order in which a player earns them.
      for (auto rung = GPGSIds::kLadder.rbegin(); rung != GPGSIds::kLadder.rend(); ++rung) {
        if (local->IsUnlocked(rung->id->Text())) unlocked.push_back(rung->field);
      }
    }
    state["achievements"] = std::move(unlocked);
  });
}

void GooglePlayServiceController::Start() {
  // Keeps a duplicate from starting a second sign-in should Start still reach it.
  if (_duplicate) return;
  StartRoutine(LoginAfterDelay(), "LoginAfterDelay");
}

platform::Routine GooglePlayServiceController::LoginAfterDelay() {
  co_await platform::WaitForSeconds(kLoginDelaySeconds);
  // One attempt per run; a refused sign-in waits for the player's press.
  LoginGPGS([](bool success) {
    if (success) Log::Debug("Login berhasil");
  });
}

// A missing controller or service counts as signed out. A true result therefore means that
// Instance has a service.
bool GooglePlayServiceController::IsAuthenticated() {
  return Instance != nullptr && Instance->_service && Instance->_service->IsSignedIn();
}

// Without a service the callback gets false before this returns; otherwise it runs when the
// service completes the sign-in. Activate comes first because it makes this service the provider
// for the calls that follow.
void GooglePlayServiceController::LoginGPGS(std::function<void(bool)> success) {
  if (!_service) {
    Log::Error("games service: sign-in impossible without a service");
    if (success) success(false);
    return;
  }
  _service->Activate();
  _service->Authenticate([success = std::move(success)](bool result) {
    if (success) success(result);
  });
}

void GooglePlayServiceController::Login() {
  LoginGPGS([](bool success) {
    if (success) Log::Debug("Login Success");
  });
}

// The count must exceed a threshold, not just meet it: with a threshold of 10, the eleventh solved
// riddle unlocks. Lower rungs are reported again on every call, which the service accepts without
// change. A missing count reads as 0.
void GooglePlayServiceController::CheckAchievement() {
  GameController::_score = platform::Settings().GetInt(StringManager::PuzzleFinishedPrefs, 0);
  for (const GPGSIds::Rung& rung : GPGSIds::kLadder) {
    if (GameController::_score > rung.threshold) TriggerGPGS(rung.id->Text());
  }
}

void GooglePlayServiceController::TriggerGPGS(const std::string& id) {
  if (!_service) return;
  _service->ReportProgress(id, kAchievementCompleteProgress, [](bool) {});
}

void GooglePlayServiceController::SubmitLeaderboard() {
  if (!IsAuthenticated()) return;
  const auto score = static_cast<int64_t>(GameController::_score);
  // The completion may arrive after this object is gone, so it holds an ObjectRef instead of this
  // and opens the board only if the controller can still be found.
  _service->ReportScore(score, _leaderboardId,
                        [self = platform::ObjectRef(gameObject())](bool accepted) {
                          if (!accepted) {
                            Log::Debug("Update Score Fail");
                            return;
                          }
                          Log::Debug("Update Score Success");
                          if (auto* controller = self.Get<GooglePlayServiceController>())
                            controller->ShowLeaderboard();
                        });
}

void GooglePlayServiceController::ShowLeaderboard() {
  if (!_service) return;
  _service->ShowLeaderboardScreen(_leaderboardId);
}

void GooglePlayServiceController::ShowGPGSAchievement() {
  if (IsAuthenticated()) {
    _service->ShowAchievementsScreen();
  } else {
    // The null callback is allowed because LoginGPGS checks it before calling. The screen does not
    // open after this sign-in; the player presses again.
    LoginGPGS(nullptr);
  }
}
