#pragma once
// Instants and the local calendar. The runner aims every wait at an
// instant of the wall clock (milliseconds since 1970-01-01 00:00 UTC) and
// turns it into local time only to compare it with the settings, so that a
// daylight-saving change, a set clock or a resume from suspend are met.
//
//   int64_t at = LocalInstant({2026, 10, 25}, {3, 30});  // 03:30 CET
//   platform::DateTime t = LocalTime(at);
#include <cstdint>

#include "platform/platform.h"
#include "runner/decision.h"

namespace runner {

// The local date, time and weekday of an instant.
platform::DateTime LocalTime(int64_t ms);

// The instant at which the local clock shows `t` on `date`. A time in a
// skipped hour (the clock went forward) gives the first instant after the
// gap; a time in a repeated hour gives its first occurrence.
int64_t LocalInstant(const Date& date, const TimeOfDay& t);

// The same local date-time (seconds included) as an instant.
int64_t LocalInstant(const platform::DateTime& t);

}  // namespace runner
