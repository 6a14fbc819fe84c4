/*
 * Decides whether the registered work starts at a given local time and explains why in Japanese
 * reason lines. Decide checks the test marker, then the date, then the weekday, and finally either
 * the immediate-start window with its once-a-day record or the timer minute. The first check that
 * fails supplies the reason. FindNextStart tries candidate minutes of each day through Decide, up
 * to a year ahead. AddSeconds moves a date-time along the civil calendar by counting days since
 * 1970-01-01, and carries the weekday with it.
 */
#include "runner/decision.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace runner {

Date DateOf(const platform::DateTime& t) { return {t.year, t.month, t.day}; }

std::string FormatDate(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Accepts exactly YYYY-MM-DD: ten characters, a dash after the year and after the month, and
// digits everywhere else. The month must be 1..12 and the day 1..31, so "2026-13-01" gives
// nullopt.
std::optional<Date> ParseDate(const std::string& text) {
  // Digits where digits belong: a scan with %d would also take blanks and
  // signs ("2000-\v2-20").
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Reads `count` digits from `from` into `out` and fails on any non-digit; the size check above
  // keeps every index in range.
  auto number = [&text](size_t from, size_t count, int& out) {
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int y = 0, m = 0, d = 0;
  if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  return Date{y, m, d};
}

std::string WeekdayName(int weekday) {
  static const char* const kNames[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
  // Wraps any integer into 0..6 first, so -1 names Saturday and 7 names Sunday.
  return kNames[((weekday % 7) + 7) % 7];
}

std::string FormatTime(const TimeOfDay& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
  return buf;
}

namespace {

std::string MonthDay(int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d", month, day);
  return buf;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts years from March so that February's leap day is the last day of a year. Trace for
  // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 −
  // 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // The inverse of DaysFromCivil: day 0 shifts to 719468, falls in era 4 and comes back as
  // 1970-01-01. The floor step for negative z keeps dates before 1970 in the right era.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Division rounded toward negative infinity. FloorDiv(-1, 86400) is -1 where plain / gives 0, so
// one second before midnight lands on the previous day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string Today(const platform::DateTime& now) {
  return "本日 " + MonthDay(now.month, now.day) + "（" + WeekdayName(now.weekday) + "）" +
         FormatTime({now.hour, now.minute});
}

// "起動日 12/24、起動曜日、" for the date conditions that are set.
std::string DatePart(const RunnerSettings& s) {
  std::string part;
  if (s.date_given) part += "起動日 " + MonthDay(s.month, s.day) + "、";
  if (s.weekdays_given) part += "起動曜日、";
  return part;
}

}  // namespace

platform::DateTime AddSeconds(const platform::DateTime& t, int64_t seconds) {
  // Works on one total second count from 1970-01-01, so any carry across minutes, days, months or
  // years falls out of the day-to-date conversion.
  const int64_t total = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second +
                        seconds;
  const int64_t days = FloorDiv(total, 86400);
  // rest stays in 0..86399 because days was floored. A total of -1 gives days -1 and rest 86399,
  // which is 23:59:59 on 1969-12-31.
  const int64_t rest = total - days * 86400;
  platform::DateTime out;
  CivilFromDays(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  // Day -1 gives (-1 + 7 + 4) % 7 = 3, Wednesday; adding 7 keeps the remainder non-negative.
  out.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return out;
}

// Goes through AddSeconds so that month and year ends roll over, as from 2023-12-31 to 2024-01-01.
Date NextDay(const Date& d) {
  platform::DateTime t;
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  return DateOf(AddSeconds(t, 86400));
}

std::string TimerStartReason(const RunnerSettings& s, const platform::DateTime& started, bool by_hand) {
  std::string part = DatePart(s);
  // The last three bytes are the UTF-8 of the final "、", so "起動曜日、" becomes "起動曜日の条件を満たし、".
  if (!part.empty()) part = part.substr(0, part.size() - 3) + "の条件を満たし、";  // drop "、"
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", started.hour, started.minute, started.second);
  return part + "タイマー起動の時刻 " + FormatTime(s.timer) +
         (by_hand ? " を待たずに、待機画面の［今すぐ実行］で起動しました。起動 " : " を待って起動しました。起動 ") +
         MonthDay(started.month, started.day) + "（" + WeekdayName(started.weekday) + "）" + hms;
}

// Returns at the first candidate minute for which Decide says Run. The once-a-day record is passed
// only for the starting day, so it blocks no later day.
NextStart FindNextStart(const RunnerSettings& s, const platform::DateTime& from, const std::optional<Date>& record) {
  NextStart out;
  // An empty choice of weekdays can never match, so it is reported before any day is searched.
  if (s.weekdays_given && std::none_of(s.weekdays.begin(), s.weekdays.end(), [](bool b) { return b; })) {
    out.why_never = "起動曜日の指定（37 行目）があるのに、起動曜日（3～9 行目）が 1 つも選ばれていません";
    return out;
  }
  platform::DateTime day = from;
  day.second = 0;
  const int now_min = from.hour * 60 + from.minute;
  // Day 0 plus 366 more days covers a full year even across a leap day.
  for (int n = 0; n <= 366; ++n, day = AddSeconds(day, 86400)) {
    // The first minute of a day that can start: midnight (inside a window
    // across midnight), the window's start, the timer, or now itself.
    std::vector<int> minutes = s.immediate ? std::vector<int>{0, s.window_from.Minutes()}
                                           : std::vector<int>{s.timer.Minutes()};
    // On the starting day the current minute is a candidate too, and earlier minutes are skipped.
    // A window already open, or a timer due this minute, therefore starts at `from`.
    if (n == 0) minutes.push_back(now_min);
    std::sort(minutes.begin(), minutes.end());
    for (const int m : minutes) {
      if (n == 0 && m < now_min) continue;
      platform::DateTime at = day;
      at.hour = m / 60;
      at.minute = m % 60;
      const Decision d = Decide(s, at, n == 0 ? record : std::nullopt, false);
      if (d.verdict == Verdict::Run) {
        out.at = at;
        return out;
      }
    }
  }
  // Chosen only after the search failed: a fixed date that never fell on a chosen weekday, or
  // 02/29 with no leap day in reach, gets its own reason.
  if (s.date_given && s.weekdays_given) {
    out.why_never = "起動日 " + MonthDay(s.month, s.day) + " が 1 年以内に起動曜日に当たりません";
  } else if (s.date_given && s.month == 2 && s.day == 29) {
    out.why_never = "02/29 は 1 年以内にありません";
  } else {
    out.why_never = "1 年以内に起動の条件を満たす日時がありません";
  }
  return out;
}

Decision Decide(const RunnerSettings& s, const platform::DateTime& now, const std::optional<Date>& record,
                bool test_marker) {
  Decision d;
  const TimeOfDay current{now.hour, now.minute};
  const std::string today = Today(now);
  // The test marker overrides every condition, so it is checked first.
  if (test_marker) {
    d.verdict = Verdict::TestRun;
    d.reason = "テスト実行の指定（tstjikko.dat）があったため、起動条件を判定せずに実行します。" + today;
    return d;
  }
  // Each failed condition returns NotRun at once, so the reason names the first failure in the
  // order date, weekday, time.
  if (s.date_given && (now.month != s.month || now.day != s.day)) {
    d.reason = "起動日 " + MonthDay(s.month, s.day) + " ではありません。" + today;
    return d;
  }
  if (s.weekdays_given && !s.weekdays[static_cast<size_t>(now.weekday % 7)]) {
    std::string days;
    for (int i = 0; i < 7; ++i) {
      // substr(0, 3) keeps the first kanji, which is three bytes in UTF-8, so Monday and Friday
      // are listed as 月金.
      if (s.weekdays[static_cast<size_t>(i)]) days += WeekdayName(i).substr(0, 3);  // one kanji
    }
    d.reason = WeekdayName(now.weekday) + "は起動曜日ではありません（起動曜日: " + (days.empty() ? "なし" : days) +
               "）。" + today;
    return d;
  }
  std::string date_part = DatePart(s);
  if (s.immediate) {
    const int from = s.window_from.Minutes(), until = s.window_until.Minutes(), cur = current.Minutes();
    // Both ends are inclusive. When from is later than until, the window crosses midnight: with
    // 22:00～02:00, 00:30 (cur 30 ≤ until 120) is inside.
    const bool inside = from <= until ? (from <= cur && cur <= until) : (cur >= from || cur <= until);
    const std::string window = FormatTime(s.window_from) + "～" + FormatTime(s.window_until);
    if (!inside) {
      d.reason = "即時起動の時間帯 " + window + " の外です。" + today;
      return d;
    }
    // Only a record equal to today's date blocks the run. With a missing or older record the run
    // goes ahead, and keeps_record asks for today's record to be written.
    if (s.once_a_day && record && *record == DateOf(now)) {
      d.reason = "1日1回の指定があり、本日は既に起動済みです（記録 " + FormatDate(*record) + "）。" + today;
      return d;
    }
    d.verdict = Verdict::Run;
    d.keeps_record = s.once_a_day;
    d.reason = date_part + "即時起動の時間帯 " + window + (s.once_a_day ? "、1日1回" : "") +
               " の条件を満たしています。" + today;
    return d;
  }
  const int at = s.timer.Minutes(), cur = current.Minutes();
  // Past the timer minute there is no start today. At the timer minute the work runs at once;
  // earlier, it waits. Timer 09:30 at 09:10 gives WaitForTimer with wait_until_minute 570, a value
  // set for Run too.
  if (cur > at) {
    d.reason = "タイマー起動の時刻 " + FormatTime(s.timer) + " を過ぎています。" + today;
    return d;
  }
  d.verdict = cur == at ? Verdict::Run : Verdict::WaitForTimer;
  d.wait_until_minute = at;
  if (!date_part.empty()) date_part = date_part.substr(0, date_part.size() - 3) + "の条件を満たし、";  // drop "、"
  d.reason = date_part + "タイマー起動の時刻 " + FormatTime(s.timer) +
             (cur == at ? " になりました。" : " まで待ってから実行します。") + today;
  return d;
}

}  // namespace runner
