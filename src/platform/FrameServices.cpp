#include "platform/FrameServices.h"

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/SettingsStore.h"

namespace platform {

void InstallFrameServices(Engine& engine) {
  // The store is looked up every frame: a test or the app may install another one later.
  engine.AddFrameHook([] { Settings().BeginFrame(); });
  engine.AddFrameHook([] { http::Client::Instance().Poll(); });
  engine.AddEndOfFrameHook([] { Settings().EndFrame(); });
}

}  // namespace platform
