#pragma once

#include <cstdint>
#include <string_view>

// Screen values: which panels of the game scene show. Changing it loads no scene.
enum class GAME_SCENE : int32_t {
  SCENE_INGAME = 0,
  SCENE_TITLE = 1,
  SCENE_STAGE_MENU = 2,
  SCENE_SETTING = 3,
  SCENE_WINNING = 4,
  SCENE_HINT = 5,
  SCENE_SHOP = 6,
  SCENE_RATE_US = 7,
  SCENE_SHARE = 8,
  SCENE_EXIT = 9,
};

enum class GAME_MODE : int32_t {
  CASUAL = 0,  // riddles chosen by chapter and stage
  RANDOM = 1,  // riddles drawn from the whole quiz table
  DAILY = 2,   // the day's riddle (Tebakan Harian): pays once per date, moves no position
  LINKED = 3,  // one riddle opened from a shared link: pays as random play, moves no position
};

std::string_view ToString(GAME_SCENE scene);
std::string_view ToString(GAME_MODE mode);

// Plain 32-bit two's-complement addition, wrapping instead of overflowing.
constexpr int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
