#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The games service as the game sees it: sign-in of the local player, achievements, one
// leaderboard and the service's own screens. Completions arrive on the main thread, once each.
// The local stand-in (LocalGamesService) implements it on a desktop; tests use doubles.
namespace games {

class GamesService {
 public:
  virtual ~GamesService() = default;

  // Makes this service the provider behind the calls below; activating again is harmless.
  virtual void Activate() = 0;
  // Signs the local player in; `completion` receives true once the player is signed in.
  virtual void Authenticate(std::function<void(bool signedIn)> completion) = 0;
  // True while the local player is signed in; asked afresh on every call.
  virtual bool IsSignedIn() const = 0;
  // Reports progress (100.0 = complete) of an achievement; a complete one is unlocked, and
  // reporting it again changes nothing. `completion` tells whether the report was taken.
  virtual void ReportProgress(const std::string& achievementId, double progress,
                              std::function<void(bool accepted)> completion) = 0;
  // Submits a score to a leaderboard; `completion` tells whether it was accepted.
  virtual void ReportScore(int64_t score, const std::string& leaderboardId,
                           std::function<void(bool accepted)> completion) = 0;
  // The service's own screens, drawn over the game.
  virtual void ShowAchievementsScreen() = 0;
  virtual void ShowLeaderboardScreen(const std::string& leaderboardId) = 0;
};

}  // namespace games
