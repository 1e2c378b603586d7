#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace platform {
class Label;
}

enum class eLogType : int32_t {
  TYPE_DEFAULT = 0,
  TYPE_ERROR = 1,
  TYPE_WARNING = 2,
};

// The optional frames-per-second counter and a debug-log entry point.
class MiscManager : public platform::Component {
 public:
  int32_t frameCount{0};
  float dt{0.0f};
  float fps{0.0f};
  float updateRate{4.0f};  // measurements per second
  platform::Label* fpsLabel{nullptr};
  bool isFPS{false};

  // Whether the counter is switched on in the configuration ("debug.showFps", `--fps`).
  static bool ShowFpsConfigured();

  // Takes any value and a log kind and writes nothing: the game's debug messages are kept
  // out of every build.
  template <class T>
  static void DebugLog(const T&, eLogType type = eLogType::TYPE_DEFAULT) {
    if (!IsDebugBuild()) return;
    (void)type;
  }

 protected:
  void Update() override;

 private:
  static bool IsDebugBuild();
};

// "FPS: " and the rate with two decimals, as the counter shows it.
std::string FormatFps(float fps);
