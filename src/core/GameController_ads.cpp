#include "core/GameController.h"

// The ad layer is wired in by the services subsystem; until a facade is attached there is
// nothing to refresh.
void GameController::RequestInterstitial() {}
