/*
 * Gathers what can be learned about the machine from system files and calls, and keeps a random
 * identifier for the install. The descriptive functions degrade step by step: each source that is
 * missing or unreadable gives an empty string, and "Unknown" is returned when none is left. The
 * identifier goes from the save folder's file through validation to the caller, or is made anew
 * and written back. UniqueIdentifier caches the outcome in statics, so the disk is not read again
 * while the save folder stays the same.
 */
#include "platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SaveFolder.h"

namespace platform {
namespace {

// 16 random bytes become 32 hex digits. IsValidIdentifier derives its length check from this, so
// changing it makes every stored identifier invalid and replaced.
constexpr std::size_t kIdentifierBytes = 16;
constexpr const char* kIdentifierFile = "device-id";

std::string Trimmed(std::string text) {
  // std::isspace is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the unsigned char.
  const auto isBlank = [](unsigned char character) { return std::isspace(character) != 0; };
  while (!text.empty() && isBlank(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && isBlank(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// A missing, unreadable or blank file gives an empty string, which callers take as "not known"
// rather than as an error.
std::string ReadFirstLine(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::string line;
  if (stream) std::getline(stream, line);
  return Trimmed(line);
}

// The distribution's PRETTY_NAME from os-release, without its quotes.
std::string DistributionName() {
  // The first file with the key wins; one that cannot be opened or lacks the key falls through to
  // the next.
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream stream(file);
    std::string line;
    while (std::getline(stream, line)) {
      constexpr std::string_view kKey = "PRETTY_NAME=";
      if (!line.starts_with(kKey)) continue;
      std::string value = Trimmed(line.substr(kKey.size()));
      // Only a matching pair is removed: "Some Linux" in quotes loses both, while a value that is
      // one lone quote character stays as it is.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return {};
}

std::string RandomIdentifier() {
  std::array<unsigned char, kIdentifierBytes> bytes{};
  std::ifstream source("/dev/urandom", std::ios::binary);
  // The system source keeps the game's seeded sequence untouched; the seeded source is only
  // the fallback of a system without one.
  if (!source.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
    Log::Debug("device identifier: /dev/urandom not readable, using the game's random source");
    for (auto& byte : bytes) byte = static_cast<unsigned char>(Random::Range(0, 256));
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string identifier;
  identifier.reserve(kIdentifierBytes * 2);
  // High half first, with leading zeros kept: byte 0x0a gives "0a", so the length is the same for
  // every value.
  for (unsigned char byte : bytes) {
    identifier.push_back(kDigits[byte >> 4]);
    identifier.push_back(kDigits[byte & 0x0f]);
  }
  return identifier;
}

bool WriteIdentifier(const std::filesystem::path& folder, const std::string& identifier) {
  const auto file = folder / kIdentifierFile;
  const auto temporary = folder / (std::string(kIdentifierFile) + ".tmp");
  {
    std::ofstream stream(temporary, std::ios::trunc);
    stream << identifier << '\n';
    // Flushing brings buffered write errors, such as a full disk, into the stream state before it
    // is tested.
    stream.flush();
    if (!stream) {
      Log::Error("device identifier: cannot write " + temporary.string());
      return false;
    }
  }
  // Renamed into place, so a crash mid-write never leaves a half identifier behind.
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    Log::Error("device identifier: cannot store " + file.string() + ": " + error.message());
    // This reuses the error variable, so the rename's message has to be logged before it.
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace

std::string_view DeviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Handheld:
      return "Handheld";
    case DeviceType::Console:
      return "Console";
    case DeviceType::Desktop:
      return "Desktop";
    case DeviceType::Unknown:
      break;
  }
  return "Unknown";
}

namespace DeviceInfo {

std::string Model() {
  const std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
  const std::string vendor = ReadFirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
  if (!product.empty() && !vendor.empty()) return product + " (" + vendor + ")";
  if (!product.empty()) return product;
  if (!vendor.empty()) return vendor;
  utsname system{};
  if (::uname(&system) == 0) return system.machine;
  return "Unknown";
}

std::string OperatingSystem() {
  std::string kernel;
  utsname system{};
  if (::uname(&system) == 0) {
    kernel = std::string(system.sysname) + " " + system.release + " " + system.machine;
  }
  const std::string distribution = DistributionName();
  if (distribution.empty()) return kernel.empty() ? "Unknown" : kernel;
  if (kernel.empty()) return distribution;
  return distribution + ", " + kernel;
}

std::string Name() {
  std::array<char, 256> host{};
  // The array starts zeroed and its last byte is withheld from the call, so a name cut off at the
  // limit still ends in a zero.
  if (::gethostname(host.data(), host.size() - 1) != 0 || host[0] == '\0') return "Unknown";
  return host.data();
}

DeviceType Type() { return DeviceType::Desktop; }

bool IsValidIdentifier(std::string_view text) {
  return text.size() == kIdentifierBytes * 2 &&
         std::all_of(text.begin(), text.end(), [](char character) {
           return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f');
         });
}

std::string LoadOrCreateIdentifier(const std::filesystem::path& folder) {
  const auto file = folder / kIdentifierFile;
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    const std::string stored = ReadFirstLine(file);
    if (IsValidIdentifier(stored)) return stored;
    Log::Error("device identifier: " + file.string() + " does not hold one; making a new one");
  }
  std::string identifier = RandomIdentifier();
  // A failed write is only logged: the identifier still serves the caller, but the next load finds
  // no valid file and makes another.
  WriteIdentifier(folder, identifier);
  return identifier;
}

std::string UniqueIdentifier() {
  // Read once per save folder: the identifier never changes while the game runs.
  static std::filesystem::path cachedFolder;
  static std::string cached;
  const std::filesystem::path& folder = SaveFolder();
  // The emptiness test matters on the first call: cachedFolder starts empty and would equal an
  // empty save folder before any identifier exists.
  if (!cached.empty() && cachedFolder == folder) return cached;
  if (folder.empty()) {
    Log::Debug("device identifier: no save folder, the identifier lasts for this run only");
    cached = RandomIdentifier();
  } else {
    cached = LoadOrCreateIdentifier(folder);
  }
  cachedFolder = folder;
  return cached;
}

DeviceDetails Current() {
  return DeviceDetails{Model(), OperatingSystem(), Name(), Type(), UniqueIdentifier()};
}

}  // namespace DeviceInfo
}  // namespace platform
