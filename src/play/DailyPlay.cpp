/*
 * Ties the daily riddle's date arithmetic to the running game: the clock's reading gives a local
 * date, the date a day number, and the number an index into the content manager's table. Nothing
 * is cached, so each call reads the clock, settings or table afresh.
 */
#include "play/DailyPlay.h"

#include "content/GameContentManager.h"
#include "core/DailyStatsStore.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"

namespace DailyPlay {
namespace {
ClockReading Reading() {
  const platform::Clock::Reading now = platform::Clock::Now();
  return ClockReading{now.utcSeconds, now.offsetMinutes};
}
}  // namespace

int32_t TodayNumber() { return DailyNumber(LocalDate(Reading())); }

int32_t SecondsToNextDay() { return SecondsToNextLocalDay(Reading()); }

int32_t PuzzleIndexFor(int32_t number) {
  const auto* content = GameContentManager::Instance;
  if (content == nullptr) return -1;
  return DailyPuzzleIndex(number, static_cast<int32_t>(content->_items.size()),
                          content->_dailyItems);
}

DailyRecord StoredRecord() { return DailyStatsStore::LoadDaily(platform::Settings()); }

int32_t FindStage(int32_t level, int32_t stage) {
  const auto* content = GameContentManager::Instance;
  if (content == nullptr) return -1;
  for (std::size_t index = 0; index < content->_items.size(); ++index) {
    const auto& puzzle = content->_items[index];
    // Levels count from 1 but chapters from 0: level 3 looks for _chapterId 2. The first match
    // wins.
    if (puzzle._chapterId == level - 1 && puzzle._id == stage) return static_cast<int32_t>(index);
  }
  return -1;
}

}  // namespace DailyPlay
