#include "core/GameController.h"
#include "services/AdMobController.h"

void GameController::RequestInterstitial() {
  // Without a facade or its adapter there is nothing to refresh.
  if (_AdMobController == nullptr || !_AdMobController->_adsController) return;
  _AdMobController->_adsController->RequestInterstitial();
}
