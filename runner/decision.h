#pragma once
// Whether the registered work runs now: a pure function of the settings,
// the local time, the once-a-day record and the test-run marker.
//
//   Decision d = Decide(settings, now, record, marker_present);
//   if (d.verdict == Verdict::WaitForTimer) sleep until d.wait_until_minute;
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "runner/runner_settings.h"

namespace runner {

struct Date {
  int year = 2000, month = 1, day = 1;
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

Date DateOf(const platform::DateTime& t);
// "2026-12-15"; Parse accepts exactly that form.
std::string FormatDate(const Date& d);
std::optional<Date> ParseDate(const std::string& text);

enum class Verdict {
  Run,           // all conditions hold: start now
  WaitForTimer,  // timer start later today
  NotRun,        // a condition does not hold
  TestRun,       // the marker was present: start now, no conditions
};

struct Decision {
  Verdict verdict = Verdict::NotRun;
  // The deciding condition with today's values, as report line 2 (UTF-8).
  std::string reason;
  // Minutes after midnight at which a timer start begins (WaitForTimer).
  int wait_until_minute = 0;
  // The once-a-day record is to be written for this run.
  bool keeps_record = false;
};

Decision Decide(const RunnerSettings& s, const platform::DateTime& now, const std::optional<Date>& record,
                bool test_marker);

// The reason line of a timer start once its wait is over: the conditions
// and the time at which the work started.
// `by_hand`: started before its time with 今すぐ実行 of the waiting window.
std::string TimerStartReason(const RunnerSettings& s, const platform::DateTime& started, bool by_hand = false);

// When the settings would next start from `from` on, within a year: the
// local date and time, or nullopt and why never.
struct NextStart {
  std::optional<platform::DateTime> at;
  std::string why_never;  // UTF-8
};
NextStart FindNextStart(const RunnerSettings& s, const platform::DateTime& from, const std::optional<Date>& record);

// Adds seconds to a date-time on the civil calendar (weekday included).
platform::DateTime AddSeconds(const platform::DateTime& t, int64_t seconds);
// The day after.
Date NextDay(const Date& d);

// "日曜日".."土曜日" for 0..6.
std::string WeekdayName(int weekday);
std::string FormatTime(const TimeOfDay& t);

}  // namespace runner
