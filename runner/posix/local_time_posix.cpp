#include "runner/local_time.h"

#include <algorithm>
#include <ctime>

#include "platform/posix/posix_platform.h"

namespace runner {
namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Local fields of an instant read as if they were UTC: comparable seconds.
int64_t LocalAsUtc(int64_t s) {
  const std::time_t t = static_cast<std::time_t>(s);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return static_cast<int64_t>(::timegm(&tm));
}

int64_t FieldsAsUtc(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<int64_t>(::timegm(&tm));
}

int64_t InstantOfFields(int64_t target) {
  // The offsets in force a day before and a day after cover any one change.
  const int64_t off_before = LocalAsUtc(target - 86400) - (target - 86400);
  const int64_t off_after = LocalAsUtc(target + 86400) - (target + 86400);
  int64_t best = 0;
  bool found = false;
  for (const int64_t off : {off_before, off_after}) {
    const int64_t c = target - off;
    if (LocalAsUtc(c) == target && (!found || c < best)) {
      best = c;
      found = true;
    }
  }
  if (found) return best;
  // In a gap: the first instant whose local time lies past the target.
  int64_t lo = target - std::max(off_before, off_after);  // local time before the target
  int64_t hi = target - std::min(off_before, off_after);  // local time after it
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (LocalAsUtc(mid) > target) hi = mid;
    else lo = mid;
  }
  return hi;
}

}  // namespace

platform::DateTime LocalTime(int64_t ms) {
  const std::time_t t = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return platform::ToDateTime(tm);
}

int64_t LocalInstant(const Date& date, const TimeOfDay& t) {
  return InstantOfFields(FieldsAsUtc(date.year, date.month, date.day, t.hour, t.minute, 0)) * 1000;
}

int64_t LocalInstant(const platform::DateTime& t) {
  return InstantOfFields(FieldsAsUtc(t.year, t.month, t.day, t.hour, t.minute, t.second)) * 1000;
}

}  // namespace runner
