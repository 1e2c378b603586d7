#include "platform/Engine.h"
#include "services/ServicesScene.h"

namespace {
// Nothing to ask on this platform yet: move straight on to the loading screen.
class PassThrough : public platform::Component {
 protected:
  void Start() override { platform::Engine::Current()->LoadScene(std::size_t{1}); }
};
}  // namespace

void BuildPermissionScene(platform::Engine& engine) {
  engine.CreateObject("PermissionController")->AddComponent<PassThrough>();
}
