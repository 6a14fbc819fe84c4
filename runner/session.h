#pragma once
// One run of the registered settings in the current directory: marker,
// lock, reading, decision, the program rows, the once-a-day record, the
// shutdown and the report errormsg.txt.
//
//   runner::Services services{files, clock, countdown, power};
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

// Exit statuses.
inline constexpr int kExitOk = 0;          // ran, or decided not to run
inline constexpr int kExitBadSettings = 1;  // kidodata.dat or the lock file unusable
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBusy = 3;         // another runner works in this directory

struct Services {
  platform::Platform& files;  // files in the current directory (CP932 names)
  Clock& clock;
  Countdown& countdown;
  Power& power;
};

// The settings file read and checked: the settings, or what is wrong.
struct Loaded {
  std::optional<RunnerSettings> settings;
  SettingsProblem problem;
};
Loaded LoadSettings(platform::Platform& files);

// The once-a-day record; nullopt when there is none or it cannot be read.
std::optional<Date> ReadDayRecord(platform::Platform& files);

// The no-argument behaviour. Returns the exit status.
int RunSession(Services& services);

// --explain: the decision and the plan for `at`, as UTF-8 lines. Starts
// nothing and changes no file.
std::vector<std::string> Explain(platform::Platform& files, const platform::DateTime& at);

// The report as written: UTF-8 lines -> CP932 with CR LF.
std::string EncodeReport(const std::vector<std::string>& lines);

}  // namespace runner
