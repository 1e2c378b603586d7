#include "services/ServicesScene.h"

void BuildServices(platform::Engine& engine, platform::GameObject* canvas) {
  BuildAds(engine, canvas);
  BuildGamesService(engine, canvas);
}

void BuildServiceOverlays(platform::Engine& engine, const GameSceneHandles& handles) {
  BuildGamesServiceOverlay(engine, handles);
  // The house ads cover everything, the games service's screens included.
  BuildAdsOverlay(engine, handles.canvas);
}
