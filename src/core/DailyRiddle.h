#pragma once

#include <cstdint>
#include <vector>

#include "core/CalendarDate.h"

// The daily riddle's rules, free of any screen: which riddle a date picks, and how solving it
// counts towards the streak. Dates are always handed in; nothing here reads a clock.

// The first date with a daily riddle; it is number 1, the next date number 2, and so on.
inline constexpr CalendarDate kDailyFirstDate{2026, 1, 1};
// The day's number for a local date: 1 on kDailyFirstDate, 0 or less before it (no daily
// riddle then). Kept within 32 bits for any date.
int32_t DailyNumber(const CalendarDate& localDate);
// The local date of a day's number (its inverse for numbers of 1 and more).
CalendarDate DailyDate(int32_t number);

// Riddles are ordered in groups of this many table places. A full group is shuffled by a fixed
// permutation of its own; the places of the last, partial group stay in table order until it
// fills. So riddles added at the table's end never move a riddle of a full group.
inline constexpr int32_t kDailyGroupSize = 16;
// The daily order of a table of `tableSize` riddles: a permutation of its indexes.
std::vector<int32_t> DailyOrder(int32_t tableSize);
// The index of day `number`'s riddle: the place (number - 1) of the bundle's own daily list
// when it has one (walked round and round), else of DailyOrder. -1 when there is none (no
// riddles, or a number below 1).
int32_t DailyPuzzleIndex(int32_t number, int32_t tableSize,
                         const std::vector<int32_t>& dailyList = {});

// What the player has done with daily riddles. Only dates that come after the last solved one
// can still be solved, so setting the clock back never pays for a date twice.
struct DailyRecord {
  int32_t lastSolved{0};  // the day's number of the latest solved daily riddle, 0 for none
  int32_t streak{0};      // consecutive solved dates ending with lastSolved
  int32_t best{0};        // the longest streak ever
  int32_t solvedDays{0};  // how many dates had their daily riddle solved
  bool operator==(const DailyRecord&) const = default;
};

enum class DailySolve {
  Paid,         // a new date: counted and paid
  AlreadyDone,  // this date (or a later one, the clock having gone back) was already solved
  NoRiddle,     // the number names no daily riddle (before the first date)
};

// Records solving day `number`'s riddle.
DailySolve RecordDailySolve(DailyRecord& record, int32_t number);
// Whether today's riddle can no longer be paid: solved, or a later date already was.
bool DailyDone(const DailyRecord& record, int32_t today);
// The streak as the player sees it today: the stored one while its last date is today or
// yesterday (or later, after the clock went back), else 0 because a date was missed.
int32_t CurrentStreak(const DailyRecord& record, int32_t today);
