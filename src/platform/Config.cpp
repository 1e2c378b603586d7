/*
 * Keeps configuration values as JSON by key, apart from the ConfigSetting objects that declare
 * them and register themselves on construction. LoadText checks declared keys for their type and
 * merges values over earlier ones, while Set stores without that check. The getters look the value
 * up at each read and use the declared default when it is absent or, for the typed ones, of the
 * wrong type. A later load or Set thus shows at the next read.
 */
#include "platform/Config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace platform {
namespace {
// The transparent comparison lets Lookup search with a string_view without building a string.
std::map<std::string, nlohmann::json, std::less<>>& Values() {
  static std::map<std::string, nlohmann::json, std::less<>> values;
  return values;
}
// Created on first use, so settings that are static objects can register whatever the order of
// initialization. It holds plain pointers and nothing removes them, so a setting must live as long
// as the list is read.
std::vector<const ConfigSetting*>& Registry() {
  static std::vector<const ConfigSetting*> registry;
  return registry;
}
// Deeper values are refused while parsing: copying the parsed value is recursive, and a file of
// nested arrays would overflow the stack (no setting needs more than an array in an object).
constexpr int kMaximumDepth = 8;

// Thrown out of the parse callback; its own type lets LoadText tell excessive depth from the
// parser's own errors.
struct TooDeep {};

const ConfigSetting* Declared(std::string_view key) {
  for (const ConfigSetting* setting : Registry()) {
    if (key == setting->Key()) return setting;
  }
  return nullptr;
}

const char* TypeWords(SettingType type) {
  switch (type) {
    case SettingType::Boolean:
      return "true or false";
    case SettingType::Integer:
      return "a whole number";
    case SettingType::Number:
      return "a number";
    case SettingType::Text:
      break;
  }
  return "a text";
}

// A value written as 3.0 is a floating-point number in JSON terms and is refused for an Integer,
// while a Number accepts both 3 and 3.0.
bool HasType(const nlohmann::json& value, SettingType type) {
  switch (type) {
    case SettingType::Boolean:
      return value.is_boolean();
    case SettingType::Integer:
      return value.is_number_integer();
    case SettingType::Number:
      return value.is_number();
    case SettingType::Text:
      break;
  }
  return true;  // texts take any value; lists are read from their JSON form
}

// Counts the fewest insertions, deletions and replacements that turn one text into the other,
// keeping a single row of the table. After round i, row[j] is the distance between the first i
// characters of a and the first j of b. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1, so
// the result is 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Still the previous round's value; it is saved before being overwritten because the next
      // column needs it as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at ..."; the
// bracket says nothing to a player.
std::string PlainMessage(const char* what) {
  std::string text(what);
  if (!text.empty() && text.front() == '[') {
    const std::size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// The pointer leads into the map: it stays valid while other keys are added, but not after Clear.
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

// Delegates, so the setting is registered once. The range is applied by Number() alone; Text() and
// Integer() return values outside it unchanged.
ConfigSetting::ConfigSetting(const char* key, const char* defaultValue, const char* meaning,
                             double minimum, double maximum)
    : ConfigSetting(key, SettingType::Number, defaultValue, meaning) {
  _ranged = true;
  _minimum = minimum;
  _maximum = maximum;
}

std::string ConfigSetting::Text() const {
  if (const auto* value = Lookup(_key)) {
    // A string is returned without its JSON quotes; anything else comes in its JSON form, such as
    // [1,2] for a list.
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
  }
  return _default;
}

// A configured 2.5 is not an integer and gives the default. A default that does not start with a
// number, or does not fit, gives 0.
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

// With a range of 0.5 to 2, a configured 3 is returned as 2 and 0.1 as 0.5. A default outside the
// range is limited in the same way, but silently.
double ConfigSetting::Number() const {
  double number = 0.0;
  bool configured = false;
  if (const auto* value = Lookup(_key); value && value->is_number()) {
    number = value->get<double>();
    configured = true;
  } else {
    try {
      number = std::stod(_default);
    } catch (...) {
      number = 0.0;
    }
  }
  if (!_ranged || (number >= _minimum && number <= _maximum)) return number;
  const double kept = number < _minimum ? _minimum : _maximum;
  // Said once per setting and value, however often the setting is read.
  static std::set<std::pair<std::string, double>> reported;
  // The order matters: for a default nothing is recorded, and emplace succeeds only the first time
  // a pair is seen. A different value of the same setting is reported anew.
  if (configured && reported.emplace(_key, number).second) {
    char text[160];
    std::snprintf(text, sizeof text, "configuration: \"%s\" is %g, %s its %s of %g; %g is used",
                  _key, number, number < _minimum ? "below" : "above",
                  number < _minimum ? "least" : "most", number < _minimum ? _minimum : _maximum,
                  kept);
    Log::Error(text);
  }
  return kept;
}

bool ConfigSetting::Boolean() const {
  if (const auto* value = Lookup(_key); value && value->is_boolean()) return value->get<bool>();
  return std::string_view(_default) == "true";
}

namespace Config {

// The whole text is parsed before anything is stored, so a syntax error leaves the earlier values
// untouched. An entry of the wrong type is only logged and skipped; the others are still loaded
// and the result is true.
bool LoadText(std::string_view json, std::string* error) {
  nlohmann::json parsed;
  try {
    parsed =
        nlohmann::json::parse(json, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          // Throwing stops the parse at once; returning false would only discard the value and
          // carry on.
          if (depth > kMaximumDepth) throw TooDeep{};
          return true;
        });
  } catch (const TooDeep&) {
    if (error) *error = "values nested more than " + std::to_string(kMaximumDepth) + " levels deep";
    return false;
  } catch (const nlohmann::json::exception& problem) {
    if (error) *error = PlainMessage(problem.what());
    return false;
  }
  if (!parsed.is_object()) {
    if (error) *error = "not a JSON object of settings ({\"key\": value, ...})";
    return false;
  }
  for (auto& [key, value] : parsed.items()) {
    if (key.starts_with("//")) continue;  // comment entries
    // Undeclared keys pass this check and are stored, which is how ReportUnknownKeys can find them
    // later.
    if (const ConfigSetting* setting = Declared(key);
        setting != nullptr && !HasType(value, setting->Type())) {
      std::string shown = value.dump();
      if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
      Log::Error("configuration: \"" + key + "\" must be " + TypeWords(setting->Type()) + ", not " +
                 shown + "; " + (Lookup(key) != nullptr ? "the value set before" : "the default") +
                 " is kept");
      continue;
    }
    Values()[key] = std::move(value);
  }
  return true;
}

// Looks at whatever is stored at the time, so it belongs after the loads and Set calls. The
// unknown keys are reported but stay stored.
std::vector<std::string> ReportUnknownKeys() {
  std::vector<std::string> unknown;
  for (const auto& [key, value] : Values()) {
    if (Declared(key) != nullptr) continue;
    const ConfigSetting* closest = nullptr;
    std::size_t best = 0;
    for (const ConfigSetting* setting : Registry()) {
      const std::size_t distance = EditDistance(key, setting->Key());
      // The null check makes the first setting the starting candidate, as best means nothing
      // before that. On equal distances the setting registered earlier stays.
      if (closest == nullptr || distance < best) {
        closest = setting;
        best = distance;
      }
    }
    Log::Error("configuration: no setting is called \"" + key + "\"" +
               (closest != nullptr ? "; did you mean \"" + std::string(closest->Key()) + "\"?"
                                   : std::string()) +
               " (`dorimba --list-settings` lists them)");
    unknown.push_back(key);
  }
  return unknown;
}

bool LoadFile(const std::filesystem::path& file, std::string* error) {
  std::error_code folderError;
  // A folder gets its own message. An error of this check itself is ignored: a missing file goes
  // on to ReadFile and is reported as unreadable.
  if (std::filesystem::is_directory(file, folderError)) {
    if (error) *error = file.string() + " is a folder, not a configuration file";
    return false;
  }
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

// Text that is not valid JSON is stored as a string, so hello and "hello" give the same value,
// while 12 becomes a number and true a boolean. A value of the wrong type is stored too, and the
// typed getters then use the default.
void Set(std::string_view key, std::string_view jsonValue) {
  nlohmann::json parsed = nlohmann::json::parse(jsonValue, nullptr, false);
  if (parsed.is_discarded()) parsed = std::string(jsonValue);
  Values()[std::string(key)] = parsed;
}

// Does not fall back to a default, so nullopt means the key was not set; undeclared keys can be
// read as well.
std::optional<std::string> Raw(std::string_view key) {
  const auto* value = Lookup(key);
  if (!value) return std::nullopt;
  return value->is_string() ? value->get<std::string>() : value->dump();
}

// Drops the values only; the declarations stay registered, so settings return to their defaults.
void Clear() { Values().clear(); }

std::vector<const ConfigSetting*> Declarations() {
  // Sorts a copy, leaving the registration order that settles ties in ReportUnknownKeys.
  auto list = Registry();
  std::sort(list.begin(), list.end(), [](const ConfigSetting* a, const ConfigSetting* b) {
    return std::string_view(a->Key()) < std::string_view(b->Key());
  });
  return list;
}

}  // namespace Config
}  // namespace platform
