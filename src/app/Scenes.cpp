#include "app/App.h"
#include "community/CommunityScene.h"
#include "content/LoadingScene.h"
#include "core/CoreScene.h"
#include "core/PlayerSettings.h"
#include "menus/MenuScene.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "play/PuzzleScene.h"
#include "services/ServicesScene.h"

void BuildGameScene(platform::Engine& engine) {
  // The player's text size, motion and sound hold from the scene's first frame.
  PlayerSettings::Apply();
  BuildGameCore(engine);
  // The portrait canvas (platform/Canvas.h): origin at its centre, y pointing up. Later
  // children are drawn over earlier ones.
  GameSceneHandles handles;
  handles.canvas = engine.CreateObject("Canvas");
  handles.canvas->width = platform::canvas::kWidth;
  handles.canvas->height = platform::canvas::kBaseHeight;
  platform::FillHeight(handles.canvas);
  // Each builder hands the later ones what they need of its objects.
  BuildServices(engine, handles.canvas);
  BuildPuzzleScreen(engine, handles);
  BuildMenus(engine, handles);
  BuildCommunity(engine, handles);
  BuildServiceOverlays(engine, handles);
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
