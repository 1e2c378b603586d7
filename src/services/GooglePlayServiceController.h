#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Config.h"
#include "platform/Routine.h"
#include "services/GamesService.h"

// Connects the game to the games service for the whole run: signs the player in one second
// after it starts, reports the five achievements by solved count after every correct answer,
// submits that count to the leaderboard and opens the service's own screens. Its object
// survives scene loads; a controller built by a later scene removes itself at once.
class GooglePlayServiceController : public platform::Component {
 public:
  // Singleton: the first controller of the run; the puzzle screen and the buttons reach it.
  static inline GooglePlayServiceController* Instance = nullptr;

  static constexpr float kLoginDelaySeconds = 1.0f;
  // Progress that marks an achievement complete.
  static constexpr double kAchievementCompleteProgress = 100.0;

  explicit GooglePlayServiceController(std::shared_ptr<games::GamesService> service);
  ~GooglePlayServiceController() override;

  // The setting that names the leaderboard (read at construction into _leaderboardId).
  static const platform::ConfigSetting kLeaderboardIdSetting;

  // The leaderboard that scores go to and whose screen opens.
  std::string _leaderboardId;

  // Whether the service reports the local player as signed in; asked afresh on every call.
  static bool IsAuthenticated();

  // Activates the service and signs in; `success` (may be empty) receives the result.
  void LoginGPGS(std::function<void(bool)> success);
  // The same sign-in, logging "Login Success" when it succeeds.
  void Login();
  // Sets the leaderboard score from the solved count and reports every achievement whose
  // threshold it exceeds, highest first, signed in or not.
  void CheckAchievement();
  // Reports the achievement `id` complete; the result is ignored.
  void TriggerGPGS(const std::string& id);
  // When signed in, submits the score; an accepted score opens the leaderboard screen.
  void SubmitLeaderboard();
  void ShowLeaderboard();
  // When signed in, opens the achievements screen; otherwise only starts a sign-in.
  void ShowGPGSAchievement();

  const std::shared_ptr<games::GamesService>& Service() const { return _service; }
  // True for a controller that found another one live and removed itself.
  bool IsDuplicate() const { return _duplicate; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine LoginAfterDelay();

  std::shared_ptr<games::GamesService> _service;
  bool _duplicate{false};
};
