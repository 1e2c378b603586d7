/*
 * Answers permission questions as a device where nothing has to be asked, and refuses each step of
 * opening a settings page by throwing PermissionBridgeError. It keeps no state, so handles are
 * independent of each other.
 */
#include "services/DesktopPermissionBridge.h"

#include "platform/Log.h"

namespace {
constexpr const char* kNoAndroid =
    "this desktop has no Android activity and no settings page to open";

class DesktopPermissionClass : public AndroidPermissionClass {
 public:
  // False makes AndroidPermissionManager::RequestPermissions return before it reaches
  // requestPermissions below.
  bool isRuntimePermissionDevice() override { return false; }
  // Must stay equal to AndroidPermissionManager::kPermissionGranted, which is 0, or
  // CheckSelfPermission would report false on a desktop.
  int checkSelfPermission(const std::string&) override { return 0; }
  bool shouldShowRequestPermissionRationale(const std::string&) override { return false; }
  void requestPermissions(const std::string& joinedPermissions) override {
    platform::Log::Debug("permissions: nothing to request on a desktop (" + joinedPermissions +
                         ")");
  }
};
}  // namespace

// The class name is ignored, so the answers do not depend on the configured name.
std::unique_ptr<AndroidPermissionClass> DesktopPermissionBridge::OpenClass(const std::string&) {
  return std::make_unique<DesktopPermissionClass>();
}

std::unique_ptr<AndroidObject> DesktopPermissionBridge::CurrentActivity() {
  throw PermissionBridgeError(kNoAndroid);
}

// GoToSettings never gets this far, as CurrentActivity has already thrown; this and the overrides
// below throw too, so a direct call fails the same way.
std::string DesktopPermissionBridge::GetPackageName(AndroidObject&) {
  throw PermissionBridgeError(kNoAndroid);
}

std::unique_ptr<AndroidObject> DesktopPermissionBridge::UriFromParts(
    const std::string&, const std::string&, const std::optional<std::string>&) {
  throw PermissionBridgeError(kNoAndroid);
}

std::unique_ptr<AndroidObject> DesktopPermissionBridge::NewIntent(const std::string&,
                                                                  AndroidObject&) {
  throw PermissionBridgeError(kNoAndroid);
}

void DesktopPermissionBridge::AddCategory(AndroidObject&, const std::string&) {
  throw PermissionBridgeError(kNoAndroid);
}

void DesktopPermissionBridge::SetFlags(AndroidObject&, int32_t) {
  throw PermissionBridgeError(kNoAndroid);
}

void DesktopPermissionBridge::StartActivity(AndroidObject&, AndroidObject&) {
  throw PermissionBridgeError(kNoAndroid);
}
