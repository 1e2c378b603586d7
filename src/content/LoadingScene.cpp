#include "content/LoadingScene.h"

#include "platform/Engine.h"

namespace {
// Until the content update runs here, the built-in quiz text is used as it is.
class PassThrough : public platform::Component {
 protected:
  void Start() override { platform::Engine::Current()->LoadScene(kGameSceneName); }
};
}  // namespace

void BuildLoadingScene(platform::Engine& engine) {
  engine.CreateObject("AssetBundleJSONLoader")->AddComponent<PassThrough>();
}
