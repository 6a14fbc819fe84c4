#pragma once
// One run of the registered settings in the current directory: marker,
// lock, reading, decision, the program rows, the once-a-day record, the
// shutdown, the report errormsg.txt and the history.
//
//   runner::Services services{files, clock, countdown, power, interrupts, &waiting};
//   int status = runner::RunSession(services);
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runner/decision.h"
#include "runner/runner_settings.h"
#include "runner/services.h"

namespace runner {

inline constexpr const char* kSettingsFile = "kidodata.dat";
inline constexpr const char* kMarkerFile = "tstjikko.dat";
inline constexpr const char* kReportFile = "errormsg.txt";
inline constexpr const char* kDayRecordFile = "vornakx_day.dat";
inline constexpr const char* kLockFile = "vornakx.lock";
inline constexpr const char* kHistoryFile = "vornakx_history.txt";

// Largest input files accepted: a settings file is small.
inline constexpr size_t kMaxSettingsBytes = 256 * 1024;
inline constexpr size_t kMaxSmallFileBytes = 4096;  // day record, marker
// The history keeps the newest runs within this size.
inline constexpr size_t kMaxHistoryBytes = 256 * 1024;
// A report line longer than this many characters is cut, saying so.
inline constexpr size_t kMaxReportLineChars = 400;

// Exit statuses (listed in --help and the README).
inline constexpr int kExitOk = 0;           // started everything, or rightly did not start today
inline constexpr int kExitBadSettings = 1;  // kidodata.dat or another input file unusable
inline constexpr int kExitUsage = 2;        // wrong command line
inline constexpr int kExitBusy = 3;         // another runner works in this directory
inline constexpr int kExitRowFailed = 4;    // a program row could not be started
inline constexpr int kExitNoReport = 5;     // the report errormsg.txt could not be written
inline constexpr int kExitNotDone = 6;      // an option could not do its work (--cancel, autostart)
// Stopped by a signal: 128 + its number.

struct Services {
  platform::Platform& files;  // files in the current directory (CP932 names)
  Clock& clock;
  Countdown& countdown;
  Power& power;
  Interrupts& interrupts;
  // The waiting window of a timer start; null: the wait is unseen.
  Waiting* waiting = nullptr;
};

// How the waiting window shows itself: line 45 counts only with line 40
// "true", as the editor lets the box be changed only then.
WaitShow WaitShowOf(const RunnerSettings& s);
// What the waiting window does, for the report and --explain (UTF-8);
// `shown`: a window is there to show.
std::string WaitingWindowText(const RunnerSettings& s, bool shown);

// The settings file read and checked: the settings, or what is wrong.
struct Loaded {
  std::optional<RunnerSettings> settings;
  SettingsProblem problem;
};
// The bytes of kidodata.dat checked and read (NUL bytes, lines, values).
Loaded ParseSettingsBytes(const std::string& bytes);
// Reads kidodata.dat of the current directory (a regular file of at most
// kMaxSettingsBytes; a FIFO or a device is a problem, never a wait).
Loaded LoadSettings(platform::Platform& files);

// The once-a-day record's bytes; nullopt when they hold no date.
std::optional<Date> ParseDayRecord(const std::string& bytes);
// The once-a-day record; nullopt when there is none or it cannot be read.
std::optional<Date> ReadDayRecord(platform::Platform& files);

// The no-argument behaviour. Returns the exit status.
int RunSession(Services& services);

// --explain: the decision and the plan for `at`, as UTF-8 lines. Starts
// nothing and changes no file. `status` as a run would end, as far as it
// can be told: kExitBadSettings when the input is unusable, kExitRowFailed
// when a row to be started cannot be, else kExitOk.
struct Explanation {
  std::vector<std::string> lines;
  int status = kExitOk;
};
Explanation Explain(platform::Platform& files, const platform::DateTime& at);

// --history: the newest `runs` runs of the history, UTF-8 lines.
std::vector<std::string> History(int runs);

// The report as written: UTF-8 lines -> CP932 with CR LF, each line cut
// to kMaxReportLineChars characters.
std::string EncodeReport(const std::vector<std::string>& lines);
// One line cut to at most `max_chars` characters, telling how much was cut.
std::string CapLine(const std::string& utf8, size_t max_chars);

}  // namespace runner
