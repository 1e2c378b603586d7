/*
 * Counts solves by kind and by day, and derives the figures shown from them. Recent days live in a
 * ring where a day's number modulo kRecentDays picks the slot; the stored day tells whether the
 * slot still belongs to the day asked for. CountSolve updates the totals first and the ring last.
 */
#include "core/PlayStats.h"

#include "core/GameTypes.h"

int32_t RecentSlot(int32_t day) {
  const int32_t rest = day % kRecentDays;
  // The remainder of a negative day is negative in C++: with 14 slots, day -1 goes to slot 13.
  return rest < 0 ? rest + kRecentDays : rest;
}

bool HasRecentSolve(const RecentSolves& recent, int32_t day) {
  const auto slot = static_cast<std::size_t>(RecentSlot(day));
  return recent.day[slot] == day && recent.count[slot] > 0;
}

bool AddRecentSolve(RecentSolves& recent, int32_t day) {
  const auto slot = static_cast<std::size_t>(RecentSlot(day));
  if (recent.day[slot] == day && recent.count[slot] > 0) {
    recent.count[slot] = WrappingAdd(recent.count[slot], 1);
    if (recent.count[slot] < 1) recent.count[slot] = INT32_MAX;  // a bar never wraps to nothing
    return true;
  }
  // An older day never evicts a newer one: with 14 slots, day 6 is refused while day 20 holds slot
  // 6.
  if (recent.count[slot] > 0 && recent.day[slot] > day) return false;
  recent.day[slot] = day;
  recent.count[slot] = 1;
  return true;
}

std::array<int32_t, kRecentDays> RecentBars(const RecentSolves& recent, int32_t today) {
  std::array<int32_t, kRecentDays> bars{};
  for (int32_t i = 0; i < kRecentDays; ++i) {
    // Bars run from the oldest day to today, which is the last one.
    const int32_t day = WrappingAdd(today, i - (kRecentDays - 1));
    const auto slot = static_cast<std::size_t>(RecentSlot(day));
    // A slot left over from an earlier round holds another day and shows as 0.
    bars[static_cast<std::size_t>(i)] = recent.day[slot] == day ? recent.count[slot] : 0;
  }
  return bars;
}

void CountSolve(PlayStats& stats, SolveKind kind, bool firstTry, int32_t day) {
  switch (kind) {
    case SolveKind::Random:
      stats.solvedRandom = WrappingAdd(stats.solvedRandom, 1);
      break;
    case SolveKind::Stage:
      stats.solvedStage = WrappingAdd(stats.solvedStage, 1);
      break;
    case SolveKind::Daily:
      stats.solvedDaily = WrappingAdd(stats.solvedDaily, 1);
      break;
  }
  if (firstTry) stats.firstTry = WrappingAdd(stats.firstTry, 1);
  // A date counts once. After the clock went back, an earlier date is new only when the
  // chart has not seen it (older ones cannot be told apart and are not counted again).
  const bool newDay =
      day > stats.lastDayPlayed || (static_cast<int64_t>(stats.lastDayPlayed) - day < kRecentDays &&
                                    !HasRecentSolve(stats.recent, day));
  if (newDay) stats.daysPlayed = WrappingAdd(stats.daysPlayed, 1);
  if (day > stats.lastDayPlayed) stats.lastDayPlayed = day;
  // Has to follow the newDay test, which would otherwise find this very solve in the ring and not
  // count the day.
  AddRecentSolve(stats.recent, day);
}

int32_t SolvedTotal(const PlayStats& stats) {
  return WrappingAdd(WrappingAdd(stats.solvedRandom, stats.solvedStage), stats.solvedDaily);
}

int32_t FirstTryPercent(const PlayStats& stats) {
  // Reading the wrapped sum as unsigned keeps a total above INT32_MAX positive.
  const int64_t total = static_cast<int64_t>(static_cast<uint32_t>(SolvedTotal(stats)));
  if (total <= 0 || stats.firstTry <= 0) return 0;
  // Multiplied in 64 bits to avoid overflow, and rounded down: 2 of 3 gives 66.
  const int64_t percent = static_cast<int64_t>(stats.firstTry) * 100 / total;
  return static_cast<int32_t>(percent > 100 ? 100 : percent);
}

std::vector<int32_t> StarsPerChapter(const std::vector<StageRecord>& stages, int32_t chapterCount) {
  std::vector<int32_t> stars(static_cast<std::size_t>(chapterCount > 0 ? chapterCount : 0), 0);
  for (const auto& stage : stages) {
    // Chapters are zero-based indexes here; stages outside the range are skipped.
    if (stage.solved && stage.chapter >= 0 && stage.chapter < chapterCount)
      ++stars[static_cast<std::size_t>(stage.chapter)];
  }
  return stars;
}
