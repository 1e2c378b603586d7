#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class Camera;
}

// Keeps a camera's drawing area on the screen's safe area and follows it when it changes
// (rotation, system bars). The camera is touched only when the area changes.
class SetCameraBounds : public platform::Component {
 public:
  platform::Camera* viewCamera{nullptr};
  platform::Rect lastSafeArea{};  // pixels; all zero until the first frame applies the area

  // Sets the camera's drawing area to `area` and remembers it.
  void ApplySafeArea(platform::Rect area);

 protected:
  void Awake() override;
  void Update() override;
};
