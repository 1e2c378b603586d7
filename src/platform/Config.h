#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SettingType { Text, Integer, Number, Boolean };

// One configuration value, declared once where it is used, with its type, default and meaning.
// Identifiers of outside services and addresses have an empty default: their values live in
// the configuration file (data/config.json), never in code.
class ConfigSetting {
 public:
  ConfigSetting(const char* key, SettingType type, const char* defaultValue, const char* meaning);
  // A number kept within [minimum, maximum]: a configured value outside is moved to the nearer
  // end, with one log line. Every time setting has one, so that no mistake means "no limit".
  ConfigSetting(const char* key, const char* defaultValue, const char* meaning, double minimum,
                double maximum);
  ConfigSetting(const ConfigSetting&) = delete;
  ConfigSetting& operator=(const ConfigSetting&) = delete;

  const char* Key() const { return _key; }
  SettingType Type() const { return _type; }
  const char* Default() const { return _default; }
  const char* Meaning() const { return _meaning; }

  std::string Text() const;
  int64_t Integer() const;
  double Number() const;
  bool Boolean() const;

 private:
  const char* _key;
  SettingType _type;
  const char* _default;
  const char* _meaning;
  bool _ranged{false};
  double _minimum{0.0};
  double _maximum{0.0};
};

namespace Config {
// Overlays the values of a JSON object file ({"key": value, …}) on the current ones.
// Returns false with `error` set when the file cannot be read or is not such an object (the
// error names the place and the problem). A value nested deeper than 8 levels refuses the file.
// A value of the wrong type for a declared setting is not taken, with one line naming the key,
// the type it needs and the default used.
bool LoadFile(const std::filesystem::path& file, std::string* error);
// Overlays values from JSON text (same format).
bool LoadText(std::string_view json, std::string* error);
// Logs a warning for each configured key that no setting declares, naming the closest declared
// key; call once every declaration is linked in and every file is loaded. The keys warned of.
std::vector<std::string> ReportUnknownKeys();
// Sets one value (as JSON text form: "\"text\"", "12", "true").
void Set(std::string_view key, std::string_view jsonValue);
// The configured value as text (strings unquoted); nullopt when not configured.
std::optional<std::string> Raw(std::string_view key);
void Clear();
// Every declared setting linked into the program, sorted by key.
std::vector<const ConfigSetting*> Declarations();
}  // namespace Config

}  // namespace platform
