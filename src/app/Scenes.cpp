#include "app/App.h"
#include "core/CoreScene.h"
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

void BuildGameScene(platform::Engine& engine) { BuildGameCore(engine); }

void RegisterScenes(platform::Engine& engine) {
  engine.RegisterScene("Permission", [](platform::Engine& e) {
    e.CreateObject("PermissionController")->AddComponent<SceneAdvance>("Loading");
  });
  engine.RegisterScene("Loading", [](platform::Engine& e) {
    e.CreateObject("AssetBundleJSONLoader")->AddComponent<SceneAdvance>("Game");
  });
  engine.RegisterScene("Game", BuildGameScene);
}
