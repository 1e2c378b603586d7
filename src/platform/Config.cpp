#include "platform/Config.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace platform {
namespace {
std::map<std::string, nlohmann::json, std::less<>>& Values() {
  static std::map<std::string, nlohmann::json, std::less<>> values;
  return values;
}
std::vector<const ConfigSetting*>& Registry() {
  static std::vector<const ConfigSetting*> registry;
  return registry;
}
const nlohmann::json* Lookup(std::string_view key) {
  auto& values = Values();
  auto found = values.find(key);
  return found == values.end() ? nullptr : &found->second;
}
}  // namespace

ConfigSetting::ConfigSetting(const char* key, SettingType type, const char* defaultValue,
                             const char* meaning)
    : _key(key), _type(type), _default(defaultValue), _meaning(meaning) {
  Registry().push_back(this);
}

std::string ConfigSetting::Text() const {
  if (const auto* value = Lookup(_key)) {
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
  }
  return _default;
}

int64_t ConfigSetting::Integer() const {
  if (const auto* value = Lookup(_key); value && value->is_number_integer()) {
    return value->get<int64_t>();
  }
  try {
    return std::stoll(_default);
  } catch (...) {
    return 0;
  }
}

double ConfigSetting::Number() const {
  if (const auto* value = Lookup(_key); value && value->is_number()) return value->get<double>();
  try {
    return std::stod(_default);
  } catch (...) {
    return 0.0;
  }
}

bool ConfigSetting::Boolean() const {
  if (const auto* value = Lookup(_key); value && value->is_boolean()) return value->get<bool>();
  return std::string_view(_default) == "true";
}

namespace Config {

bool LoadText(std::string_view json, std::string* error) {
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    if (error) *error = "not a JSON object of settings";
    return false;
  }
  for (auto& [key, value] : parsed.items()) {
    if (key.starts_with("//")) continue;  // comment entries
    Values()[key] = value;
  }
  return true;
}

bool LoadFile(const std::filesystem::path& file, std::string* error) {
  auto text = Resources::ReadFile(file);
  if (!text) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  std::string parseError;
  if (!LoadText(*text, &parseError)) {
    if (error) *error = file.string() + ": " + parseError;
    return false;
  }
  return true;
}

void Set(std::string_view key, std::string_view jsonValue) {
  nlohmann::json parsed = nlohmann::json::parse(jsonValue, nullptr, false);
  if (parsed.is_discarded()) parsed = std::string(jsonValue);
  Values()[std::string(key)] = parsed;
}

std::optional<std::string> Raw(std::string_view key) {
  const auto* value = Lookup(key);
  if (!value) return std::nullopt;
  return value->is_string() ? value->get<std::string>() : value->dump();
}

void Clear() { Values().clear(); }

std::vector<const ConfigSetting*> Declarations() {
  auto list = Registry();
  std::sort(list.begin(), list.end(),
            [](const ConfigSetting* a, const ConfigSetting* b) {
              return std::string_view(a->Key()) < std::string_view(b->Key());
            });
  return list;
}

}  // namespace Config
}  // namespace platform
