#include "menus/MiscManager.h"

#include <cstdio>
#include <string>

#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace {
const platform::ConfigSetting kShowFps{"debug.showFps", platform::SettingType::Boolean, "false",
                                       "show the frames-per-second counter in a corner"};
}  // namespace

bool MiscManager::ShowFpsConfigured() { return kShowFps.Boolean(); }

bool MiscManager::IsDebugBuild() { return platform::IsDevelopmentBuild(); }

std::string FormatFps(float fps) {
  char text[64];
  std::snprintf(text, sizeof text, "FPS: %.2f", static_cast<double>(fps));
  return text;
}

void MiscManager::Update() {
  if (!isFPS) return;
  frameCount = static_cast<int32_t>(static_cast<uint32_t>(frameCount) + 1u);
  dt += platform::Time::deltaTime();
  const float window = 1.0f / updateRate;
  if (dt > window) {
    fps = static_cast<float>(frameCount) / dt;
    // Both counts start the next window afresh. Carrying the overshoot of the time alone would
    // lend the next window the time of a frame it does not count: a steady 60 then read 56.25.
    frameCount = 0;
    dt = 0.0f;
    if (fpsLabel != nullptr) fpsLabel->SetText(FormatFps(fps));
  }
}
