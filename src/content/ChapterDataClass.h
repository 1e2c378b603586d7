#pragma once

#include <cstdint>
#include <string>

// One chapter of the chapter table.
struct ChapterDataClass {
  explicit ChapterDataClass(int32_t id) : _id(id) {}

  int32_t _id;                // "ID"; names the chapter in its saved unlock key
  int32_t _chapter{0};        // "Chapter"
  int32_t _cost{0};           // "Cost", price in coins
  int32_t _weight{0};         // "weight"
  int32_t _completeBonus{0};  // "completeBonus", coins paid once when the chapter is completed
  int32_t _totalBonus{0};     // "TotalBonus"
  std::string _tema;     // "Tema", optional: the theme shown on the chapter button; empty for none
  int32_t _unlocked{0};  // 1 when the chapter is open
  int32_t _complete{0};  // non-zero once the completion bonus has been paid
};
