/*
 * Turns a JSON list of chapter and stage pairs into places in the quiz table. One pass over the
 * table builds a lookup; each element is then checked for shape, for a matching riddle and for
 * repetition, in that order. An element that fails adds one fault line and is skipped, so it does
 * not cost the others.
 */
#include "content/DailyList.h"

#include <limits>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

namespace {
// Checked before get<int32_t>, which would narrow without an error. Unsigned values are compared
// as such: 3000000000 is refused here instead of wrapping to a negative number.
bool IsInt32(const nlohmann::json& value) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned())
    return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  const int64_t number = value.get<int64_t>();
  return number >= std::numeric_limits<int32_t>::min() &&
         number <= std::numeric_limits<int32_t>::max();
}
}  // namespace

DailyList ReadDailyList(std::string_view json, const std::vector<PuzzleTebakanClass>& items) {
  DailyList list;
  // With exceptions turned off, malformed text gives a discarded value instead of throwing.
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) {
    list.faults.push_back("daily list: not a JSON array of {\"ChapterId\", \"Id\"} objects");
    return list;
  }
  std::map<std::pair<int32_t, int32_t>, int32_t> first;  // (chapter, stage) → its first place
  for (std::size_t index = 0; index < items.size(); ++index) {
    // emplace leaves an existing key alone, which is what makes the earliest riddle win.
    first.emplace(std::make_pair(items[index]._chapterId, items[index]._id),
                  static_cast<int32_t>(index));
  }
  std::map<int32_t, std::size_t> listed;  // place → the element that named it first
  for (std::size_t element = 0; element < parsed.size(); ++element) {
    const nlohmann::json& entry = parsed[element];
    const std::string where = "daily list, element " + std::to_string(element) + ": ";
    if (!entry.is_object() || !entry.contains("ChapterId") || !entry.contains("Id") ||
        !IsInt32(entry["ChapterId"]) || !IsInt32(entry["Id"])) {
      list.faults.push_back(where + "needs the integers \"ChapterId\" and \"Id\"");
      continue;
    }
    const int32_t chapter = entry["ChapterId"].get<int32_t>();
    const int32_t stage = entry["Id"].get<int32_t>();
    const auto found = first.find({chapter, stage});
    if (found == first.end()) {
      list.faults.push_back(where + "no riddle with ChapterId " + std::to_string(chapter) +
                            " and Id " + std::to_string(stage) + " in the quiz table");
      continue;
    }
    // If elements 0 and 2 both lead to place 7, the second emplace adds nothing and at->second
    // gives 0 for the fault line.
    if (const auto [at, added] = listed.emplace(found->second, element); !added) {
      list.faults.push_back(where + "names the same riddle as element " +
                            std::to_string(at->second));
      continue;
    }
    list.indexes.push_back(found->second);
  }
  return list;
}
