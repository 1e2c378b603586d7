/*
 * Forwards permission questions and requests to whichever PermissionBridge is in use, turning
 * AndroidPermission objects into strings on the way. The bridge is shared state: install one with
 * UseBridge before the first question, or a desktop bridge answers.
 */
#include "services/AndroidPermissionManager.h"

#include <exception>

#include "platform/Log.h"
#include "services/DesktopPermissionBridge.h"

namespace {
// A function-local static is built on first use, so the bridge can be set or read even during
// static initialisation.
std::shared_ptr<PermissionBridge>& CurrentBridge() {
  static std::shared_ptr<PermissionBridge> bridge;
  return bridge;
}

// The callers keep the returned handle as a temporary, which is destroyed at the end of their
// statement, even when the call throws.
std::unique_ptr<AndroidPermissionClass> OpenPermissionClass() {
  return AndroidPermissionManager::Bridge().OpenClass(
      AndroidPermissionManager::ANDROID_PERMISSION_CLASS_NAME.Text());
}
}  // namespace

const platform::ConfigSetting AndroidPermissionManager::ANDROID_PERMISSION_CLASS_NAME{
    "permissions.androidClassName", platform::SettingType::Text, "",
    "fully qualified name of the Android-side permission class"};

void AndroidPermissionManager::UseBridge(std::shared_ptr<PermissionBridge> bridge) {
  CurrentBridge() = std::move(bridge);
}

PermissionBridge& AndroidPermissionManager::Bridge() {
  auto& bridge = CurrentBridge();
  // Also applies after UseBridge was given null, so the dereference below always has an object.
  if (!bridge) bridge = std::make_shared<DesktopPermissionBridge>();
  return *bridge;
}

bool AndroidPermissionManager::IsRuntimePermissionDevice() {
  return OpenPermissionClass()->isRuntimePermissionDevice();
}

bool AndroidPermissionManager::CheckSelfPermission(const AndroidPermission& permission) {
  return OpenPermissionClass()->checkSelfPermission(permission.permissionValue()) ==
         kPermissionGranted;
}

bool AndroidPermissionManager::ShouldShowRequestPermissionRationale(
    const AndroidPermission& permission) {
  return OpenPermissionClass()->shouldShowRequestPermissionRationale(permission.permissionValue());
}

std::string AndroidPermissionManager::JoinPermissionValues(
    std::span<const AndroidPermission> permissions) {
  std::string joined;
  for (const auto& permission : permissions) {
    // The separator goes in only once there is text before it: "A" and "B" give "A,B", and an
    // empty span gives "".
    if (!joined.empty()) joined += ',';
    joined += permission.permissionValue();
  }
  return joined;
}

void AndroidPermissionManager::RequestPermissions(std::span<const AndroidPermission> permissions) {
  const std::string joined = JoinPermissionValues(permissions);
  if (!IsRuntimePermissionDevice()) return;
  OpenPermissionClass()->requestPermissions(joined);
}

void AndroidPermissionManager::GoToSettings() {
  try {
    // Each step needs the results of earlier ones, so the order matters. The flag must be set
    // before the intent is started.
    PermissionBridge& bridge = Bridge();
    auto activity = bridge.CurrentActivity();
    const std::string packageName = bridge.GetPackageName(*activity);
    auto uri = bridge.UriFromParts("package", packageName, std::nullopt);
    auto intent = bridge.NewIntent(kSettingsAction, *uri);
    bridge.AddCategory(*intent, kDefaultCategory);
    bridge.SetFlags(*intent, kNewTaskFlag);
    bridge.StartActivity(*activity, *intent);
  } catch (const std::exception& error) {
    // The handles made so far are released on the way out.
    platform::Log::Debug(std::string("permissions: opening the settings page failed: exception: ") +
                         error.what());
  }
}
