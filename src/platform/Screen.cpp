/*
 * Holds the display's size, safe area, keep-awake flag and main camera in one shared state, which
 * the functions and cameras here read and write.
 */
#include "platform/Screen.h"

#include "platform/Canvas.h"
#include "platform/Engine.h"

namespace platform {
namespace {
struct ScreenState {
  float width{canvas::kWidth};
  float height{canvas::kBaseHeight};
  Rect safeArea{0.0f, 0.0f, canvas::kWidth, canvas::kBaseHeight};
  bool keepAwake{false};
  Camera* mainCamera{nullptr};
};
// Built on the first call, so other static initializers can already use it.
ScreenState& State() {
  static ScreenState state;
  return state;
}
}  // namespace

namespace Screen {
float Width() { return State().width; }
float Height() { return State().height; }
// Leaves the safe area and the canvas height as they were; only SetSafeArea changes those.
void SetSize(float width, float height) {
  State().width = width;
  State().height = height;
}
Rect SafeArea() { return State().safeArea; }
void SetSafeArea(Rect area) {
  State().safeArea = area;
  // The canvas takes the safe area's proportions; the layouts follow at once.
  canvas::SetHeight(canvas::HeightFor(area.width, area.height));
}
void SetKeepAwake(bool keepAwake) { State().keepAwake = keepAwake; }
bool KeepAwake() { return State().keepAwake; }
}  // namespace Screen

Camera* Camera::Main() { return State().mainCamera; }

void Camera::Awake() {
  if (isMain) State().mainCamera = this;
}

// The check keeps a newer main camera registered when an older one is destroyed after it.
Camera::~Camera() {
  if (State().mainCamera == this) State().mainCamera = nullptr;
}

namespace Application {
void Quit() {
  // Without a current engine the request is dropped.
  if (auto* engine = Engine::Current()) engine->RequestQuit();
}
}  // namespace Application

}  // namespace platform
