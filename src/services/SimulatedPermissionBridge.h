#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/PermissionBridge.h"

// An Android device played on a desktop, so that the permission screen's flow can be run and
// tested: which permissions are granted and which ask for a rationale are set in the
// configuration (permissions.simulated.*), and a failing setting makes the Android-side class
// missing, so that every call on it throws. It records what the game asked of it.
class SimulatedPermissionBridge : public PermissionBridge {
 public:
  // The device as the configuration describes it.
  static std::shared_ptr<SimulatedPermissionBridge> FromConfiguration();

  // The device.
  bool runtimeDevice{true};
  std::set<std::string> granted;    // permission strings
  std::set<std::string> rationale;  // permissions whose rationale question answers true
  bool failing{false};              // the Android-side class cannot be found
  bool failStartActivity{false};    // the settings page refuses to open
  std::string packageName;

  // An intent as it was handed to startActivity.
  struct StartedIntent {
    std::string action;
    std::string data;
    std::vector<std::string> categories;
    int32_t flags{0};
  };

  // What the game asked.
  std::vector<std::string> requests;  // each requestPermissions text
  int permissionQueries{0};           // checkSelfPermission and rationale questions
  std::vector<StartedIntent> startedIntents;
  int OpenHandles() const { return _openHandles; }

  std::unique_ptr<AndroidPermissionClass> OpenClass(const std::string& className) override;

  std::unique_ptr<AndroidObject> CurrentActivity() override;
  std::string GetPackageName(AndroidObject& activity) override;
  std::unique_ptr<AndroidObject> UriFromParts(const std::string& scheme,
                                              const std::string& schemeSpecificPart,
                                              const std::optional<std::string>& fragment) override;
  std::unique_ptr<AndroidObject> NewIntent(const std::string& action, AndroidObject& uri) override;
  void AddCategory(AndroidObject& intent, const std::string& category) override;
  void SetFlags(AndroidObject& intent, int32_t flags) override;
  void StartActivity(AndroidObject& activity, AndroidObject& intent) override;

 private:
  friend class SimulatedHandle;
  int _openHandles{0};
};
