/*
 * Keeps achievement progress and best scores in memory and mirrors them to a JSON profile. The
 * constructor loads the profile; after that Activate must come before Authenticate, and reports
 * and screens are refused until sign-in succeeds. A report is checked against the configured ids,
 * merged so that values only rise, and saved when something changed. Screens are delegated to the
 * presenter, and completions run before the reporting method returns.
 */
#include "services/LocalGamesService.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace games {
namespace {
namespace Log = platform::Log;

// Load and Save share these names. Renaming one would make existing profiles look empty, because
// Load accepts a missing field.
constexpr const char* kAchievementsField = "achievements";
constexpr const char* kBestScoresField = "bestScores";

void Complete(const std::function<void(bool)>& completion, bool result) {
  if (completion) completion(result);
}

}  // namespace

// Load needs _options.file, so it runs after the options are in place. Stored results can
// therefore be queried before sign-in.
LocalGamesService::LocalGamesService(Options options) : _options(std::move(options)) { Load(); }

void LocalGamesService::Activate() {
  if (!_activated) Log::Debug("games service: local profile active");
  _activated = true;
}

// Both refusals leave an earlier sign-in untouched, and signing in again simply succeeds.
void LocalGamesService::Authenticate(std::function<void(bool signedIn)> completion) {
  if (!_activated) {
    Log::Error("games service: sign-in asked before the service was activated; refused");
    Complete(completion, false);
    return;
  }
  if (!_options.acceptSignIn) {
    Log::Debug("games service: the local profile refuses sign-in (games.localSignIn is false)");
    Complete(completion, false);
    return;
  }
  if (!_signedIn) Log::Debug("games service: signed in to the local profile");
  _signedIn = true;
  Complete(completion, true);
}

// The pointer refers to an entry inside _options and is valid only while that list stays
// unchanged. An empty id finds nothing, even if an entry is configured with one.
const LocalGamesService::AchievementInfo* LocalGamesService::FindAchievement(
    const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const auto& achievement : _options.achievements) {
    if (achievement.id == id) return &achievement;
  }
  return nullptr;
}

const LocalGamesService::LeaderboardInfo* LocalGamesService::FindLeaderboard(
    const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const auto& leaderboard : _options.leaderboards) {
    if (leaderboard.id == id) return &leaderboard;
  }
  return nullptr;
}

// True means the report was accepted, not that it changed anything: a value at or below the stored
// one is ignored but still completes with true.
void LocalGamesService::ReportProgress(const std::string& achievementId, double progress,
                                       std::function<void(bool accepted)> completion) {
  if (!_signedIn) {
    Log::Debug("games service: achievement '" + achievementId + "' not taken: not signed in");
    Complete(completion, false);
    return;
  }
  if (FindAchievement(achievementId) == nullptr) {
    Log::Error("games service: unknown achievement id '" + achievementId +
               "' (see the games.achievement.* settings); report refused");
    Complete(completion, false);
    return;
  }
  const double clamped = std::clamp(progress, 0.0, kCompleteProgress);
  // A new id starts at 0 here. A first report of -1 is clamped to 0, which is not above 0, so no
  // file is written.
  double& stored = _progress[achievementId];
  if (clamped > stored) {
    // Reached only when the value rises, so the unlock is logged once: nothing can exceed full
    // progress afterwards.
    const bool unlocks = clamped >= kCompleteProgress;
    stored = clamped;
    if (unlocks) Log::Debug("games service: achievement '" + achievementId + "' unlocked");
    Save();
  }
  Complete(completion, true);
}

void LocalGamesService::ReportScore(int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool accepted)> completion) {
  if (!_signedIn) {
    Log::Debug("games service: score not taken: not signed in");
    Complete(completion, false);
    return;
  }
  if (FindLeaderboard(leaderboardId) == nullptr) {
    Log::Error("games service: unknown leaderboard id '" + leaderboardId +
               "' (see games.leaderboardId); score refused");
    Complete(completion, false);
    return;
  }
  // try_emplace leaves an existing score alone, so the comparison sees the old best: with 120
  // stored, 90 is ignored and 150 replaces it. A first score equals the entry just made, so
  // `inserted` is needed to get it saved, even when it is zero or negative.
  auto [entry, inserted] = _bestScores.try_emplace(leaderboardId, score);
  if (inserted || score > entry->second) {
    entry->second = score;
    Save();
  }
  Complete(completion, true);
}

void LocalGamesService::ShowAchievementsScreen() {
  if (!_signedIn) {
    Log::Debug("games service: achievements screen not shown: not signed in");
    return;
  }
  if (_presenter == nullptr) {
    Log::Error("games service: no screen to show the achievements on");
    return;
  }
  _presenter->PresentAchievements();
}

// The id is checked before the presenter because the presenter is handed the configured entry
// itself, not the id.
void LocalGamesService::ShowLeaderboardScreen(const std::string& leaderboardId) {
  if (!_signedIn) {
    Log::Debug("games service: leaderboard screen not shown: not signed in");
    return;
  }
  const LeaderboardInfo* leaderboard = FindLeaderboard(leaderboardId);
  if (leaderboard == nullptr) {
    Log::Error("games service: unknown leaderboard id '" + leaderboardId + "'; nothing shown");
    return;
  }
  if (_presenter == nullptr) {
    Log::Error("games service: no screen to show the leaderboard on");
    return;
  }
  _presenter->PresentLeaderboard(*leaderboard);
}

bool LocalGamesService::IsUnlocked(const std::string& achievementId) const {
  auto found = _progress.find(achievementId);
  return found != _progress.end() && found->second >= kCompleteProgress;
}

// An empty result means no score is recorded, which keeps it apart from a best score of 0.
std::optional<int64_t> LocalGamesService::BestScore(const std::string& leaderboardId) const {
  auto found = _bestScores.find(leaderboardId);
  if (found == _bestScores.end()) return std::nullopt;
  return found->second;
}

void LocalGamesService::Load() {
  if (_options.file.empty()) return;
  std::error_code error;
  // A missing file is a normal first start and leaves both maps empty.
  if (!std::filesystem::exists(_options.file, error)) return;
  const auto text = platform::Resources::ReadFile(_options.file);
  // Parsing is told not to throw. Bad JSON and a file that cannot be read both end up as a
  // discarded value and take the same branch below.
  nlohmann::json parsed = text ? nlohmann::json::parse(*text, nullptr, false)
                               : nlohmann::json(nlohmann::json::value_t::discarded);
  // An absent field passes, so a profile with only one section still loads. Testing `contains`
  // first also keeps operator[] from adding the field.
  const auto isObjectField = [&parsed](const char* field) {
    return !parsed.contains(field) || parsed[field].is_object();
  };
  if (parsed.is_discarded() || !parsed.is_object() || !isObjectField(kAchievementsField) ||
      !isObjectField(kBestScoresField)) {
    // Kept beside the new profile so that nothing the player earned is silently overwritten.
    const auto aside = std::filesystem::path(_options.file.string() + ".corrupt");
    std::filesystem::rename(_options.file, aside, error);
    Log::Error("games service: profile " + _options.file.string() +
               " is unreadable; moved aside to " + aside.string() + ", starting an empty profile");
    return;
  }
  // Held in a named variable because items() only refers to the object, which must outlive the
  // loop.
  const nlohmann::json achievements = parsed.value(kAchievementsField, nlohmann::json::object());
  for (const auto& [id, value] : achievements.items()) {
    if (value.is_number()) {
      // Clamped as in ReportProgress, so an edited file cannot bring in values outside the range.
      // One bad entry is skipped while the others load.
      _progress[id] = std::clamp(value.get<double>(), 0.0, kCompleteProgress);
    } else {
      Log::Error("games service: profile entry for achievement '" + id + "' is not a number");
    }
  }
  const nlohmann::json bestScores = parsed.value(kBestScoresField, nlohmann::json::object());
  for (const auto& [id, value] : bestScores.items()) {
    // Only whole numbers count: 12 is taken, 12.0 is not.
    if (value.is_number_integer()) {
      _bestScores[id] = value.get<int64_t>();
    } else {
      Log::Error("games service: profile entry for leaderboard '" + id + "' is not a whole number");
    }
  }
}

// Writes the complete state each time, so a save that follows a failed one also carries the
// earlier changes.
void LocalGamesService::Save() const {
  if (_options.file.empty()) return;
  // Both sections are created up front, so an empty map is still written as an empty object.
  nlohmann::json document{{kAchievementsField, nlohmann::json::object()},
                          {kBestScoresField, nlohmann::json::object()}};
  for (const auto& [id, progress] : _progress) document[kAchievementsField][id] = progress;
  for (const auto& [id, score] : _bestScores) document[kBestScoresField][id] = score;
  const std::string bytes = document.dump(2) + "\n";

  // The process id keeps two running copies of the game from writing to the same temporary file.
  const std::filesystem::path temporary =
      _options.file.string() + "." + std::to_string(::getpid()) + ".tmp";
  std::error_code folderError;
  // The result is not examined here: if the folder is really unusable, the write below fails and
  // reports it.
  std::filesystem::create_directories(_options.file.parent_path(), folderError);
  std::string error;
  if (!platform::WriteFileAtomically(_options.file, bytes, temporary, &error)) {
    Log::Error("games service: cannot write the profile " + _options.file.string() + " (" + error +
               "); it is kept in memory for this run");
  }
}

}  // namespace games
