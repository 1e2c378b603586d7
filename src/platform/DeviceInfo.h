#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class DeviceType { Unknown, Handheld, Console, Desktop };
// "Unknown", "Handheld", "Console" or "Desktop".
std::string_view DeviceTypeName(DeviceType type);

// What the game tells its makers about the device in a feedback mail.
struct DeviceDetails {
  std::string model;
  std::string operatingSystem;
  std::string name;
  DeviceType type{DeviceType::Unknown};
  std::string uniqueIdentifier;
};

namespace DeviceInfo {
// The machine's product name and maker as the firmware reports them, else its architecture.
std::string Model();
// The distribution's name with the kernel's name, release and architecture.
std::string OperatingSystem();
// The host name.
std::string Name();
DeviceType Type();
// A random identifier of this install (32 lower-case hex digits) kept in the save folder, not
// a hardware serial: reinstalling or wiping the save folder gives a new one. Without a save
// folder it lasts for this run only.
std::string UniqueIdentifier();
DeviceDetails Current();

// The identifier kept in `folder`'s "device-id" file: read when the file holds a valid one,
// otherwise created from the system's random source and written there.
std::string LoadOrCreateIdentifier(const std::filesystem::path& folder);
// Whether `text` is 32 lower-case hexadecimal digits.
bool IsValidIdentifier(std::string_view text);
}  // namespace DeviceInfo

}  // namespace platform
