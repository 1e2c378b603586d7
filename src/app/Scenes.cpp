#include "app/App.h"
#include "community/CommunityScene.h"
#include "core/CoreScene.h"
#include "menus/MenuScene.h"
#include "play/PuzzleScene.h"
#include "services/ServicesScene.h"
#include "platform/Engine.h"

namespace {

// Moves on to another scene as soon as it starts. Stands in for a start-up screen that has
// nothing to do on this platform.
class SceneAdvance : public platform::Component {
 public:
  explicit SceneAdvance(std::string next) : _next(std::move(next)) {}

 protected:
  void Start() override { platform::Engine::Current()->LoadScene(_next); }

 private:
  std::string _next;
};

}  // namespace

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
  engine.RegisterScene("Permission", [](platform::Engine& e) {
    e.CreateObject("PermissionController")->AddComponent<SceneAdvance>("Loading");
  });
  engine.RegisterScene("Loading", [](platform::Engine& e) {
    e.CreateObject("AssetBundleJSONLoader")->AddComponent<SceneAdvance>("Game");
  });
  engine.RegisterScene("Game", BuildGameScene);
}
