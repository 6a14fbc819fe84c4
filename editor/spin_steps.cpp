#include "editor/spin_steps.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "ui/error.h"
#include "ui/text.h"

namespace {

// Days before the first of each month; the thirteenth entry is the year's end.
constexpr std::array<int, 13> kDaysBefore = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr std::array<int, 12> kMonthDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kMinutesPerDay = 1440;
constexpr int kCalendarDays = 366;

[[noreturn]] void Fail(const std::string& text, const char* what_utf8) {
  throw ui::AppError("'" + text + "' " + ui::Sj(what_utf8));
}

std::int16_t Wrap16(int value) { return static_cast<std::int16_t>(value); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One or two decimal digits at `pos`; advances past them.
std::optional<int> ReadSmallNumber(const std::string& text, std::size_t& pos) {
  int value = 0;
  std::size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos]) && digits < 2) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  if (digits == 0 || (pos < text.size() && IsDigit(text[pos]))) return std::nullopt;
  return value;
}

struct TimeOfDay {
  int hour, minute;
};

// "H:M" with one or two digits each, and an optional ":S" that is checked
// and dropped. Nothing else: no blanks, no fractions, no AM/PM.
TimeOfDay ReadTime(const std::string& text) {
  std::size_t pos = 0;
  const auto hour = ReadSmallNumber(text, pos);
  if (!hour || pos >= text.size() || text[pos] != ':') Fail(text, "は時刻ではありません");
  ++pos;
  const auto minute = ReadSmallNumber(text, pos);
  if (!minute) Fail(text, "は時刻ではありません");
  if (pos < text.size()) {
    if (text[pos] != ':') Fail(text, "は時刻ではありません");
    ++pos;
    const auto second = ReadSmallNumber(text, pos);
    if (!second || *second > 59 || pos != text.size()) Fail(text, "は時刻ではありません");
  }
  if (*hour > 23 || *minute > 59) Fail(text, "は時刻ではありません");
  return {*hour, *minute};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

struct MonthDay {
  int month, day;
};

// The exact "02/29" is always the 29th of February; any other text is
// "M/D" (one or two digits each) naming a real day of `year`.
MonthDay ReadDate(const std::string& text, int year) {
  if (text == "02/29") return {2, 29};
  std::size_t pos = 0;
  const auto month = ReadSmallNumber(text, pos);
  if (!month || pos >= text.size() || text[pos] != '/') Fail(text, "は日付ではありません");
  ++pos;
  const auto day = ReadSmallNumber(text, pos);
  if (!day || pos != text.size() || *month < 1 || *month > 12 || *day < 1) Fail(text, "は日付ではありません");
  const int length = (*month == 2 && !IsLeapYear(year)) ? 28 : kMonthDays[*month - 1];
  if (*day > length) Fail(text, "は日付ではありません");
  return {*month, *day};
}

// An optional sign and decimal digits within the 32-bit range of the
// platform's integers; the value enters the step as its low 16 bits.
std::int16_t ReadCount(const std::string& text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) Fail(text, "は整数ではありません");
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    if (!IsDigit(text[pos])) Fail(text, "は整数ではありません");
    value = value * 10 + (text[pos] - '0');
    if (value > limit) Fail(text, "は整数ではありません");
  }
  if (negative) value = -value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu));
}

std::string TwoDigits(int a, char separator, int b) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%c%02d", a, separator, b);
  return buf;
}

// Brings a value into [low, low + period) for steps larger than the single
// correction covers; no caller of the form steps that far.
int FloorMod(int value, int low, int period) {
  int r = (value - low) % period;
  if (r < 0) r += period;
  return r + low;
}

}  // namespace

std::string StepTime(const std::string& text, std::int16_t minutes) {
  const TimeOfDay t0 = ReadTime(text);
  std::int16_t t = Wrap16(t0.hour * 60 + t0.minute + minutes);
  if (t >= kMinutesPerDay) t = Wrap16(t - kMinutesPerDay);
  if (t < 0) t = Wrap16(t + kMinutesPerDay);
  const int minute_of_day = FloorMod(t, 0, kMinutesPerDay);
  return TwoDigits(minute_of_day / 60, ':', minute_of_day % 60);
}

std::string StepDate(const std::string& text, std::int16_t days, int year) {
  const MonthDay d0 = ReadDate(text, year);
  std::int16_t n = Wrap16(kDaysBefore[d0.month - 1] + d0.day + days);
  if (n > kCalendarDays) n = Wrap16(n - kCalendarDays);
  if (n <= 0) n = Wrap16(n + kCalendarDays);
  const int day_of_year = FloorMod(n, 1, kCalendarDays);
  int month = 1;
  while (kDaysBefore[month] < day_of_year) ++month;
  return TwoDigits(month, '/', day_of_year - kDaysBefore[month - 1]);
}

int MonthOfDate(const std::string& text, int year) { return ReadDate(text, year).month; }

int DayOfDate(const std::string& text, int year) { return ReadDate(text, year).day; }

int DaysInMonth(int month) { return (month >= 1 && month <= 12) ? kMonthDays[month - 1] : 0; }

std::string StepMonth(const std::string& text, int year) {
  const auto [month, day] = ReadDate(text, year);
  const int cur = DaysInMonth(month);
  const int next = DaysInMonth(month == 12 ? 1 : month + 1);
  const int days = next < day ? cur + next - day : cur;
  return StepDate(text, Wrap16(days), year);
}

std::string StepCountClamped(const std::string& text, std::int16_t delta, std::int16_t minimum,
                             std::int16_t maximum) {
  std::int16_t v = Wrap16(ReadCount(text) + delta);
  if (v > maximum) v = maximum;
  if (v < minimum) v = minimum;
  return std::to_string(v);
}

std::string StepCountWrapped(const std::string& text, std::int16_t step, std::int16_t minimum,
                             std::int16_t maximum) {
  std::int16_t v = Wrap16(ReadCount(text) + step);
  if (v > maximum) v = Wrap16(v - maximum);
  if (v < minimum) v = minimum;
  return std::to_string(v);
}
