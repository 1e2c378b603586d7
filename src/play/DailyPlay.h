#pragma once

#include <cstdint>

#include "core/DailyRiddle.h"

// The daily riddle as the game plays it: today's number by the device's clock (or the one
// automation set), its riddle in the content manager's table, and the stored record.
namespace DailyPlay {

// Today's number by the local date of platform::Clock.
int32_t TodayNumber();
// Seconds until the local date changes.
int32_t SecondsToNextDay();
// The table index of day `number`'s riddle (the bundle's daily list first); -1 for none.
int32_t PuzzleIndexFor(int32_t number);
// The record in the settings store.
DailyRecord StoredRecord();

// The table index of LEVEL `level` (from 1), stage `stage` (the riddle's "Id"); -1 for none.
int32_t FindStage(int32_t level, int32_t stage);

}  // namespace DailyPlay
