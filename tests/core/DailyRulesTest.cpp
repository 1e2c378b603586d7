#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/CalendarDate.h"
#include "core/DailyRiddle.h"
#include "core/DailyStatsStore.h"
#include "core/PlayStats.h"
#include "platform/SettingsStore.h"

namespace {

CalendarDate Date(const char* text) {
  auto date = ParseCalendarDate(text);
  EXPECT_TRUE(date.has_value()) << text;
  return date.value_or(CalendarDate{});
}

int32_t Day(const char* text) { return DailyNumber(Date(text)); }

// ---- dates and clocks -------------------------------------------------------------------

struct DateCase {
  const char* text;
  bool valid;
};

class CalendarDateParse : public ::testing::TestWithParam<DateCase> {};

TEST_P(CalendarDateParse, AcceptsOnlyRealDatesWrittenInFull) {
  const DateCase& c = GetParam();
  const auto parsed = ParseCalendarDate(c.text);
  EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
  if (parsed) {
    EXPECT_EQ(FormatCalendarDate(*parsed), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CalendarDateParse,
    ::testing::Values(DateCase{"2027-01-05", true}, DateCase{"2028-02-29", true},
                      DateCase{"2027-02-29", false}, DateCase{"2100-02-29", false},
                      DateCase{"2000-02-29", true}, DateCase{"2027-13-01", false},
                      DateCase{"2027-04-31", false}, DateCase{"2027-1-05", false},
                      DateCase{"2027-01-05 ", false}, DateCase{"+027-01-05", false},
                      DateCase{"0000-01-01", false}, DateCase{"", false}));

TEST(CalendarDate, DayCountsRoundTripAcrossLeapYearsAndCenturies) {
  EXPECT_EQ(DaysFromCivil({1970, 1, 1}), 0);
  EXPECT_EQ(DaysFromCivil({1969, 12, 31}), -1);
  EXPECT_EQ(DaysFromCivil({2000, 3, 1}) - DaysFromCivil({2000, 2, 28}), 2);  // 2000 is leap
  EXPECT_EQ(DaysFromCivil({2100, 3, 1}) - DaysFromCivil({2100, 2, 28}), 1);  // 2100 is not
  for (int64_t days = -800000; days <= 800000; days += 997) {
    const CalendarDate date = CivilFromDays(days);
    ASSERT_EQ(DaysFromCivil(date), days) << FormatCalendarDate(date);
    ASSERT_EQ(CivilFromDays(days + 1) > date, true);
  }
}

TEST(CalendarDate, LocalDateFollowsTheOffsetAcrossMidnight) {
  // 2027-01-05 20:30 UTC.
  const int64_t instant = DaysFromCivil({2027, 1, 5}) * 86400 + 20 * 3600 + 30 * 60;
  EXPECT_EQ(LocalDate({instant, 0}), (CalendarDate{2027, 1, 5}));
  EXPECT_EQ(LocalDate({instant, 7 * 60}), (CalendarDate{2027, 1, 6}));  // 03:30 in Jakarta
  EXPECT_EQ(LocalDate({instant, -10 * 60}), (CalendarDate{2027, 1, 5}));
  EXPECT_EQ(SecondsToNextLocalDay({instant, 7 * 60}), 86400 - (3 * 3600 + 30 * 60));
  EXPECT_EQ(SecondsToNextLocalDay({instant, 0}), 3 * 3600 + 30 * 60);
  // Before 1970 the day still starts at local midnight.
  EXPECT_EQ(LocalDate({-1, 0}), (CalendarDate{1969, 12, 31}));
  EXPECT_EQ(SecondsIntoLocalDay({-1, 0}), 86399);
  EXPECT_EQ(FormatCountdown(3 * 3600 + 25 * 60 + 7), "03:25:07");
  EXPECT_EQ(FormatCountdown(-5), "00:00:00");
}

TEST(CalendarDate, UtcOffsetsInTheUsualSpellings) {
  EXPECT_EQ(ParseUtcOffset("+07:00"), 420);
  EXPECT_EQ(ParseUtcOffset("-05:30"), -330);
  EXPECT_EQ(ParseUtcOffset("+0930"), 570);
  EXPECT_EQ(ParseUtcOffset("+08"), 480);
  EXPECT_EQ(ParseUtcOffset("Z"), 0);
  for (const char* bad : {"07:00", "+7:00", "+07:60", "+19:00", "+07:0a", "", "+"}) {
    EXPECT_FALSE(ParseUtcOffset(bad).has_value()) << bad;
  }
}

// ---- which riddle a date picks -----------------------------------------------------------

TEST(DailyNumber, CountsDaysFromTheFirstDate) {
  EXPECT_EQ(DailyNumber(kDailyFirstDate), 1);
  EXPECT_EQ(Day("2026-01-02"), 2);
  EXPECT_EQ(Day("2027-01-01"), 366);
  EXPECT_EQ(Day("2025-12-31"), 0);  // before the first daily riddle
  EXPECT_EQ(DailyDate(366), (CalendarDate{2027, 1, 1}));
  EXPECT_EQ(DailyNumber(DailyDate(12345)), 12345);
}

TEST(DailyOrder, IsAPermutationThatMixesFullGroups) {
  for (int32_t size : {1, 15, 16, 17, 100, 360}) {
    auto order = DailyOrder(size);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(size));
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < size; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i) << size;
    // Every riddle stays in its own group of places.
    for (int32_t place = 0; place < size; ++place) {
      EXPECT_EQ(order[static_cast<std::size_t>(place)] / kDailyGroupSize, place / kDailyGroupSize);
    }
  }
  const auto order = DailyOrder(64);
  int32_t moved = 0;
  for (int32_t place = 0; place < 64; ++place)
    moved += order[static_cast<std::size_t>(place)] != place ? 1 : 0;
  EXPECT_GT(moved, 40);  // not the table order
  EXPECT_NE(std::vector<int32_t>(order.begin(), order.begin() + 16),
            std::vector<int32_t>(order.begin() + 16, order.begin() + 32))
      << "every group has its own shuffle";
}

TEST(DailyOrder, ATableGrownAtItsEndKeepsEveryRiddleOfAFullGroupInPlace) {
  const auto before = DailyOrder(100);  // six full groups and four places in table order
  for (int32_t grown : {101, 112, 150, 400}) {
    const auto after = DailyOrder(grown);
    for (int32_t place = 0; place < 96; ++place) {
      ASSERT_EQ(after[static_cast<std::size_t>(place)], before[static_cast<std::size_t>(place)])
          << "place " << place << " after growing to " << grown;
    }
  }
  // The days of the first walk through the full groups pick the same riddles.
  for (int32_t number = 1; number <= 96; ++number) {
    ASSERT_EQ(DailyPuzzleIndex(number, 100), DailyPuzzleIndex(number, 160)) << number;
  }
}

TEST(DailyPuzzleIndex, WalksTheOrderRoundAndUsesTheBundlesListFirst) {
  const auto order = DailyOrder(40);
  EXPECT_EQ(DailyPuzzleIndex(1, 40), order[0]);
  EXPECT_EQ(DailyPuzzleIndex(40, 40), order[39]);
  EXPECT_EQ(DailyPuzzleIndex(41, 40), order[0]);  // round again
  std::set<int32_t> seen;
  for (int32_t number = 1; number <= 40; ++number) seen.insert(DailyPuzzleIndex(number, 40));
  EXPECT_EQ(seen.size(), 40u) << "no riddle twice within one walk";
  EXPECT_EQ(DailyPuzzleIndex(0, 40), -1);
  EXPECT_EQ(DailyPuzzleIndex(-7, 40), -1);
  EXPECT_EQ(DailyPuzzleIndex(5, 0), -1);
  EXPECT_EQ(DailyPuzzleIndex(INT32_MAX, 40),
            order[static_cast<std::size_t>((INT32_MAX - 1LL) % 40)]);

  const std::vector<int32_t> list{7, 3, 39};
  EXPECT_EQ(DailyPuzzleIndex(1, 40, list), 7);
  EXPECT_EQ(DailyPuzzleIndex(3, 40, list), 39);
  EXPECT_EQ(DailyPuzzleIndex(4, 40, list), 7);
  // A list entry the table does not hold falls back to the table's order for that day.
  EXPECT_EQ(DailyPuzzleIndex(3, 20, list), DailyPuzzleIndex(3, 20));
}

// ---- streak and payment ------------------------------------------------------------------

TEST(DailyStreak, CountsConsecutiveDatesAndAMissedDateStartsOver) {
  DailyRecord record;
  EXPECT_EQ(CurrentStreak(record, Day("2027-01-05")), 0);
  EXPECT_EQ(RecordDailySolve(record, Day("2027-01-05")), DailySolve::Paid);
  EXPECT_EQ(RecordDailySolve(record, Day("2027-01-06")), DailySolve::Paid);
  EXPECT_EQ(RecordDailySolve(record, Day("2027-01-07")), DailySolve::Paid);
  EXPECT_EQ(CurrentStreak(record, Day("2027-01-07")), 3);
  EXPECT_EQ(CurrentStreak(record, Day("2027-01-08")), 3) << "today's riddle is still open";
  EXPECT_EQ(CurrentStreak(record, Day("2027-01-09")), 0) << "the 8th was missed";
  EXPECT_EQ(RecordDailySolve(record, Day("2027-01-09")), DailySolve::Paid);
  EXPECT_EQ(record.streak, 1);
  EXPECT_EQ(record.best, 3);
  EXPECT_EQ(record.solvedDays, 4);
}

TEST(DailyStreak, PaysOncePerDateWhateverTheClockDoes) {
  DailyRecord record;
  ASSERT_EQ(RecordDailySolve(record, Day("2027-01-05")), DailySolve::Paid);
  EXPECT_EQ(RecordDailySolve(record, Day("2027-01-05")), DailySolve::AlreadyDone);
  EXPECT_TRUE(DailyDone(record, Day("2027-01-05")));
  // The clock set back a day: that date pays nothing and leaves the streak alone.
  EXPECT_TRUE(DailyDone(record, Day("2027-01-04")));
  EXPECT_EQ(RecordDailySolve(record, Day("2027-01-04")), DailySolve::AlreadyDone);
  EXPECT_EQ(CurrentStreak(record, Day("2027-01-04")), 1);
  // Set forward, looked at, and back again: nothing was broken by the clock alone.
  EXPECT_EQ(CurrentStreak(record, Day("2027-03-01")), 0);
  EXPECT_EQ(RecordDailySolve(record, Day("2027-01-06")), DailySolve::Paid);
  EXPECT_EQ(record.streak, 2);
  EXPECT_EQ(record.solvedDays, 2);
  EXPECT_EQ(RecordDailySolve(record, 0), DailySolve::NoRiddle);
  EXPECT_FALSE(DailyDone(DailyRecord{}, Day("2027-01-06")));
}

TEST(DailyStreak, ATimeZoneChangeCountsByTheNewLocalDate) {
  // Solved at 20:30 UTC on the 5th in London, then the player lands in Jakarta (UTC+7).
  const int64_t instant = DaysFromCivil({2027, 1, 5}) * 86400 + 20 * 3600 + 30 * 60;
  DailyRecord record;
  ASSERT_EQ(RecordDailySolve(record, DailyNumber(LocalDate({instant, 0}))), DailySolve::Paid);
  const int32_t jakarta = DailyNumber(LocalDate({instant + 600, 7 * 60}));
  EXPECT_EQ(jakarta, Day("2027-01-06"));
  EXPECT_FALSE(DailyDone(record, jakarta));
  EXPECT_EQ(RecordDailySolve(record, jakarta), DailySolve::Paid);
  EXPECT_EQ(record.streak, 2);
  // Flying on to Honolulu (UTC-10), where it is the 5th again: done, streak kept.
  const int32_t honolulu = DailyNumber(LocalDate({instant + 3600, -10 * 60}));
  EXPECT_EQ(honolulu, Day("2027-01-05"));
  EXPECT_TRUE(DailyDone(record, honolulu));
  EXPECT_EQ(CurrentStreak(record, honolulu), 2);
}

TEST(DailyStreak, CountersNearTheTopOfTheRangeWrapWithoutLosingTheStreak) {
  DailyRecord record{100, INT32_MAX, INT32_MAX, INT32_MAX};
  EXPECT_EQ(RecordDailySolve(record, 101), DailySolve::Paid);
  EXPECT_EQ(record.streak, 1);
  EXPECT_EQ(record.best, INT32_MAX);
  EXPECT_EQ(record.solvedDays, INT32_MIN);
}

// ---- statistics --------------------------------------------------------------------------

TEST(RecentSolves, BarsShowTheLastFourteenDaysOldestFirst) {
  RecentSolves recent;
  const int32_t today = Day("2027-01-20");
  AddRecentSolve(recent, today);
  AddRecentSolve(recent, today);
  AddRecentSolve(recent, today - 13);
  // Two weeks back shares today's slot, which holds a newer day: left out.
  EXPECT_FALSE(AddRecentSolve(recent, today - 14));
  auto bars = RecentBars(recent, today);
  EXPECT_EQ(bars[13], 2);
  EXPECT_EQ(bars[0], 1);
  EXPECT_EQ(std::count(bars.begin(), bars.end(), 0), 12);
  // A week later the old days have left the chart.
  bars = RecentBars(recent, today + 7);
  EXPECT_EQ(bars[6], 2);
  EXPECT_EQ(bars[0], 0);
  // Fourteen days on, today's slot is reused for the new day.
  EXPECT_TRUE(AddRecentSolve(recent, today + 14));
  EXPECT_EQ(RecentBars(recent, today + 14)[13], 1);
  // The clock set back two weeks: the newer day's bar is kept, that solve is left out.
  EXPECT_FALSE(AddRecentSolve(recent, today));
  EXPECT_EQ(RecentBars(recent, today + 14)[13], 1);
  // Bars of days after a clock set back show nothing.
  EXPECT_EQ(RecentBars(recent, today - 30), (std::array<int32_t, kRecentDays>{}));
}

TEST(PlayStats, CountsSolvesFirstTriesAndEachDateOnce) {
  PlayStats stats;
  const int32_t day = Day("2027-01-05");
  CountSolve(stats, SolveKind::Random, true, day);
  CountSolve(stats, SolveKind::Stage, false, day);
  CountSolve(stats, SolveKind::Daily, true, day);
  CountSolve(stats, SolveKind::Stage, true, day + 1);
  EXPECT_EQ(stats.solvedRandom, 1);
  EXPECT_EQ(stats.solvedStage, 2);
  EXPECT_EQ(stats.solvedDaily, 1);
  EXPECT_EQ(SolvedTotal(stats), 4);
  EXPECT_EQ(FirstTryPercent(stats), 75);
  EXPECT_EQ(stats.daysPlayed, 2);
  // Back to a date already counted, and to one never played (within the chart's reach).
  CountSolve(stats, SolveKind::Random, false, day);
  EXPECT_EQ(stats.daysPlayed, 2);
  CountSolve(stats, SolveKind::Random, false, day - 3);
  EXPECT_EQ(stats.daysPlayed, 3);
  EXPECT_EQ(stats.lastDayPlayed, day + 1);
  EXPECT_EQ(FirstTryPercent(PlayStats{}), 0);
}

TEST(PlayStats, StarsPerChapterCountSolvedStagesOfKnownChapters) {
  const std::vector<StageRecord> stages{{0, true}, {0, true}, {0, false},
                                        {2, true}, {5, true}, {-1, true}};
  EXPECT_EQ(StarsPerChapter(stages, 3), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_TRUE(StarsPerChapter(stages, 0).empty());
}

TEST(DailyStatsStore, RoundTripsThroughTheStoreUnderItsOwnKeysOnly) {
  auto store = platform::SettingsStore::InMemory();
  DailyRecord record{400, 3, 9, 12};
  PlayStats stats;
  CountSolve(stats, SolveKind::Daily, true, 400);
  CountSolve(stats, SolveKind::Stage, false, 398);
  stats.hintsSpent = 15;
  DailyStatsStore::SaveDaily(*store, record);
  DailyStatsStore::SaveStats(*store, stats);
  EXPECT_EQ(DailyStatsStore::LoadDaily(*store), record);
  EXPECT_EQ(DailyStatsStore::LoadStats(*store), stats);
  EXPECT_EQ(store->GetInt("daily.streak", -1), 3);
  EXPECT_EQ(store->GetInt("stats.recentCount" + std::to_string(RecentSlot(398)), -1), 1);
  // Only the listed keys are written, and the ring's empty slots stay absent.
  const auto keys = DailyStatsStore::AllKeys();
  const std::set<std::string> listed(keys.begin(), keys.end());
  EXPECT_EQ(listed.size(), keys.size());
  std::size_t present = 0;
  for (const auto& key : keys) present += store->HasKey(key) ? 1 : 0;
  EXPECT_EQ(present, store->Size());
  EXPECT_EQ(present, 11u + 4u);
  // The game's older keys are never among them.
  for (const char* older : {"save_hint", "save_point", "PuzzlePlayed", "PuzzleFinished"}) {
    EXPECT_EQ(listed.count(older), 0u);
  }
}

}  // namespace
