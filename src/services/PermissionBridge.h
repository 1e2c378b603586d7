#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// A failure on the Android side of the bridge (a missing class or method, an exception thrown
// there), passed on to the caller.
class PermissionBridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An Android object reached through the bridge (the activity, a URI, an intent). The handle
// is released when this is destroyed.
class AndroidObject {
 public:
  virtual ~AndroidObject() = default;
};

// An open handle on the Android-side permission class; released when destroyed. Each call is
// one static call on that class and throws PermissionBridgeError when it fails there.
class AndroidPermissionClass {
 public:
  virtual ~AndroidPermissionClass() = default;
  // True when the device grants permissions at run time (Android 6 and later).
  virtual bool isRuntimePermissionDevice() = 0;
  // Android's answer for one permission string: 0 when granted.
  virtual int checkSelfPermission(const std::string& permission) = 0;
  virtual bool shouldShowRequestPermissionRationale(const std::string& permission) = 0;
  // Raises the system's request for the comma-joined permission strings and returns at once,
  // without the player's answers.
  virtual void requestPermissions(const std::string& joinedPermissions) = 0;
};

// The engine's bridge to Android, as far as the permission screen needs it: the Android-side
// permission class, and the framework calls that open this app's page in the Android settings.
// Every call throws PermissionBridgeError when it fails on the Android side.
class PermissionBridge {
 public:
  virtual ~PermissionBridge() = default;

  // Opens a handle on the class with this fully qualified name.
  virtual std::unique_ptr<AndroidPermissionClass> OpenClass(const std::string& className) = 0;

  // The activity the game runs in.
  virtual std::unique_ptr<AndroidObject> CurrentActivity() = 0;
  // activity.getPackageName()
  virtual std::string GetPackageName(AndroidObject& activity) = 0;
  // android.net.Uri.fromParts(scheme, ssp, fragment); no fragment stands for null.
  virtual std::unique_ptr<AndroidObject> UriFromParts(
      const std::string& scheme, const std::string& schemeSpecificPart,
      const std::optional<std::string>& fragment) = 0;
  // new android.content.Intent(action, uri)
  virtual std::unique_ptr<AndroidObject> NewIntent(const std::string& action,
                                                   AndroidObject& uri) = 0;
  // intent.addCategory(category)
  virtual void AddCategory(AndroidObject& intent, const std::string& category) = 0;
  // intent.setFlags(flags)
  virtual void SetFlags(AndroidObject& intent, int32_t flags) = 0;
  // activity.startActivity(intent)
  virtual void StartActivity(AndroidObject& activity, AndroidObject& intent) = 0;
};
