#include "app/App.h"
#include "community/CommunityScene.h"
#include "content/LoadingScene.h"
#include "core/CoreScene.h"
#include "core/PlayerSettings.h"
#include "menus/MenuScene.h"
#include "play/PuzzleScene.h"
#include "services/ServicesScene.h"
#include "platform/Engine.h"

void BuildGameScene(platform::Engine& engine) {
  // The player's text size, motion and sound hold from the scene's first frame.
  PlayerSettings::Apply();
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
  engine.RegisterScene("Permission", [](platform::Engine& current) {
    PlayerSettings::Apply();
    BuildPermissionScene(current);
  });
  engine.RegisterScene("Loading", [](platform::Engine& current) {
    PlayerSettings::Apply();
    BuildLoadingScene(current);
  });
  engine.RegisterScene(kGameSceneName, BuildGameScene);
}
