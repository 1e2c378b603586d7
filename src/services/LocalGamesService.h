#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/GamesService.h"

namespace games {

// The games service on a desktop: the player signs in to a local profile (accepted or refused
// as the configuration says), and the profile's achievements and best scores are kept in a
// JSON file in the save folder, written whole to a temporary file and renamed over the old
// one so that a crash never leaves half a profile. Its two screens are drawn by a presenter
// (GamesServiceScreens). Like the real service, it takes reports and shows its screens only
// while the player is signed in, and only for the achievements and leaderboards it was set
// up with.
class LocalGamesService : public GamesService {
 public:
  struct AchievementInfo {
    std::string id;
    std::string title;        // what the player reads, in Indonesian
    std::string description;  // one line: how it is earned
  };
  struct LeaderboardInfo {
    std::string id;
    std::string title;
  };
  struct Options {
    std::filesystem::path file;  // the profile file; empty keeps the profile in memory only
    bool acceptSignIn{true};
    std::vector<AchievementInfo> achievements;
    std::vector<LeaderboardInfo> leaderboards;
  };

  // Draws the service's screens over the game.
  class Presenter {
   public:
    virtual ~Presenter() = default;
    virtual void PresentAchievements() = 0;
    virtual void PresentLeaderboard(const LeaderboardInfo& leaderboard) = 0;
  };

  // Reads the profile file when there is one; an unreadable file is moved aside.
  explicit LocalGamesService(Options options);

  void Activate() override;
  void Authenticate(std::function<void(bool signedIn)> completion) override;
  bool IsSignedIn() const override { return _signedIn; }
  void ReportProgress(const std::string& achievementId, double progress,
                      std::function<void(bool accepted)> completion) override;
  void ReportScore(int64_t score, const std::string& leaderboardId,
                   std::function<void(bool accepted)> completion) override;
  void ShowAchievementsScreen() override;
  void ShowLeaderboardScreen(const std::string& leaderboardId) override;

  bool IsUnlocked(const std::string& achievementId) const;
  std::optional<int64_t> BestScore(const std::string& leaderboardId) const;
  const std::vector<AchievementInfo>& Achievements() const { return _options.achievements; }
  const std::filesystem::path& File() const { return _options.file; }

  void SetPresenter(Presenter* presenter) { _presenter = presenter; }
  Presenter* CurrentPresenter() const { return _presenter; }

  static constexpr double kCompleteProgress = 100.0;

 private:
  const AchievementInfo* FindAchievement(const std::string& id) const;
  const LeaderboardInfo* FindLeaderboard(const std::string& id) const;
  void Load();
  void Save() const;

  Options _options;
  bool _activated{false};
  bool _signedIn{false};
  std::map<std::string, double> _progress;
  std::map<std::string, int64_t> _bestScores;
  Presenter* _presenter{nullptr};
};

}  // namespace games
