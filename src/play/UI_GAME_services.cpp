#include "play/UI_GAME.h"
#include "services/GooglePlayServiceController.h"

void UI_GAME::CheckAchievements() {
  if (GooglePlayServiceController::Instance != nullptr) {
    GooglePlayServiceController::Instance->CheckAchievement();
  }
}
