/*
 * Keeps a camera's pixelRect matched to the screen's safe area. Awake settles which camera is
 * used, and Update compares areas on each frame.
 */
#include "menus/SetCameraBounds.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Screen.h"

void SetCameraBounds::Awake() {
  if (viewCamera == nullptr) viewCamera = gameObject()->GetComponent<platform::Camera>();
  if (viewCamera == nullptr) viewCamera = platform::Camera::Main();
  if (viewCamera == nullptr) {
    platform::Log::Debug("SetCameraBounds on '" + gameObject()->Id() +
                         "' found no camera; the safe area is not fitted");
  }
}

void SetCameraBounds::Update() {
  // Awake may have found no camera; lastSafeArea then stays untouched here.
  if (viewCamera == nullptr) return;
  const platform::Rect area = platform::Screen::SafeArea();
  if (area != lastSafeArea) ApplySafeArea(area);
}

void SetCameraBounds::ApplySafeArea(platform::Rect area) {
  if (viewCamera != nullptr) viewCamera->pixelRect = area;
  lastSafeArea = area;
}
