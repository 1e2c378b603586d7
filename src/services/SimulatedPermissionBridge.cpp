/*
 * Answers the bridge's calls from plain fields instead of a device. FromConfiguration fills those
 * fields, and OpenClass hands out a SimulatedHandle that reads them at each call and writes
 * queries and requests back to the bridge. For the settings page, text is passed along a chain:
 * the package name goes into the activity, the caller builds a URI from it, the intent copies the
 * URI's text, and StartActivity records the intent. Handles and objects share one counter, so
 * OpenHandles falls back to 0 once all are released. They point into the bridge, which must
 * therefore outlive them.
 */
#include "services/SimulatedPermissionBridge.h"

#include <nlohmann/json.hpp>

#include "platform/Config.h"
#include "platform/Log.h"
#include "services/AndroidPermission.h"

namespace {
using platform::ConfigSetting;
using platform::SettingType;

const ConfigSetting kGranted{
    "permissions.simulated.granted", SettingType::Text, "[]",
    "simulated device: granted permissions, as constant names (\"RECORD_AUDIO\") or strings"};
const ConfigSetting kRationale{
    "permissions.simulated.rationale", SettingType::Text, "[]",
    "simulated device: permissions whose rationale question answers true"};
const ConfigSetting kFailing{"permissions.simulated.failing", SettingType::Boolean, "false",
                             "simulated device: the Android-side permission class is missing"};
const ConfigSetting kRuntimeDevice{"permissions.simulated.runtimeDevice", SettingType::Boolean,
                                   "true",
                                   "simulated device: whether it grants permissions at run time"};
const ConfigSetting kPackageName{"permissions.simulated.packageName", SettingType::Text, "",
                                 "simulated device: the game's package name"};

// A list setting: a JSON array of permission constant names or permission strings.
std::set<std::string> PermissionList(const ConfigSetting& setting) {
  std::set<std::string> permissions;
  // With exceptions turned off, malformed JSON yields a discarded value, which is not an array and
  // so takes the same logged, empty result as a wrong type.
  const nlohmann::json parsed = nlohmann::json::parse(setting.Text(), nullptr, false);
  if (!parsed.is_array()) {
    platform::Log::Error(std::string("permissions: ") + setting.Key() +
                         " is not a list of permission names; read as empty");
    return permissions;
  }
  for (const auto& entry : parsed) {
    // Only the bad entry is dropped: ["RECORD_AUDIO", 5] still yields one permission.
    if (!entry.is_string()) {
      platform::Log::Error(std::string("permissions: ") + setting.Key() +
                           " holds an entry that is not text; ignored");
      continue;
    }
    const auto name = entry.get<std::string>();
    const AndroidPermission* constant = AndroidPermission::FindByName(name);
    // A name that matches no constant goes in unchanged, which lets full permission strings
    // through. Listing a permission by both its constant name and its string leaves one entry in
    // the set.
    permissions.insert(constant != nullptr ? constant->permissionValue() : name);
  }
  return permissions;
}

// One type serves as activity, URI and intent, each using just the fields it needs. Instances are
// made with make_unique and not copied, which keeps each raise of the counter paired with one
// drop.
struct SimulatedObject : AndroidObject {
  ~SimulatedObject() override { --*openHandles; }
  explicit SimulatedObject(int* counter) : openHandles(counter) { ++*openHandles; }
  int* openHandles;
  std::string text;  // the activity's package, the URI's text
  SimulatedPermissionBridge::StartedIntent intent;
};

SimulatedObject& Simulated(AndroidObject& object) {
  // The pointer form of the cast gives null on a mismatch, so a foreign object is reported as
  // PermissionBridgeError, the type the interface promises, and not as std::bad_cast.
  auto* simulated = dynamic_cast<SimulatedObject*>(&object);
  if (simulated == nullptr) throw PermissionBridgeError("not an object of this bridge");
  return *simulated;
}
}  // namespace

// Stays outside the unnamed namespace because the header's friend declaration names a class at
// global scope; moved inside, it would be a different class without access to _openHandles. Since
// it keeps a reference and no copy, a field changed on the bridge affects handles that are already
// open.
class SimulatedHandle : public AndroidPermissionClass {
 public:
  explicit SimulatedHandle(SimulatedPermissionBridge& bridge) : _bridge(bridge) {
    ++_bridge._openHandles;
  }
  ~SimulatedHandle() override { --_bridge._openHandles; }

  bool isRuntimePermissionDevice() override { return _bridge.runtimeDevice; }
  int checkSelfPermission(const std::string& permission) override {
    ++_bridge.permissionQueries;
    // Android's PERMISSION_GRANTED and PERMISSION_DENIED.
    return _bridge.granted.contains(permission) ? 0 : -1;
  }
  bool shouldShowRequestPermissionRationale(const std::string& permission) override {
    ++_bridge.permissionQueries;
    // Independent of `granted`: a permission in both sets reads as granted here and is still asked
    // for again by PermissionController::RequestPermission.
    return _bridge.rationale.contains(permission);
  }
  void requestPermissions(const std::string& joinedPermissions) override {
    platform::Log::Debug("permissions: simulated system request for " + joinedPermissions);
    // Only records the text. The granted set stays as it was, so later checks give the same
    // answers until someone changes the set.
    _bridge.requests.push_back(joinedPermissions);
  }

 private:
  SimulatedPermissionBridge& _bridge;
};

std::shared_ptr<SimulatedPermissionBridge> SimulatedPermissionBridge::FromConfiguration() {
  // failStartActivity has no setting, so it keeps its default of false unless code sets it on the
  // bridge.
  auto bridge = std::make_shared<SimulatedPermissionBridge>();
  bridge->granted = PermissionList(kGranted);
  bridge->rationale = PermissionList(kRationale);
  bridge->failing = kFailing.Boolean();
  bridge->runtimeDevice = kRuntimeDevice.Boolean();
  bridge->packageName = kPackageName.Text();
  return bridge;
}

std::unique_ptr<AndroidPermissionClass> SimulatedPermissionBridge::OpenClass(
    const std::string& className) {
  // Thrown before a handle is made, so a failed open leaves the counter untouched. An empty class
  // name fails even when `failing` is off.
  if (failing || className.empty()) {
    throw PermissionBridgeError("java.lang.ClassNotFoundException: '" + className + "'");
  }
  return std::make_unique<SimulatedHandle>(*this);
}

std::unique_ptr<AndroidObject> SimulatedPermissionBridge::CurrentActivity() {
  // `failing` is not consulted here or in the calls below, so the settings page can still be
  // opened while the permission class is missing.
  auto activity = std::make_unique<SimulatedObject>(&_openHandles);
  activity->text = packageName;
  return activity;
}

std::string SimulatedPermissionBridge::GetPackageName(AndroidObject& activity) {
  return Simulated(activity).text;
}

std::unique_ptr<AndroidObject> SimulatedPermissionBridge::UriFromParts(
    const std::string& scheme, const std::string& schemeSpecificPart,
    const std::optional<std::string>& fragment) {
  auto uri = std::make_unique<SimulatedObject>(&_openHandles);
  // Joined as given, without escaping: "package" and "a.b" make "package:a.b", and a fragment
  // "top" makes "package:a.b#top". A fragment that is present but empty still adds the "#".
  uri->text = scheme + ":" + schemeSpecificPart + (fragment ? "#" + *fragment : "");
  return uri;
}

std::unique_ptr<AndroidObject> SimulatedPermissionBridge::NewIntent(const std::string& action,
                                                                    AndroidObject& uri) {
  auto intent = std::make_unique<SimulatedObject>(&_openHandles);
  intent->intent.action = action;
  // Copies the text, so the URI may be released before the intent is started.
  intent->intent.data = Simulated(uri).text;
  return intent;
}

void SimulatedPermissionBridge::AddCategory(AndroidObject& intent, const std::string& category) {
  // Appends, so repeated categories are kept in call order.
  Simulated(intent).intent.categories.push_back(category);
}

void SimulatedPermissionBridge::SetFlags(AndroidObject& intent, int32_t flags) {
  // Replaces earlier flags instead of combining them: setting 1 and then 2 leaves 2.
  Simulated(intent).intent.flags = flags;
}

void SimulatedPermissionBridge::StartActivity(AndroidObject& activity, AndroidObject& intent) {
  // Called only for its check: an activity from another bridge throws here before anything is
  // recorded.
  Simulated(activity);
  if (failStartActivity) {
    throw PermissionBridgeError("android.content.ActivityNotFoundException: no settings activity");
  }
  // Reached only when the start is not refused, so startedIntents holds successful starts alone.
  // The entry is a copy and stays valid after the caller releases the intent.
  startedIntents.push_back(Simulated(intent).intent);
  platform::Log::Debug("permissions: simulated settings page opened for " +
                       Simulated(intent).intent.data);
}
