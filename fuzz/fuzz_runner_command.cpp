// The runner's argument splitting, yymmdd replacement and command building.
// The first byte picks the operation, the rest is its text:
// 0: a command line split like a Windows program splits it; the arguments
//    quoted the usual way split back into the same arguments.
// 1: "yymmdd" replaced by a six-digit date: no "yymmdd" is left, the length
//    grows by nothing, and replacing it by itself changes nothing.
// 2: a program row (directory, file name and arguments, one a line): a path
//    from "/" is started exactly as joined, with its own folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "runner/command_line.h"
#include "settings/StartupSettings.h"
#include "settings/paths.h"
#include "ui/text.h"

namespace {

// One argument quoted so that a Windows program reads it back as it is.
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      const std::vector<std::string> args = runner::SplitWindowsArgs(text);
      std::string line;
      for (const std::string& a : args) line += (line.empty() ? "" : " ") + Quote(a);
      FUZZ_CHECK(runner::SplitWindowsArgs(line) == args);
      break;
    }
    case 1: {
      const std::string value = "261215";
      const std::string replaced = runner::ReplaceYymmdd(text, value);
      FUZZ_CHECK(replaced.find("yymmdd") == std::string::npos);
      FUZZ_CHECK(replaced.size() == text.size());
      FUZZ_CHECK(runner::ReplaceYymmdd(text, "yymmdd") == text);
      break;
    }
    case 2: {
      const std::vector<std::string> lines = SplitLines(text);
      runner::RunnerSettings s;
      runner::ProgramRow row;
      row.directory = lines.size() > 0 ? lines[0] : "";
      row.file_name = lines.size() > 1 ? lines[1] : "";
      row.arguments = lines.size() > 2 ? lines[2] : "";
      const runner::Command c = runner::BuildCommand(s, row, runner::Date{2026, 12, 15});
      const std::string joined = JoinProgramPath(row.directory, row.file_name);
      if (IsSlashPath(joined)) {
        FUZZ_CHECK(c.problem.empty());
        FUZZ_CHECK(c.program == ui::ToUtf8(joined));
        const size_t slash = c.program.rfind('/');
        FUZZ_CHECK(c.working_dir == (slash == 0 ? "/" : c.program.substr(0, slash)));
      }
      break;
    }
  }
  return 0;
}
