// The decision as a function of the settings lines, the time, the
// once-a-day record and the marker; and the reading of the lines.
#include <optional>
#include <utility>
#include <variant>

#include "runner/decision.h"
#include "runner/runner_settings.h"
#include "runner/session.h"
#include "runner_test_support.h"

namespace {

using runner::Date;
using runner::Verdict;
using runner_test::At;
using runner_test::FreshLines;
using runner_test::Line;

// One case for Decide: settings-line changes, the current time, the day of the once-a-day record,
// whether the test-run marker is present, and the verdict with a piece of its reason.
struct DecisionCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;  // changes to a fresh editor's lines
  // "YYYY-MM-DD HH:MM", turned into a moment by At.
  const char* now;
  // Empty means no once-a-day record exists.
  std::optional<Date> record;
  // In the cases here, the marker turns an otherwise refused start into TestRun, even for a wrong
  // date, a passed timer or a record of today.
  bool marker;
  Verdict expected;
  const char* reason_has;  // part of report line 2
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }


// Patches the fresh lines and parses them. EXPECT only reports a parse problem; std::get then
// throws and fails the test.
runner::RunnerSettings Settings(const std::vector<std::pair<int, std::string>>& changes) {
  auto lines = FreshLines();
  for (const auto& [n, v] : changes) Line(lines, n) = v;
  auto parsed = runner::ParseRunnerSettings(lines);
  EXPECT_TRUE(std::holds_alternative<runner::RunnerSettings>(parsed));
  return std::get<runner::RunnerSettings>(parsed);
}

// Both ends are inclusive: 09:00 and 17:00 run, 08:59 and 17:01 do not.
const std::vector<std::pair<int, std::string>> kWindow9to17 = {{11, "09:00"}, {12, "17:00"}};
// A start later than its end makes the window cross midnight, from 22:00 to 02:00 of the next day,
// so 12:00 falls outside it.
const std::vector<std::pair<int, std::string>> kAcrossMidnight = {{11, "22:00"}, {12, "02:00"}};
const std::vector<std::pair<int, std::string>> kTimer0730 = {{10, "false"}, {13, "07:30"}};
const std::vector<std::pair<int, std::string>> kOnceADay = {{38, "true"}};
// 2026-12-15 is a Tuesday (line 5).
const std::vector<std::pair<int, std::string>> kDateAndTuesday = {{1, "true"}, {2, "12/15"}, {37, "true"}, {5, "true"}};
// The date holds on 2026-12-15, but only the Wednesday box is checked, so a Tuesday is refused.
const std::vector<std::pair<int, std::string>> kDateAndWednesday = {{1, "true"}, {2, "12/15"}, {37, "true"}, {6, "true"}};
// The weekday holds but the date is 12/16, so the refusal names both that date and today's.
const std::vector<std::pair<int, std::string>> kOtherDateAndTuesday = {{1, "true"}, {2, "12/16"}, {37, "true"}, {5, "true"}};
// Only the date 02/29 is given, so the start runs only on a real 29 February, and the report names
// the actual day, such as 03/01.
const std::vector<std::pair<int, std::string>> kLeapDay = {{1, "true"}, {2, "02/29"}};

// A reason_has of "" matches any reason, because find("") always returns 0.
const DecisionCase kCases[] = {
    {"fresh editor runs at any time", {}, "2026-12-15 13:45", {}, false, Verdict::Run, "00:00～23:59"},
    {"window start included", kWindow9to17, "2026-12-15 09:00", {}, false, Verdict::Run, "09:00～17:00"},
    {"window end included", kWindow9to17, "2026-12-15 17:00", {}, false, Verdict::Run, "09:00～17:00"},
    {"minute before window", kWindow9to17, "2026-12-15 08:59", {}, false, Verdict::NotRun, "時間帯 09:00～17:00 の外"},
    {"minute after window", kWindow9to17, "2026-12-15 17:01", {}, false, Verdict::NotRun, "17:01"},
    {"across midnight, late evening", kAcrossMidnight, "2026-12-15 23:30", {}, false, Verdict::Run, "22:00～02:00"},
    {"across midnight, start", kAcrossMidnight, "2026-12-15 22:00", {}, false, Verdict::Run, "22:00～02:00"},
    {"across midnight, end", kAcrossMidnight, "2026-12-16 02:00", {}, false, Verdict::Run, "22:00～02:00"},
    {"across midnight, after end", kAcrossMidnight, "2026-12-16 02:01", {}, false, Verdict::NotRun, "の外"},
    {"across midnight, before start", kAcrossMidnight, "2026-12-15 21:59", {}, false, Verdict::NotRun, "の外"},
    {"across midnight, noon", kAcrossMidnight, "2026-12-15 12:00", {}, false, Verdict::NotRun, "の外"},
    {"date and weekday both hold", kDateAndTuesday, "2026-12-15 10:00", {}, false, Verdict::Run, "起動日 12/15"},
    {"date holds, weekday not", kDateAndWednesday, "2026-12-15 10:00", {}, false, Verdict::NotRun,
     "火曜日は起動曜日ではありません（起動曜日: 水）"},
    {"weekday holds, date not", kOtherDateAndTuesday, "2026-12-15 10:00", {}, false, Verdict::NotRun,
     "起動日 12/16 ではありません。本日 12/15（火曜日）"},
    {"weekdays given, none checked", {{37, "true"}}, "2026-12-15 10:00", {}, false, Verdict::NotRun, "起動曜日: なし"},
    {"weekday boxes ignored without line 37", {{6, "true"}}, "2026-12-15 10:00", {}, false, Verdict::Run, ""},
    {"02/29 in a leap year", kLeapDay, "2024-02-29 10:00", {}, false, Verdict::Run, "02/29"},
    {"02/29 on 28 February of a leap year", kLeapDay, "2024-02-28 10:00", {}, false, Verdict::NotRun, "02/29"},
    {"02/29 on 28 February of another year", kLeapDay, "2025-02-28 10:00", {}, false, Verdict::NotRun, "02/29"},
    {"02/29 on 1 March of another year", kLeapDay, "2025-03-01 10:00", {}, false, Verdict::NotRun, "03/01"},
    {"once a day, started today", kOnceADay, "2026-12-15 10:00", Date{2026, 12, 15}, false, Verdict::NotRun,
     "本日は既に起動済みです（記録 2026-12-15）"},
    {"once a day, started yesterday", kOnceADay, "2026-12-15 10:00", Date{2026, 12, 14}, false, Verdict::Run,
     "1日1回"},
    {"once a day, record of a future day", kOnceADay, "2026-12-15 10:00", Date{2026, 12, 16}, false, Verdict::Run,
     "1日1回"},
    {"once a day, no record", kOnceADay, "2026-12-15 10:00", {}, false, Verdict::Run, "1日1回"},
    {"record of today without once a day", {}, "2026-12-15 10:00", Date{2026, 12, 15}, false, Verdict::Run, ""},
    {"once a day does not apply to a timer start", {{10, "false"}, {13, "10:00"}, {38, "true"}}, "2026-12-15 10:00",
     Date{2026, 12, 15}, false, Verdict::Run, "10:00 になりました"},
    {"timer before its minute", kTimer0730, "2026-12-15 07:29", {}, false, Verdict::WaitForTimer, "07:30 まで待って"},
    {"timer at its minute", kTimer0730, "2026-12-15 07:30", {}, false, Verdict::Run, "07:30 になりました"},
    {"timer after its minute", kTimer0730, "2026-12-15 07:31", {}, false, Verdict::NotRun, "07:30 を過ぎています"},
    {"marker skips a date that does not hold", {{1, "true"}, {2, "01/01"}}, "2026-12-15 10:00", {}, true,
     Verdict::TestRun, "テスト実行"},
    {"marker skips a passed timer and a record of today", {{10, "false"}, {13, "07:30"}, {38, "true"}},
     "2026-12-15 07:31", Date{2026, 12, 15}, true, Verdict::TestRun, "テスト実行"},
};

class DecisionTable : public ::testing::TestWithParam<DecisionCase> {};

// Decide gets parsed settings, the moment, the record and the marker; the verdict and a part of
// its reason are compared.
TEST_P(DecisionTable, Decides) {
  const DecisionCase& c = GetParam();
  const runner::Decision d = runner::Decide(Settings(c.lines), At(c.now), c.record, c.marker);
  EXPECT_EQ(d.verdict, c.expected);
  EXPECT_NE(d.reason.find(c.reason_has), std::string::npos) << d.reason;
}

// gtest parameter names allow only letters, digits and underscores, so other characters become
// '_'. The cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, DecisionTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
});

// The record is marked to be kept only for an immediate once-a-day run: not without once a day,
// not on a test run, and not on a timer start even at its minute.
TEST(Decision, KeepsTheRecordOnlyForAnImmediateOnceADayRun) {
  const auto now = At("2026-12-15 10:00");
  EXPECT_TRUE(runner::Decide(Settings(kOnceADay), now, {}, false).keeps_record);
  EXPECT_FALSE(runner::Decide(Settings({}), now, {}, false).keeps_record);
  EXPECT_FALSE(runner::Decide(Settings(kOnceADay), now, {}, true).keeps_record) << "a test run leaves the record alone";
  EXPECT_FALSE(runner::Decide(Settings({{10, "false"}, {13, "10:00"}, {38, "true"}}), now, {}, false).keeps_record);
}

TEST(Decision, TimerWaitNamesItsMinute) {
  const auto d = runner::Decide(Settings(kTimer0730), At("2026-12-15 06:00"), {}, false);
  // The wait is counted in minutes from midnight: 07:30 is 7 * 60 + 30 = 450.
  EXPECT_EQ(d.wait_until_minute, 7 * 60 + 30);
}

// A settings error case: the patched lines, the settings line the problem must name, and a part of
// its reason.
struct ProblemCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;
  int line;
  const char* reason_has;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }


const ProblemCase kProblems[] = {
    {"hour 25 in the window", {{11, "25:00"}}, 11, "「25:00」 は時刻として読めません"},
    {"minute 60 at the window end", {{12, "10:60"}}, 12, "時刻"},
    {"text as a time", {{12, "noon"}}, 12, "「noon」"},
    {"timer start time 24:00", {{10, "false"}, {13, "24:00"}}, 13, "時刻"},
    {"shutdown time unreadable", {{35, "syuryo2"}, {36, "7.30"}}, 36, "時刻"},
    {"date 02/30", {{1, "true"}, {2, "02/30"}}, 2, "日付"},
    {"month 13", {{1, "true"}, {2, "13/01"}}, 2, "日付"},
    {"message time not a number", {{15, "abc"}}, 15, "数として読めません"},
    {"negative beep time", {{14, "-1"}}, 14, "数"},
    {"empty message time", {{15, ""}}, 15, "数"},
    {"delay of an independent row", {{18, "app"}, {32, "true"}, {42, "x"}}, 42, "「x」"},
    // Bytes that are not CP932 would become U+FFFD and start another program.
    {"byte 0xFF in a program name", {{16, "ap\xFFp"}}, 16, "3 バイト目に CP932（Shift_JIS）として読めないバイト 0xFF"},
    {"lead byte at the end of the arguments", {{21, "-x \x81"}}, 21, "0x81"},
    {"lead byte before a blank in a directory", {{27, "\\d\x81 x"}}, 27, "0x81"},
    {"bad byte in line 49 in use", {{47, "true"}, {48, "siteiymd"}, {49, "97\xA0\xFD"}}, 49, "3 バイト目に CP932（Shift_JIS）として読めないバイト 0xA0"},
};

class ProblemTable : public ::testing::TestWithParam<ProblemCase> {};

// Parsing must fail and name the exact line; ASSERT stops the test before std::get could throw on
// a successful parse.
TEST_P(ProblemTable, NamesTheLine) {
  const ProblemCase& c = GetParam();
  auto lines = FreshLines();
  for (const auto& [n, v] : c.lines) Line(lines, n) = v;
  auto parsed = runner::ParseRunnerSettings(lines);
  ASSERT_TRUE(std::holds_alternative<runner::SettingsProblem>(parsed));
  const auto& p = std::get<runner::SettingsProblem>(parsed);
  EXPECT_EQ(p.line, c.line);
  EXPECT_NE(p.reason.find(c.reason_has), std::string::npos) << p.reason;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProblemTable, ::testing::ValuesIn(kProblems), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
});

// Valid two-byte CP932 text and a half-width single-byte pair must both parse without a problem.
TEST(ParseSettings, ValidDoubleByteTextPasses) {
  auto lines = FreshLines();
  Line(lines, 16) = "\x95\x5C\x8E\xA6.exe";  // 表示.exe
  Line(lines, 21) = "\xB1\xB2";              // half-width ｱｲ
  EXPECT_TRUE(std::holds_alternative<runner::RunnerSettings>(runner::ParseRunnerSettings(lines)));
}

// The raw file is rebuilt with CRLF line ends and a NUL placed in the 21st line.
TEST(ParseSettings, NulByteIsReportedAsSuch) {
  auto lines = FreshLines();
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) bytes += (i == 20 ? std::string("-x\0y", 4) : lines[i]) + "\r\n";
  const runner::Loaded loaded = runner::ParseSettingsBytes(bytes);
  // Loaded holds the settings only when there is no problem.
  ASSERT_FALSE(loaded.settings);
  EXPECT_EQ(loaded.problem.line, 21);
  EXPECT_NE(loaded.problem.reason.find("NUL バイト"), std::string::npos) << loaded.problem.reason;
}

// One case for FindNextStart: the settings, the search start, the record, and either the expected
// next start or a piece of the reason there is none.
struct NextCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;
  const char* from;
  std::optional<Date> record;
  const char* next;       // "YYYY-MM-DD HH:MM", or nullptr for never
  const char* never_has;  // part of the reason for never
};
// Names the case in test output instead of dumping its bytes. The kNext table below shows that a
// start found later than now begins at 00:00 of its day, or at the window or timer time. 02/29
// from 2027-03-01 is found in 2028, but from 2026-12-15 it lies more than a year away.
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

// 2026-12-15 is a Tuesday.
const NextCase kNext[] = {
    {"now inside the window", kWindow9to17, "2026-12-15 10:00", {}, "2026-12-15 10:00", ""},
    {"later today at the window start", kWindow9to17, "2026-12-15 07:00", {}, "2026-12-15 09:00", ""},
    {"tomorrow after the window", kWindow9to17, "2026-12-15 18:00", {}, "2026-12-16 09:00", ""},
    {"once a day and done today", {{38, "true"}}, "2026-12-15 10:00", Date{2026, 12, 15}, "2026-12-16 00:00", ""},
    {"across midnight, after the end", kAcrossMidnight, "2026-12-15 03:00", {}, "2026-12-15 22:00", ""},
    {"timer later today", kTimer0730, "2026-12-15 07:00", {}, "2026-12-15 07:30", ""},
    {"timer passed", kTimer0730, "2026-12-15 08:00", {}, "2026-12-16 07:30", ""},
    {"next wednesday", {{37, "true"}, {6, "true"}}, "2026-12-15 10:00", {}, "2026-12-16 00:00", ""},
    {"start date next year", {{1, "true"}, {2, "01/05"}}, "2026-12-15 10:00", {}, "2027-01-05 00:00", ""},
    {"leap day within a year", kLeapDay, "2027-03-01 10:00", {}, "2028-02-29 00:00", ""},
    {"leap day more than a year away", kLeapDay, "2026-12-15 10:00", {}, nullptr, "02/29 は 1 年以内にありません"},
    {"no weekday chosen", {{37, "true"}}, "2026-12-15 10:00", {}, nullptr, "1 つも選ばれていません"},
    {"date never on the weekday within a year", {{1, "true"}, {2, "02/29"}, {37, "true"}, {2 + 1, "true"}},
     "2026-12-15 10:00", {}, nullptr, "起動曜日に当たりません"},
};

class NextStartTable : public ::testing::TestWithParam<NextCase> {};

// When a start is expected, it is formatted the same way as the case text; otherwise why_never
// must contain the expected piece.
TEST_P(NextStartTable, FindsTheNextStartWithinAYear) {
  const NextCase& c = GetParam();
  const runner::NextStart n = runner::FindNextStart(Settings(c.lines), At(c.from), c.record);
  if (c.next) {
    ASSERT_TRUE(n.at.has_value()) << n.why_never;
    // 32 bytes hold "YYYY-MM-DD HH:MM" with room to spare.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", n.at->year, n.at->month, n.at->day, n.at->hour,
                  n.at->minute);
    EXPECT_EQ(std::string(buf), c.next);
  } else {
    EXPECT_FALSE(n.at.has_value());
    EXPECT_NE(n.why_never.find(c.never_has), std::string::npos) << n.why_never;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NextStartTable, ::testing::ValuesIn(kNext), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
});

TEST(ParseSettings, TooFewLines) {
  auto lines = FreshLines();
  // Dropping the last line leaves one line fewer than the fresh editor writes, and the reason
  // quotes that count, 48.
  lines.pop_back();
  auto parsed = runner::ParseRunnerSettings(lines);
  ASSERT_TRUE(std::holds_alternative<runner::SettingsProblem>(parsed));
  EXPECT_NE(std::get<runner::SettingsProblem>(parsed).reason.find("48 行しかありません"), std::string::npos);
}

TEST(ParseSettings, UnusedValuesAreNotChecked) {
  // The editor writes every value; a window at a timer start or a date that
  // is not given changes nothing and must not stop the run.
  auto lines = FreshLines();
  Line(lines, 10) = "false";
  Line(lines, 11) = "25:00";
  Line(lines, 2) = "99/99";
  Line(lines, 36) = "xx";
  Line(lines, 41) = "x";  // row 2 empty and not independent
  EXPECT_TRUE(std::holds_alternative<runner::RunnerSettings>(runner::ParseRunnerSettings(lines)));
}

TEST(ParseSettings, ReadsTheLinesInTheirPlaces) {
  auto lines = FreshLines();
  Line(lines, 15) = "0";
  Line(lines, 14) = "5";
  // A one-digit hour is accepted: 9:05 reads as 9 * 60 + 5 = 545 minutes.
  Line(lines, 11) = "9:05";
  Line(lines, 20) = "e.exe";
  Line(lines, 25) = "-x";
  Line(lines, 30) = "C:\\d";
  Line(lines, 34) = "true";
  Line(lines, 44) = "7";
  Line(lines, 35) = "syuryo1";
  Line(lines, 46) = "false";
  Line(lines, 48) = "siteiymd";
  auto s = std::get<runner::RunnerSettings>(runner::ParseRunnerSettings(lines));
  EXPECT_EQ(s.message_seconds, 0);
  EXPECT_EQ(s.beep_seconds, 5);
  EXPECT_EQ(s.window_from.Minutes(), 9 * 60 + 5);
  EXPECT_EQ(s.rows[4].file_name, "e.exe");
  EXPECT_EQ(s.rows[4].arguments, "-x");
  EXPECT_EQ(s.rows[4].directory, "C:\\d");
  EXPECT_TRUE(s.rows[4].independent);
  // Row 3 keeps the fresh value, so only the row whose line was changed becomes independent.
  EXPECT_FALSE(s.rows[3].independent);
  EXPECT_EQ(s.rows[4].delay_minutes, 7);
  EXPECT_EQ(s.shutdown, runner::ShutdownMode::AfterAll);
  EXPECT_FALSE(s.power_off);
  EXPECT_FALSE(s.yymmdd_is_start_date);
}

}  // namespace
