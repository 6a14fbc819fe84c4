#include "runner/local_time.h"

#include <algorithm>

#include "runner/local_fields.h"

namespace runner {
namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar; a day
// past the month's end runs on into the next month.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int64_t FieldsAsUtc(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, month, day) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

// Local fields of an instant read as if they were UTC: comparable seconds.
int64_t LocalAsUtc(int64_t s) {
  const platform::DateTime t = LocalFields(s);
  return FieldsAsUtc(t.year, t.month, t.day, t.hour, t.minute, t.second);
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

platform::DateTime LocalTime(int64_t ms) { return LocalFields(FloorDiv(ms, 1000)); }

int64_t LocalInstant(const Date& date, const TimeOfDay& t) {
  return InstantOfFields(FieldsAsUtc(date.year, date.month, date.day, t.hour, t.minute, 0)) * 1000;
}

int64_t LocalInstant(const platform::DateTime& t) {
  return InstantOfFields(FieldsAsUtc(t.year, t.month, t.day, t.hour, t.minute, t.second)) * 1000;
}

}  // namespace runner
