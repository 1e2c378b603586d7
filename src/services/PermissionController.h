#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "services/AndroidPermission.h"

namespace platform {
class GameObject;
}

// The first screen: checks the four runtime permissions the game asks for and moves on to the
// loading screen at once when the device has no runtime permissions or all four are granted.
// Otherwise it shows the disclaimer, whose button requests the missing permissions and moves on
// without waiting for the answers; a second button opens the app's page in the Android
// settings. A missing permission never stops the game. Automation state: `permission`.
class PermissionController : public platform::Component {
 public:
  static constexpr std::string_view kFirstKey = "first";
  static constexpr float kRequestDelaySeconds = 1.0f;
  static constexpr std::size_t kLoadingSceneIndex = 1;

  // Scene references.
  platform::GameObject* _disclaimer{nullptr};
  platform::GameObject* goToSettingsBtn{nullptr};

  ~PermissionController() override;

  // The permissions of the flow, always handled in this order.
  static const std::array<const AndroidPermission*, 4>& FlowPermissions();

  void AskPermission();
  // Press handler of the disclaimer's button.
  void ButtonPressed();
  void First();
  // Press handler of the settings button.
  void GoToAppSettings();
  void InitGame();

  // The text of the last permission request, empty before one.
  const std::string& LastRequest() const { return _requested; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine RequestPermission();
  void CheckPermissions();

  int32_t _first{0};
  std::string _requested;
};
