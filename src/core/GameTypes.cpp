/*
 * Turns screen and mode values into their names, with a fallback for values outside the enums.
 */
#include "core/GameTypes.h"

#include <array>

std::string_view ToString(GAME_SCENE scene) {
  // Indexed by the enum's number, so the order must follow GAME_SCENE, and a new screen needs its
  // name and a larger size here.
  static constexpr std::array<std::string_view, 10> kNames{
      "SCENE_INGAME", "SCENE_TITLE", "SCENE_STAGE_MENU", "SCENE_SETTING", "SCENE_WINNING",
      "SCENE_HINT",   "SCENE_SHOP",  "SCENE_RATE_US",    "SCENE_SHARE",   "SCENE_EXIT"};
  const auto index = static_cast<int32_t>(scene);
  if (index < 0 || index >= static_cast<int32_t>(kNames.size())) return "SCENE_UNKNOWN";
  return kNames[static_cast<std::size_t>(index)];
}

std::string_view ToString(GAME_MODE mode) {
  switch (mode) {
    case GAME_MODE::CASUAL:
      return "CASUAL";
    case GAME_MODE::RANDOM:
      return "RANDOM";
    case GAME_MODE::DAILY:
      return "DAILY";
    case GAME_MODE::LINKED:
      return "LINKED";
  }
  // Reached only by a number cast to GAME_MODE that matches no enumerator.
  return "UNKNOWN";
}
