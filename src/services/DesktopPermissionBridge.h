#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/PermissionBridge.h"

// A desktop as the permission screen sees it: a device without runtime permissions, where
// everything the game uses is granted, and without an Android settings page to open.
class DesktopPermissionBridge : public PermissionBridge {
 public:
  std::unique_ptr<AndroidPermissionClass> OpenClass(const std::string& className) override;

  // There is no activity on a desktop: the first step of opening the settings page fails
  // with a clear message, which the caller logs.
  std::unique_ptr<AndroidObject> CurrentActivity() override;
  std::string GetPackageName(AndroidObject& activity) override;
  std::unique_ptr<AndroidObject> UriFromParts(const std::string& scheme,
                                              const std::string& schemeSpecificPart,
                                              const std::optional<std::string>& fragment) override;
  std::unique_ptr<AndroidObject> NewIntent(const std::string& action, AndroidObject& uri) override;
  void AddCategory(AndroidObject& intent, const std::string& category) override;
  void SetFlags(AndroidObject& intent, int32_t flags) override;
  void StartActivity(AndroidObject& activity, AndroidObject& intent) override;
};
