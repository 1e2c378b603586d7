#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/Config.h"
#include "services/AndroidPermission.h"
#include "services/PermissionBridge.h"

// Static bridge to the Android-side permission class. Each question opens a handle on that
// class, makes one static call and releases the handle, also when the call fails; failures
// (PermissionBridgeError) pass to the caller. Only GoToSettings catches and logs them.
class AndroidPermissionManager {
 public:
  // The fully qualified name of the Android-side class (simple name AndroidPermission).
  static const platform::ConfigSetting ANDROID_PERMISSION_CLASS_NAME;

  static constexpr int kPermissionGranted = 0;
  static constexpr const char* kSettingsAction = "android.settings.APPLICATION_DETAILS_SETTINGS";
  static constexpr const char* kDefaultCategory = "android.intent.category.DEFAULT";
  static constexpr int32_t kNewTaskFlag = 0x10000000;

  static bool IsRuntimePermissionDevice();
  static bool CheckSelfPermission(const AndroidPermission& permission);
  static bool ShouldShowRequestPermissionRationale(const AndroidPermission& permission);
  // One system request for all of `permissions`, in their order; asked only of a device with
  // runtime permissions. Returns at once, without the answers.
  static void RequestPermissions(std::span<const AndroidPermission> permissions);
  // Opens this app's page in the Android settings; a failure is only logged.
  static void GoToSettings();

  // The permission strings joined with "," and no spaces: the request's text.
  static std::string JoinPermissionValues(std::span<const AndroidPermission> permissions);

  // The engine's bridge to Android in use; the permission scene sets it from the
  // configuration. Until then, a desktop's.
  static void UseBridge(std::shared_ptr<PermissionBridge> bridge);
  static PermissionBridge& Bridge();
};
