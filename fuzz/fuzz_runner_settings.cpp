// The runner reading kidodata.dat and deciding whether to start: the first
// six bytes give the clock, the once-a-day record and the test marker, the
// rest is the file. Every value read is in its range, the rows keep their
// lines' bytes, and the decision agrees with the conditions it names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "runner/decision.h"
#include "runner/runner_settings.h"
#include "settings/StartupSettings.h"

namespace {

bool InDay(const runner::TimeOfDay& t) { return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  platform::DateTime now;
  now.year = 2026;
  now.month = data[0] % 12 + 1;
  now.day = data[1] % 28 + 1;
  now.hour = data[2] % 24;
  now.minute = data[3] % 60;
  now.weekday = data[4] % 7;
  std::optional<runner::Date> record;
  if (data[5] & 1) record = (data[5] & 2) ? runner::DateOf(now) : runner::Date{2026, 1, 1};
  const bool marker = (data[5] & 4) != 0;

  const auto lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data) + 6, size - 6));
  const auto parsed = runner::ParseRunnerSettings(lines);
  if (const auto* problem = std::get_if<runner::SettingsProblem>(&parsed)) {
    FUZZ_CHECK(!problem->reason.empty());
    FUZZ_CHECK(problem->line >= 0 && problem->line <= runner::kSettingsLines);
    return 0;
  }
  const runner::RunnerSettings& s = std::get<runner::RunnerSettings>(parsed);
  FUZZ_CHECK(lines.size() >= static_cast<size_t>(runner::kSettingsLines));
  if (s.date_given) FUZZ_CHECK(s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= 31);
  if (s.immediate) FUZZ_CHECK(InDay(s.window_from) && InDay(s.window_until));
  if (!s.immediate) FUZZ_CHECK(InDay(s.timer));
  for (int r = 0; r < runner::kRows; ++r) {
    const auto& row = s.rows[static_cast<size_t>(r)];
    FUZZ_CHECK(row.file_name == lines[static_cast<size_t>(15 + r)]);
    FUZZ_CHECK(row.directory == lines[static_cast<size_t>(25 + r)]);
    FUZZ_CHECK(row.delay_minutes >= 0);
  }

  const runner::Decision d = runner::Decide(s, now, record, marker);
  const runner::Decision again = runner::Decide(s, now, record, marker);
  FUZZ_CHECK(d.verdict == again.verdict && d.reason == again.reason);
  FUZZ_CHECK(!d.reason.empty());
  if (marker) {
    FUZZ_CHECK(d.verdict == runner::Verdict::TestRun);
    return 0;
  }
  FUZZ_CHECK(d.verdict != runner::Verdict::TestRun);
  if (d.verdict == runner::Verdict::NotRun) return 0;
  // Run or wait: every condition that is set holds today.
  if (s.date_given) FUZZ_CHECK(s.month == now.month && s.day == now.day);
  if (s.weekdays_given) FUZZ_CHECK(s.weekdays[static_cast<size_t>(now.weekday)]);
  const int cur = now.hour * 60 + now.minute;
  if (s.immediate) {
    FUZZ_CHECK(d.verdict == runner::Verdict::Run);
    FUZZ_CHECK(!(s.once_a_day && record && *record == runner::DateOf(now)));
    FUZZ_CHECK(d.keeps_record == s.once_a_day);
  } else {
    FUZZ_CHECK(d.wait_until_minute == s.timer.Minutes());
    FUZZ_CHECK(d.verdict == (cur == s.timer.Minutes() ? runner::Verdict::Run : runner::Verdict::WaitForTimer));
    FUZZ_CHECK(cur <= s.timer.Minutes());
  }
  return 0;
}
