#include "core/GameController.h"

void GameController::RequestInterstitial() {
  // Without a facade there is nothing to refresh.
  if (_AdMobController != nullptr) _AdMobController->RefreshInterstitial();
}
