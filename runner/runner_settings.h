#pragma once
// The registered settings as the runner reads them: the 49 lines of
// kidodata.dat checked and turned into values. The program rows keep the
// file's CP932 bytes (their path rules are byte rules); reasons are UTF-8.
//
//   auto parsed = ParseRunnerSettings(lines_utf8);
//   if (auto* bad = std::get_if<SettingsProblem>(&parsed)) Report(bad->line, bad->reason);
#include <array>
#include <string>
#include <variant>
#include <vector>

namespace runner {

constexpr int kSettingsLines = 49;
constexpr int kRows = 5;

// A clock time of day in minutes after midnight.
struct TimeOfDay {
  int hour = 0, minute = 0;
  int Minutes() const { return hour * 60 + minute; }
};

struct ProgramRow {
  std::string file_name;   // line 16..20
  std::string arguments;   // line 21..25
  std::string directory;   // line 26..30
  bool independent = false;  // line 31..34 (rows 2..5)
  int delay_minutes = 0;     // line 41..44 (rows 2..5)
  bool Empty() const { return file_name.empty(); }
};

enum class ShutdownMode { AfterAll, AtTime, Never };

struct RunnerSettings {
  bool date_given = false;  // line 1
  int month = 1, day = 1;   // line 2
  bool weekdays_given = false;          // line 37
  std::array<bool, 7> weekdays{};       // lines 3..9, Sunday first
  bool immediate = true;                // line 10
  TimeOfDay window_from, window_until;  // lines 11, 12
  TimeOfDay timer;                      // line 13
  int beep_seconds = 0;                 // line 14
  int message_seconds = 0;              // line 15
  std::array<ProgramRow, kRows> rows;
  ShutdownMode shutdown = ShutdownMode::Never;  // line 35
  TimeOfDay shutdown_time;                      // line 36
  bool once_a_day = false;                      // line 38
  bool started_when_all_ended = false;          // line 39
  bool minimise_at_timer = false;               // line 40
  bool start_minimised = false;                 // line 45
  bool power_off = true;                        // line 46 (else restart)
  bool replace_yymmdd = false;                  // line 47
  bool yymmdd_is_start_date = true;             // line 48
  std::string given_yymmdd;                     // line 49 (CP932)
};

// Why the file cannot be used: the 1-based line (0 = the file as a whole)
// and a reason a user can read (UTF-8, Japanese).
struct SettingsProblem {
  int line = 0;
  std::string reason;
};

// Checks and reads the lines. Values that are not in use (the date while no
// start date is given, the window at a timer start...) are not checked: the
// editor writes them anyway and they cannot change what happens.
std::variant<RunnerSettings, SettingsProblem> ParseRunnerSettings(const std::vector<std::string>& lines);

// "HH:MM" (hour 0..23, minute 0..59; one-digit hour accepted).
bool ParseTimeOfDay(const std::string& text, TimeOfDay& out);
// "MM/DD" on a calendar where February has 29 days.
bool ParseMonthDay(const std::string& text, int& month, int& day);
// A plain decimal count 0..max.
bool ParseCount(const std::string& text, int max, int& out);

}  // namespace runner
