#include "core/DailyRiddle.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "core/GameTypes.h"

namespace {
// splitmix64: a small, well-mixed generator whose output is the same on every platform.
uint64_t Mix(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int32_t PositiveModulo(int64_t value, int32_t modulus) {
  const int64_t rest = value % modulus;
  return static_cast<int32_t>(rest < 0 ? rest + modulus : rest);
}
}  // namespace

int32_t DailyNumber(const CalendarDate& localDate) {
  const int64_t number = DaysFromCivil(localDate) - DaysFromCivil(kDailyFirstDate) + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

CalendarDate DailyDate(int32_t number) {
  return CivilFromDays(DaysFromCivil(kDailyFirstDate) + number - 1);
}

std::vector<int32_t> DailyOrder(int32_t tableSize) {
  if (tableSize <= 0) return {};
  std::vector<int32_t> order(static_cast<std::size_t>(tableSize));
  std::iota(order.begin(), order.end(), 0);
  const int32_t fullGroups = tableSize / kDailyGroupSize;
  for (int32_t group = 0; group < fullGroups; ++group) {
    // Each group's permutation depends on its number alone, never on the table's size.
    uint64_t state = 0xD0D1BA00ull + static_cast<uint64_t>(group);
    const auto first = order.begin() + static_cast<std::ptrdiff_t>(group) * kDailyGroupSize;
    for (int32_t i = kDailyGroupSize - 1; i > 0; --i) {
      const auto j = static_cast<int32_t>(Mix(state) % static_cast<uint64_t>(i + 1));
      std::swap(first[i], first[j]);
    }
  }
  return order;
}

int32_t DailyPuzzleIndex(int32_t number, int32_t tableSize, const std::vector<int32_t>& dailyList) {
  if (number < 1 || tableSize <= 0) return -1;
  const int64_t place = static_cast<int64_t>(number) - 1;
  if (!dailyList.empty()) {
    const int32_t index = dailyList[static_cast<std::size_t>(
        PositiveModulo(place, static_cast<int32_t>(dailyList.size())))];
    if (index >= 0 && index < tableSize) return index;
    // A list that names a riddle the table lacks falls back to the table's own order.
  }
  const int32_t position = PositiveModulo(place, tableSize);
  return DailyOrder(tableSize)[static_cast<std::size_t>(position)];
}

DailySolve RecordDailySolve(DailyRecord& record, int32_t number) {
  if (number < 1) return DailySolve::NoRiddle;
  if (number <= record.lastSolved) return DailySolve::AlreadyDone;
  record.streak =
      record.lastSolved > 0 && number == record.lastSolved + 1 ? WrappingAdd(record.streak, 1) : 1;
  if (record.streak < 1) record.streak = 1;  // a wrapped counter starts again
  record.best = std::max(record.best, record.streak);
  record.lastSolved = number;
  record.solvedDays = WrappingAdd(record.solvedDays, 1);
  return DailySolve::Paid;
}

bool DailyDone(const DailyRecord& record, int32_t today) {
  return record.lastSolved > 0 && today <= record.lastSolved;
}

int32_t CurrentStreak(const DailyRecord& record, int32_t today) {
  if (record.lastSolved <= 0) return 0;
  // Yesterday's or today's streak stands; a clock set back shows it as it is.
  if (static_cast<int64_t>(today) - record.lastSolved <= 1) return record.streak;
  return 0;
}
