/*
 * Converts between calendar dates, day counts, clock readings and their text forms. Days since
 * 1970-01-01 are the common currency: LocalDate adds the offset to the UTC seconds, floors them to
 * whole days and hands those to CivilFromDays, while the two seconds functions take the remainder
 * of the same division. The parsers check shape first, then digits, then ranges, and return
 * nullopt at the first failure. No state is kept between calls.
 */
#include "core/CalendarDate.h"

#include <array>
#include <cstdio>

namespace {
bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, because it indexes the table directly.
int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr std::array<int32_t, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Accepts plain digits only, so a sign or a space fails. Overflow is not checked; the callers here
// pass at most four characters.
std::optional<int32_t> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Floor division and the matching remainder: the clock may read before 1970.
int64_t FloorDiv(int64_t a, int64_t b) {
  // C++ division truncates toward zero, so one is taken off when the signs differ and a remainder
  // exists: -1 / 86400 gives -1, not 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
}  // namespace

std::optional<CalendarDate> ParseCalendarDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = Digits(text.substr(0, 4));
  const auto month = Digits(text.substr(5, 2));
  const auto day = Digits(text.substr(8, 2));
  // The month range has to be settled here, before DaysInMonth uses it on the next check.
  if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
  return CalendarDate{*year, *month, *day};
}

std::string FormatCalendarDate(const CalendarDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year),
                static_cast<int>(date.month), static_cast<int>(date.day));
  return text;
}

// The civil-calendar day count by eras of 400 years (146097 days each), so it is exact for
// every year without a table.
int64_t DaysFromCivil(const CalendarDate& date) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the year's end.
  const int64_t year = static_cast<int64_t>(date.year) - (date.month <= 2 ? 1 : 0);
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t month = date.month;
  // March becomes month 0 and February month 11; the fraction yields the days before each month.
  // For January 1 it is (153 * 10 + 2) / 5 = 306.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the count from 0000-03-01 to 1970-01-01, so that 1970-01-01 comes out as 0.
  return era * 146097 + dayOfEra - 719468;
}

CalendarDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on an era's final
  // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month formula of DaysFromCivil: day 306 gives (1530 + 2) / 153 = 10, which is
  // January, and the next line gives day 1.
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return CalendarDate{static_cast<int32_t>(year), static_cast<int32_t>(month),
                      static_cast<int32_t>(day)};
}

namespace {
int64_t LocalSeconds(const ClockReading& reading) {
  return reading.utcSeconds + static_cast<int64_t>(reading.offsetMinutes) * 60;
}
}  // namespace

CalendarDate LocalDate(const ClockReading& reading) {
  return CivilFromDays(FloorDiv(LocalSeconds(reading), 86400));
}

int32_t SecondsIntoLocalDay(const ClockReading& reading) {
  const int64_t local = LocalSeconds(reading);
  // Floored, so a local time one second before 1970 gives 86399 and not -1.
  return static_cast<int32_t>(local - FloorDiv(local, 86400) * 86400);
}

int32_t SecondsToNextLocalDay(const ClockReading& reading) {
  return 86400 - SecondsIntoLocalDay(reading);
}

std::string FormatCountdown(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  // Hours are not reduced modulo 24, so a full day of 86400 seconds shows as 24:00:00.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::optional<int32_t> ParseUtcOffset(std::string_view text) {
  if (text == "Z") return 0;
  if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const int32_t sign = text[0] == '-' ? -1 : 1;
  std::string_view rest = text.substr(1);
  std::optional<int32_t> hours;
  std::optional<int32_t> minutes;
  if (rest.size() == 5 && rest[2] == ':') {
    hours = Digits(rest.substr(0, 2));
    minutes = Digits(rest.substr(3, 2));
  } else if (rest.size() == 4) {
    hours = Digits(rest.substr(0, 2));
    minutes = Digits(rest.substr(2, 2));
  } else if (rest.size() == 2) {
    hours = Digits(rest);
    minutes = 0;
  }
  // A length that matched no branch leaves both values empty and fails here. The limit is
  // inclusive: +18:00 passes and +18:01 does not.
  if (!hours || !minutes || *minutes >= 60 || *hours * 60 + *minutes > 18 * 60) return std::nullopt;
  // The sign applies to the whole sum, so -05:30 is -(5 * 60 + 30) = -330.
  return sign * (*hours * 60 + *minutes);
}
