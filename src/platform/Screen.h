#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

// The display as the game sees it: a portrait canvas in pixels and its safe area.
namespace Screen {
float Width();
float Height();
void SetSize(float width, float height);
// The part of the display not covered by notches or system bars (pixels).
Rect SafeArea();
void SetSafeArea(Rect area);
// Keeps the display from dimming or locking while the game runs.
void SetKeepAwake(bool keepAwake);
bool KeepAwake();
}  // namespace Screen

// A camera: the rectangle of the display it draws into.
class Camera : public Component {
 public:
  Rect pixelRect{};
  // The scene's main camera (the most recently awoken camera marked main).
  static Camera* Main();
  bool isMain{true};
  ~Camera() override;

 protected:
  void Awake() override;
};

// Application-level requests.
namespace Application {
// Ends the game after the current frame (the settings store is committed first).
void Quit();
}  // namespace Application

}  // namespace platform
