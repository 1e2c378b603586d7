/*
 * Forwards a button press to the shared games service controller; without a controller the press
 * is only logged.
 */
#include "services/Button_GPGAchievements.h"

#include "platform/Log.h"
#include "services/GooglePlayServiceController.h"

void Button_GPGAchievements::ShowAchievement() {
  if (GooglePlayServiceController::Instance == nullptr) {
    platform::Log::Debug("games service: no controller; the achievements button does nothing");
    return;
  }
  GooglePlayServiceController::Instance->ShowGPGSAchievement();
}
