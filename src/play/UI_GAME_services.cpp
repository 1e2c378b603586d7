/*
 * Compares the local profile's unlocked achievements before and after the controller's check, and
 * shows a reward notice for each one that is new.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "play/UI_GAME.h"
#include "services/GooglePlayServiceController.h"
#include "services/LocalGamesService.h"

void UI_GAME::CheckAchievements() {
  auto* controller = GooglePlayServiceController::Instance;
  if (controller == nullptr) return;
  // The local profile tells which achievements this answer unlocked; another service shows
  // its own notice.
  auto* local = dynamic_cast<games::LocalGamesService*>(controller->Service().get());
  // Must be filled before the check: afterwards a fresh unlock looks like an old one. With A
  // unlocked before and A and B after, only B is announced.
  std::vector<std::string> before;
  if (local != nullptr) {
    for (const auto& achievement : local->Achievements()) {
      if (local->IsUnlocked(achievement.id)) before.push_back(achievement.id);
    }
  }
  controller->CheckAchievement();
  if (local == nullptr) return;
  for (const auto& achievement : local->Achievements()) {
    if (local->IsUnlocked(achievement.id) &&
        std::find(before.begin(), before.end(), achievement.id) == before.end()) {
      ShowRewardNotice("Pencapaian baru: " + achievement.title + "!");
    }
  }
}
