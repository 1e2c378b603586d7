#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/DailyRiddle.h"
#include "core/PlayStats.h"

namespace platform {
class SettingsStore;
}

// Where the daily riddle's record and the statistics live in the settings store. Every key is
// listed here and nowhere else; all values are 32-bit signed integers, absent keys read as 0.
// Saving writes only the values that changed (the store ignores a write of the value it holds).
namespace DailyStatsStore {

// DailyRecord
inline constexpr std::string_view kDailyLastSolved = "daily.lastSolved";  // day number, 0 = none
inline constexpr std::string_view kDailyStreak = "daily.streak";
inline constexpr std::string_view kDailyBest = "daily.best";
inline constexpr std::string_view kDailySolvedDays = "daily.solvedDays";

// PlayStats
inline constexpr std::string_view kSolvedRandom = "stats.solvedRandom";
inline constexpr std::string_view kSolvedStage = "stats.solvedStage";
inline constexpr std::string_view kSolvedDaily = "stats.solvedDaily";
inline constexpr std::string_view kFirstTry = "stats.firstTry";
inline constexpr std::string_view kHintsSpent = "stats.hintsSpent";
inline constexpr std::string_view kDaysPlayed = "stats.daysPlayed";
inline constexpr std::string_view kLastDayPlayed = "stats.lastDayPlayed";
// The solves chart's ring: prefix followed by the slot 0 … 13 in decimal ("stats.recentDay3").
inline constexpr std::string_view kRecentDayPrefix = "stats.recentDay";  // the day the slot counts
inline constexpr std::string_view kRecentCountPrefix = "stats.recentCount";  // its solves

// Every key above, the ring's slots spelt out: for whoever copies the whole record.
std::array<std::string, 11 + 2 * kRecentDays> AllKeys();

DailyRecord LoadDaily(const platform::SettingsStore& store);
void SaveDaily(platform::SettingsStore& store, const DailyRecord& record);
PlayStats LoadStats(const platform::SettingsStore& store);
void SaveStats(platform::SettingsStore& store, const PlayStats& stats);

}  // namespace DailyStatsStore
