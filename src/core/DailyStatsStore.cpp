/*
 * Copies the daily record and the play statistics between their structs and the settings store,
 * one integer per key. Load and save of each struct must name the same keys, and AllKeys must list
 * them too, since it is built separately. The ring of recent days takes two keys per slot, a day
 * and a count, whose names Slot builds from a prefix and the slot number.
 */
#include "core/DailyStatsStore.h"

#include "platform/SettingsStore.h"

namespace DailyStatsStore {
namespace {
std::string Slot(std::string_view prefix, int32_t slot) {
  return std::string(prefix) + std::to_string(slot);
}
}  // namespace

std::array<std::string, 11 + 2 * kRecentDays> AllKeys() {
  // The eleven single keys fill places 0 to 10. A new one has to raise the 11 in the array's size
  // here and in the header, and shift the slot places below.
  std::array<std::string, 11 + 2 * kRecentDays> keys{
      std::string(kDailyLastSolved), std::string(kDailyStreak),  std::string(kDailyBest),
      std::string(kDailySolvedDays), std::string(kSolvedRandom), std::string(kSolvedStage),
      std::string(kSolvedDaily),     std::string(kFirstTry),     std::string(kHintsSpent),
      std::string(kDaysPlayed),      std::string(kLastDayPlayed)};
  for (int32_t slot = 0; slot < kRecentDays; ++slot) {
    // Day and count keys alternate after the fixed ones: slot 0 takes places 11 and 12, slot 1
    // takes 13 and 14.
    keys[static_cast<std::size_t>(11 + 2 * slot)] = Slot(kRecentDayPrefix, slot);
    keys[static_cast<std::size_t>(12 + 2 * slot)] = Slot(kRecentCountPrefix, slot);
  }
  return keys;
}

DailyRecord LoadDaily(const platform::SettingsStore& store) {
  DailyRecord record;
  record.lastSolved = store.GetInt(kDailyLastSolved, 0);
  record.streak = store.GetInt(kDailyStreak, 0);
  record.best = store.GetInt(kDailyBest, 0);
  record.solvedDays = store.GetInt(kDailySolvedDays, 0);
  return record;
}

void SaveDaily(platform::SettingsStore& store, const DailyRecord& record) {
  store.SetInt(kDailyLastSolved, record.lastSolved);
  store.SetInt(kDailyStreak, record.streak);
  store.SetInt(kDailyBest, record.best);
  store.SetInt(kDailySolvedDays, record.solvedDays);
}

PlayStats LoadStats(const platform::SettingsStore& store) {
  PlayStats stats;
  stats.solvedRandom = store.GetInt(kSolvedRandom, 0);
  stats.solvedStage = store.GetInt(kSolvedStage, 0);
  stats.solvedDaily = store.GetInt(kSolvedDaily, 0);
  stats.firstTry = store.GetInt(kFirstTry, 0);
  stats.hintsSpent = store.GetInt(kHintsSpent, 0);
  stats.daysPlayed = store.GetInt(kDaysPlayed, 0);
  stats.lastDayPlayed = store.GetInt(kLastDayPlayed, 0);
  for (int32_t slot = 0; slot < kRecentDays; ++slot) {
    // An absent slot loads as day 0 with count 0. The count is what marks it empty, as day 0 is
    // itself a possible day number.
    stats.recent.day[static_cast<std::size_t>(slot)] =
        store.GetInt(Slot(kRecentDayPrefix, slot), 0);
    stats.recent.count[static_cast<std::size_t>(slot)] =
        store.GetInt(Slot(kRecentCountPrefix, slot), 0);
  }
  return stats;
}

void SaveStats(platform::SettingsStore& store, const PlayStats& stats) {
  store.SetInt(kSolvedRandom, stats.solvedRandom);
  store.SetInt(kSolvedStage, stats.solvedStage);
  store.SetInt(kSolvedDaily, stats.solvedDaily);
  store.SetInt(kFirstTry, stats.firstTry);
  store.SetInt(kHintsSpent, stats.hintsSpent);
  store.SetInt(kDaysPlayed, stats.daysPlayed);
  store.SetInt(kLastDayPlayed, stats.lastDayPlayed);
  for (int32_t slot = 0; slot < kRecentDays; ++slot) {
    const auto index = static_cast<std::size_t>(slot);
    // An empty slot stays absent instead of filling the store with zeros.
    if (stats.recent.count[index] == 0 && !store.HasKey(Slot(kRecentCountPrefix, slot))) continue;
    // A zero count still gets here when its key exists, so clearing a used slot overwrites the old
    // solves instead of letting them reappear at the next load.
    store.SetInt(Slot(kRecentDayPrefix, slot), stats.recent.day[index]);
    store.SetInt(Slot(kRecentCountPrefix, slot), stats.recent.count[index]);
  }
}

}  // namespace DailyStatsStore
