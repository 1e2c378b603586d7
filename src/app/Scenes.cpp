#include "app/App.h"
#include "community/CommunityScene.h"
#include "content/LoadingScene.h"
#include "core/CoreScene.h"
#include "menus/MenuScene.h"
#include "play/PuzzleScene.h"
#include "services/ServicesScene.h"
#include "platform/Engine.h"

void BuildGameScene(platform::Engine& engine) {
  BuildGameCore(engine);
  // The portrait canvas: 720 x 1280 units, origin at its centre, y pointing up. Later children
  // are drawn over earlier ones.
  auto* canvas = engine.CreateObject("Canvas");
  canvas->width = 720.0f;
  canvas->height = 1280.0f;
  BuildServices(engine, canvas);
  BuildPuzzleScreen(engine, canvas);
  BuildMenus(engine, canvas);
  BuildCommunity(engine, canvas);
  BuildServiceOverlays(engine, canvas);
}

void RegisterScenes(platform::Engine& engine) {
  engine.RegisterScene("Permission", BuildPermissionScene);
  engine.RegisterScene("Loading", BuildLoadingScene);
  engine.RegisterScene(kGameSceneName, BuildGameScene);
}
