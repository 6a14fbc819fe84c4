#include "runner/decision.h"

#include <cstdio>

namespace runner {

Date DateOf(const platform::DateTime& t) { return {t.year, t.month, t.day}; }

std::string FormatDate(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::optional<Date> ParseDate(const std::string& text) {
  // Digits where digits belong: a scan with %d would also take blanks and
  // signs ("2000-\v2-20").
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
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

}  // namespace

Decision Decide(const RunnerSettings& s, const platform::DateTime& now, const std::optional<Date>& record,
                bool test_marker) {
  Decision d;
  const TimeOfDay current{now.hour, now.minute};
  const std::string today = "本日 " + MonthDay(now.month, now.day) + "（" + WeekdayName(now.weekday) + "）" +
                            FormatTime(current);
  if (test_marker) {
    d.verdict = Verdict::TestRun;
    d.reason = "テスト実行の指定（tstjikko.dat）があったため、起動条件を判定せずに実行します。" + today;
    return d;
  }
  if (s.date_given && (now.month != s.month || now.day != s.day)) {
    d.reason = "起動日 " + MonthDay(s.month, s.day) + " ではありません。" + today;
    return d;
  }
  if (s.weekdays_given && !s.weekdays[static_cast<size_t>(now.weekday % 7)]) {
    std::string days;
    for (int i = 0; i < 7; ++i) {
      if (s.weekdays[static_cast<size_t>(i)]) days += WeekdayName(i).substr(0, 3);  // one kanji
    }
    d.reason = WeekdayName(now.weekday) + "は起動曜日ではありません（起動曜日: " + (days.empty() ? "なし" : days) +
               "）。" + today;
    return d;
  }
  std::string date_part;
  if (s.date_given) date_part += "起動日 " + MonthDay(s.month, s.day) + "、";
  if (s.weekdays_given) date_part += "起動曜日、";
  if (s.immediate) {
    const int from = s.window_from.Minutes(), until = s.window_until.Minutes(), cur = current.Minutes();
    const bool inside = from <= until ? (from <= cur && cur <= until) : (cur >= from || cur <= until);
    const std::string window = FormatTime(s.window_from) + "～" + FormatTime(s.window_until);
    if (!inside) {
      d.reason = "即時起動の時間帯 " + window + " の外です。" + today;
      return d;
    }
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
