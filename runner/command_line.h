#pragma once
// A program row turned into what is started: the path mapped from its
// Windows form, "yymmdd" replaced, the arguments split like a Windows
// command line. Texts are UTF-8.
//
//   auto args = SplitWindowsArgs(R"(-o "C:\My Files\out.txt" -v)");
//   // {"-o", "C:\\My Files\\out.txt", "-v"}
#include <optional>
#include <string>
#include <vector>

#include "runner/decision.h"
#include "runner/runner_settings.h"

namespace runner {

// Blanks (space, tab) separate; double quotes group; inside quotes "" is a
// quote; backslashes are literal except before a quote (2n+\" gives n and a
// group toggle, 2n+1 gives n and a quote), as Windows programs read it.
std::vector<std::string> SplitWindowsArgs(const std::string& command_line);

// Every "yymmdd" replaced by `value`.
std::string ReplaceYymmdd(const std::string& text, const std::string& value);
// The text that stands for yymmdd: the start date as YYMMDD, or line 49.
std::string YymmddValue(const RunnerSettings& s, const Date& start_date);

// A Windows-style path made usable here. On Windows it is used as it is.
// Elsewhere "\" becomes "/" (not in a path that starts with "/", which is
// this system's own), and a drive letter ("D:") or a network path
// ("\\server") has no meaning: the result then carries the reason instead.
struct MappedPath {
  std::string path;
  std::string problem;  // empty when usable
};
MappedPath MapWindowsPath(const std::string& path);

// What one row starts.
struct Command {
  std::string program;             // as mapped (may be a bare name)
  std::vector<std::string> args;   // without argv[0]
  std::string arguments;           // the row's argument line, yymmdd replaced (Windows passes it as it is)
  std::string working_dir;         // the program's own directory, or "" = current
  std::string problem;             // non-empty: cannot be started, and why
};
Command BuildCommand(const RunnerSettings& s, const ProgramRow& row, const Date& start_date);

// The command as a user reads it: program and arguments, each quoted when it
// holds a blank or a quote. On Windows the argument line follows the program
// exactly as the program receives it.
std::string FormatCommand(const Command& c);

}  // namespace runner
