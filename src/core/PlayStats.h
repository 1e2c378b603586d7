#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The player's statistics as plain values: what the "Statistik" popup shows and the puzzle
// screen counts. Days are daily-riddle numbers (DailyNumber), handed in by the caller.

inline constexpr int32_t kRecentDays = 14;

// Solves per day of the last kRecentDays days, in a ring of one slot per day: the slot of day d
// is d mod kRecentDays and remembers which day it counts for.
struct RecentSolves {
  std::array<int32_t, kRecentDays> day{};
  std::array<int32_t, kRecentDays> count{};
  bool operator==(const RecentSolves&) const = default;
};

// Slot of day `day` (0 … kRecentDays - 1, also for days before the first).
int32_t RecentSlot(int32_t day);
// Counts one solve on `day`. Returns false when the slot already counts a later day (the clock
// went back two weeks or more): that solve is left out of the chart rather than erase a newer day.
bool AddRecentSolve(RecentSolves& recent, int32_t day);
// Solves of the kRecentDays days ending with `today`, oldest first; days never counted and days
// after a clock set back show 0.
std::array<int32_t, kRecentDays> RecentBars(const RecentSolves& recent, int32_t today);
// Whether `day` already has a solve counted.
bool HasRecentSolve(const RecentSolves& recent, int32_t day);

struct PlayStats {
  int32_t solvedRandom{0};  // random play and riddles opened from a link
  int32_t solvedStage{0};   // stage play
  int32_t solvedDaily{0};
  int32_t firstTry{0};       // solved with no wrong entry and no letter bought
  int32_t hintsSpent{0};     // hints paid for letters
  int32_t daysPlayed{0};     // dates with at least one solve
  int32_t lastDayPlayed{0};  // the latest such date's number
  RecentSolves recent;
  bool operator==(const PlayStats&) const = default;
};

enum class SolveKind { Random, Stage, Daily };

// Counts one solve on `day`.
void CountSolve(PlayStats& stats, SolveKind kind, bool firstTry, int32_t day);
int32_t SolvedTotal(const PlayStats& stats);
// The share solved at the first try, in whole percent (0 with no solve).
int32_t FirstTryPercent(const PlayStats& stats);

// Stars per chapter: stage riddles solved in each of `chapterCount` chapters, from the quiz
// table's chapter indexes and solved flags (records outside the chapters are not counted).
struct StageRecord {
  int32_t chapter{0};
  bool solved{false};
};
std::vector<int32_t> StarsPerChapter(const std::vector<StageRecord>& stages, int32_t chapterCount);
