#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A date of the proleptic Gregorian calendar, as the player's clock shows it.
struct CalendarDate {
  int32_t year{1970};
  int32_t month{1};  // 1 … 12
  int32_t day{1};    // 1 … 31
  auto operator<=>(const CalendarDate&) const = default;
};

// "YYYY-MM-DD" with a real day of a real month (years 1 … 9999); anything else is nullopt.
std::optional<CalendarDate> ParseCalendarDate(std::string_view text);
std::string FormatCalendarDate(const CalendarDate& date);

// Days from 1970-01-01 to `date` (negative before it), and back.
int64_t DaysFromCivil(const CalendarDate& date);
CalendarDate CivilFromDays(int64_t days);

// What a clock reads in one place: the instant (seconds since 1970-01-01 UTC) and the place's
// offset from UTC in minutes (east positive).
struct ClockReading {
  int64_t utcSeconds{0};
  int32_t offsetMinutes{0};
};

// The local calendar date of a reading, and how far it is into that date.
CalendarDate LocalDate(const ClockReading& reading);
int32_t SecondsIntoLocalDay(const ClockReading& reading);
// Seconds until the local date changes (1 … 86400).
int32_t SecondsToNextLocalDay(const ClockReading& reading);
// "HH:MM:SS" for a countdown of up to a day (negative counts as 0).
std::string FormatCountdown(int32_t seconds);

// "+07:00", "-05:30", "Z" or "+0700" to minutes east of UTC (within ±18 hours); nullopt else.
std::optional<int32_t> ParseUtcOffset(std::string_view text);
