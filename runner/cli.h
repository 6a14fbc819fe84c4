#pragma once
// The runner's command line. No argument runs the registered settings;
// `--dir FOLDER` may come before or after any option.
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runner/services.h"

namespace runner {

struct Options {
  enum class Mode {
    Run, Explain, History, Cancel, InstallAutostart, RemoveAutostart, Help, Version, Error
  } mode = Mode::Run;
  std::optional<platform::DateTime> at;  // --explain --at
  int history_runs = 10;                 // --history [N]
  std::string dir;                       // --dir FOLDER: work there ("" = the current folder)
  std::string error;                     // Mode::Error: what is wrong (UTF-8)
};

Options ParseCommandLine(const std::vector<std::string>& args);
// "YYYY-MM-DD HH:MM" as a local date-time with its weekday; nullopt when
// it is not a real date and time.
std::optional<platform::DateTime> ParseAt(const std::string& text);

// What every entry does first: a wrong command line, --help and --version
// are answered on the standard streams, without a folder; otherwise the
// --dir folder is entered. The exit status when the program ends here,
// nullopt when its work goes on.
std::optional<int> AnswerOrEnterFolder(const Options& options);

// The options that answer and end in the entered folder (--explain,
// --history, --cancel, the login entry), printed on the standard output.
// The exit status; nullopt for a run of the settings.
std::optional<int> AnswerInFolder(const Options& options, platform::Platform& files, Clock& clock,
                                  const std::string& self_path);

// --help, in Japanese like the reports.
extern const char* const kUsage;
extern const char* const kVersion;

}  // namespace runner
