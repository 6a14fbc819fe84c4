// Turning a row into a command: Windows argument splitting, the yymmdd
// word, Windows paths; and the quoting of the autostart entry and the
// command line of the runner itself.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/autostart.h"
#include "runner/cli.h"
#include "runner/command_line.h"
#include "runner_test_support.h"

namespace {

using runner::SplitWindowsArgs;
using Args = std::vector<std::string>;

struct SplitCase {
  const char* line;
  Args expected;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.line; }


class SplitTable : public ::testing::TestWithParam<SplitCase> {};

// Each case must split exactly to its expected list; streaming the raw line names the failing
// input even when the list differs only in an empty argument.
TEST_P(SplitTable, SplitsLikeAWindowsProgram) {
  EXPECT_EQ(SplitWindowsArgs(GetParam().line), GetParam().expected) << GetParam().line;
}

// Worked cases: two backslashes before a quote become one backslash and the quote opens a quoted
// part, so a\\"b c" gives a\b c. Three backslashes before a quote give one backslash and a literal
// quote. A doubled quote inside quotes is one literal quote. An unclosed quote runs to the end of
// the line. Backslashes not followed by a quote stay as written. Shell characters such as $, *, `
// and ; pass through untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"a b\tc", {"a", "b", "c"}},
                      SplitCase{"  a   b  ", {"a", "b"}}, SplitCase{R"("a b" c)", {"a b", "c"}},
                      SplitCase{R"(x"a b"y)", {"xa by"}}, SplitCase{R"("")", {""}},
                      SplitCase{R"(a "" b)", {"a", "", "b"}}, SplitCase{R"("unterminated quote)", {"unterminated quote"}},
                      SplitCase{R"(C:\dir\file.txt)", {R"(C:\dir\file.txt)"}},
                      SplitCase{R"("C:\My Files\out.txt" -v)", {R"(C:\My Files\out.txt)", "-v"}},
                      SplitCase{R"(a\"b)", {R"(a"b)"}}, SplitCase{R"(a\\"b c")", {R"(a\b c)"}},
                      SplitCase{R"(a\\\"b)", {R"(a\"b)"}}, SplitCase{R"("a""b")", {R"(a"b)"}},
                      SplitCase{"$HOME *.txt `id` ;|&", {"$HOME", "*.txt", "`id`", ";|&"}}));

// Replacement is case-sensitive and needs all six letters, so YYMMDD and yymmd stay as they are;
// yymmddyymmdd holds two replacements side by side, and empty input stays empty.
TEST(Yymmdd, ReplacesEveryOccurrence) {
  EXPECT_EQ(runner::ReplaceYymmdd("log_yymmdd.txt", "261215"), "log_261215.txt");
  EXPECT_EQ(runner::ReplaceYymmdd("yymmddyymmdd", "X"), "XX");
  EXPECT_EQ(runner::ReplaceYymmdd("YYMMDD yymmd", "X"), "YYMMDD yymmd");
  EXPECT_EQ(runner::ReplaceYymmdd("", "X"), "");
}

// One row-1 build case: the settings lines to patch, then the program, split arguments and working
// folder that BuildCommand must produce, and whether it may start.
struct CommandCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;  // changes to the fresh lines (row 1)
  const char* program;
  Args args;
  const char* working_dir;
  // True when BuildCommand leaves problem empty; false cases still check program, args and
  // working_dir.
  bool startable;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }


class CommandTable : public ::testing::TestWithParam<CommandCase> {};

// Patches the fresh editor lines, parses them and builds row 0 for 2026-03-07; std::get throws if
// parsing returns a problem, so every case here must parse cleanly.
TEST_P(CommandTable, Builds) {
  const CommandCase& c = GetParam();
  auto lines = runner_test::FreshLines();
  // Each pair overwrites one settings line, counted from 1, through runner_test::Line.
  for (const auto& [n, v] : c.lines) runner_test::Line(lines, n) = v;
  const auto s = std::get<runner::RunnerSettings>(runner::ParseRunnerSettings(lines));
  // When yymmdd is set to mean the start date, this date becomes 260307, which the yymmdd cases
  // expect in program, folder and arguments alike.
  const runner::Command cmd = runner::BuildCommand(s, s.rows[0], runner::Date{2026, 3, 7});
  EXPECT_EQ(cmd.program, c.program);
  EXPECT_EQ(cmd.args, c.args);
  EXPECT_EQ(cmd.working_dir, c.working_dir);
  // The problem text is printed on failure so a wrongly refused start shows its reason.
  EXPECT_EQ(cmd.problem.empty(), c.startable) << cmd.problem;
}

#ifdef _WIN32
// Windows takes the paths as they are written: drive letters and network
// paths are the usual case, and a program runs in its own folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTable,
    ::testing::Values(
        CommandCase{"backslashes", {{16, "app"}, {26, "\\opt\\tools"}}, "\\opt\\tools\\app", {}, "\\opt\\tools", true},
        CommandCase{"root", {{16, "app"}, {26, "\\"}}, "\\app", {}, "\\", true},
        CommandCase{"bare name", {{16, "app.exe"}}, "app.exe", {}, "", true},
        CommandCase{"relative", {{16, "app"}, {26, "sub\\dir"}}, "sub\\dir\\app", {}, "sub\\dir", true},
        CommandCase{"drive letter", {{16, "app.exe"}, {26, "D:\\Tools"}}, "D:\\Tools\\app.exe", {}, "D:\\Tools", true},
        CommandCase{"drive root", {{16, "app.exe"}, {26, "D:\\"}}, "D:\\app.exe", {}, "D:\\", true},
        CommandCase{"network path", {{16, "app.exe"}, {26, "\\\\srv\\share"}}, "\\\\srv\\share\\app.exe", {},
                    "\\\\srv\\share", true},
        CommandCase{"yymmdd start date",
                    {{47, "true"}, {16, "r_yymmdd"}, {26, "C:\\d_yymmdd"}, {21, "-d yymmdd \"x yymmdd\""}},
                    "C:\\d_260307\\r_260307", {"-d", "260307", "x 260307"}, "C:\\d_260307", true},
        CommandCase{"double-byte argument before a quote", {{16, "a"}, {21, "\"\x95\x5C\" x"}}, "a", {"表", "x"}, "",
                    true},
        CommandCase{"double-byte directory", {{16, "a"}, {26, "C:\\\x95\x5C\x8E\xA6"}}, "C:\\表示\\a", {}, "C:\\表示",
                    true}));

// The argument line goes to the program as it is stored, the date put in:
// the program splits it, so a quote in the date is the program's to read.
TEST(CommandLineTail, IsTheStoredLineWithTheDate) {
  auto lines = runner_test::FreshLines();
  for (const auto& [n, v] : std::vector<std::pair<int, std::string>>{
           {47, "true"}, {48, "siteiymd"}, {49, "9\" \"1"}, {16, "a"}, {21, " -x  \"C:\\My Files\\\" yymmdd "}}) {
    runner_test::Line(lines, n) = v;
  }
  // std::get throws if these patched lines do not parse.
  const auto s = std::get<runner::RunnerSettings>(runner::ParseRunnerSettings(lines));
  const runner::Command cmd = runner::BuildCommand(s, s.rows[0], runner::Date{2026, 3, 7});
  // The tail keeps the stored leading, trailing and doubled blanks and the \" after the folder
  // unchanged; only yymmdd is replaced, by the raw 9" "1.
  EXPECT_EQ(cmd.arguments, " -x  \"C:\\My Files\\\" 9\" \"1 ");
  // FormatCommand puts the program, then a blank, then the tail unchanged, so a tail that starts
  // with a blank leaves two blanks after "a".
  EXPECT_EQ(runner::FormatCommand(cmd), "a  -x  \"C:\\My Files\\\" 9\" \"1 ");
}

#else
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTable,
    ::testing::Values(
        CommandCase{"backslashes", {{16, "app"}, {26, "\\opt\\tools"}}, "/opt/tools/app", {}, "/opt/tools", true},
        CommandCase{"root", {{16, "app"}, {26, "\\"}}, "/app", {}, "/", true},
        CommandCase{"linux path", {{16, "/usr/bin/env"}, {21, "a b"}}, "/usr/bin/env", {"a", "b"}, "/usr/bin", true},
        CommandCase{"bare name", {{16, "app.exe"}}, "app.exe", {}, "", true},
        CommandCase{"relative", {{16, "app"}, {26, "sub\\dir"}}, "sub/dir/app", {}, "sub/dir", true},
        CommandCase{"drive letter", {{16, "app.exe"}, {26, "D:\\Tools"}}, "D:\\Tools\\app.exe", {}, "", false},
        CommandCase{"network path", {{16, "app.exe"}, {26, "\\\\srv\\share"}}, "\\\\srv\\share\\app.exe", {}, "",
                    false},
        CommandCase{"yymmdd off", {{16, "app"}, {21, "yymmdd"}}, "app", {"yymmdd"}, "", true},
        CommandCase{"yymmdd start date",
                    {{47, "true"}, {16, "r_yymmdd"}, {26, "\\d_yymmdd"}, {21, "-d yymmdd \"x yymmdd\""}},
                    "/d_260307/r_260307", {"-d", "260307", "x 260307"}, "/d_260307", true},
        CommandCase{"yymmdd given date", {{47, "true"}, {48, "siteiymd"}, {49, "991231"}, {16, "a"}, {21, "yymmdd"}},
                    "a", {"991231"}, "", true},
        // The date goes in after the split: its quote and blank stay inside.
        CommandCase{"yymmdd given date with a quote",
                    {{47, "true"}, {48, "siteiymd"}, {49, "9\" \"1"}, {16, "a"}, {21, "x_yymmdd y"}}, "a",
                    {"x_9\" \"1", "y"}, "", true},
        // 表 is 0x95 0x5C in CP932: its second byte is not a separator.
        // Split after the conversion: the 0x5C of 表 before a quote is no escape.
        CommandCase{"double-byte argument before a quote", {{16, "a"}, {21, "\"\x95\x5C\" x"}}, "a", {"表", "x"}, "",
                    true},
        CommandCase{"double-byte directory", {{16, "a"}, {26, "\\\x95\x5C\x8E\xA6"}}, "/表示/a", {}, "/表示", true}));
#endif

// DesktopExecArg always wraps in double quotes and doubles %, so /100%/v becomes "/100%%/v".
// DesktopString only doubles backslashes and writes a leading blank as \s, with no quotes.
TEST(DesktopEntry, QuotesExecAndPath) {
  EXPECT_EQ(runner::DesktopExecArg("/opt/vornakx"), "\"/opt/vornakx\"");
  EXPECT_EQ(runner::DesktopExecArg("/my dir/v"), "\"/my dir/v\"");
  // ", `, $ and \ get a backslash inside the quotes; the string escape then
  // doubles every backslash.
  EXPECT_EQ(runner::DesktopExecArg("/a\"b`c$d\\e"), R"("/a\\"b\\`c\\$d\\\\e")");
  // A single % turns into %% inside the quoted Exec value.
  EXPECT_EQ(runner::DesktopExecArg("/100%/v"), "\"/100%%/v\"");
  EXPECT_EQ(runner::DesktopString("/a b\\c"), "/a b\\\\c");
  // Only the leading blank becomes \s.
  EXPECT_EQ(runner::DesktopString(" lead"), "\\slead");
}

// The XDG autostart and the power tools of Linux.
#ifndef _WIN32
class AutostartTest : public runner_test::TempDirTest {};

// With XDG_CONFIG_HOME set to an absolute folder, the entry goes to cfg/autostart/vornakx.desktop.
// Exec gets the quoted program path with its blank, while Path is written as DesktopString output,
// with its blank and $ left unquoted.
TEST_F(AutostartTest, InstallsIntoXdgConfigHomeAndRemoves) {
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  std::string message;
  // ASSERT stops the test here, so the file checks below never read a missing entry.
  ASSERT_TRUE(runner::InstallAutostart("/opt/v x/vornakx", "/home/u/my $dir", message)) << message;
  const std::string entry = ReadText("cfg/autostart/vornakx.desktop");
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(entry.find("\nExec=\"/opt/v x/vornakx\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nPath=/home/u/my $dir\n"), std::string::npos) << entry;
  ASSERT_TRUE(runner::RemoveAutostart(message));
  EXPECT_FALSE(Exists("cfg/autostart/vornakx.desktop"));
  // A second removal of an absent entry still returns true.
  EXPECT_TRUE(runner::RemoveAutostart(message)) << "removing twice is no failure";
  ::unsetenv("XDG_CONFIG_HOME");
}

// A relative XDG_CONFIG_HOME is not used; the folder falls back to $HOME/.config/autostart.
TEST_F(AutostartTest, RelativeXdgConfigHomeFallsBackToHome) {
  ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
  ::setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(runner::AutostartDir(), dir_ + "/.config/autostart");
  ::unsetenv("XDG_CONFIG_HOME");
}

// Without an absolute HOME or XDG_CONFIG_HOME there is no place for the
// entry: refused, never "/.config".
TEST_F(AutostartTest, RefusesWithoutAHome) {
  // HOME is kept as text so it can be restored after the loop changes it.
  const char* home = std::getenv("HOME");
  const std::string old_home = home ? home : "";
  // Three cases are tried: HOME unset, HOME empty and HOME relative, each with XDG_CONFIG_HOME
  // unset.
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative"}) {
    ::unsetenv("XDG_CONFIG_HOME");
    // A null value stands for unsetting HOME rather than setting it empty.
    if (value) ::setenv("HOME", value, 1);
    else ::unsetenv("HOME");
    std::string message;
    // No folder is named, and install and remove both fail with a message that names HOME.
    EXPECT_EQ(runner::AutostartDir(), "");
    EXPECT_FALSE(runner::InstallAutostart("/v", dir_, message));
    EXPECT_NE(message.find("HOME"), std::string::npos) << message;
    EXPECT_FALSE(runner::RemoveAutostart(message));
  }
  // HOME is restored only if it was set before the test.
  if (home) ::setenv("HOME", old_home.c_str(), 1);
}

// Replacing an entry names the folder it pointed to; a folder without
// registered settings is pointed out.
TEST_F(AutostartTest, TellsTheFolderItReplacesAndAMissingSettingsFile) {
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  // "first dir" has no kidodata.dat but "second" has one, so only the first install should warn
  // about it.
  std::filesystem::create_directory(Path("first dir"));
  std::filesystem::create_directory(Path("second"));
  std::ofstream(Path("second/kidodata.dat")) << "x";
  std::string message;
  // The install into a folder without kidodata.dat succeeds and warns that the file is missing.
  ASSERT_TRUE(runner::InstallAutostart("/v", Path("first dir"), message)) << message;
  EXPECT_NE(message.find("kidodata.dat がまだありません"), std::string::npos) << message;
  // The same message string is passed again. The check below that the warning is absent holds only
  // if InstallAutostart replaces message rather than appending to it.
  ASSERT_TRUE(runner::InstallAutostart("/v", Path("second"), message)) << message;
  // The replaced entry's old folder is quoted in full, including its blank.
  EXPECT_NE(message.find("それまでの登録（" + Path("first dir") + "）を置き換えました"), std::string::npos) << message;
  EXPECT_EQ(message.find("kidodata.dat がまだありません"), std::string::npos) << message;
  ::unsetenv("XDG_CONFIG_HOME");
}

// The power-off tool is a fixed absolute path: a "systemctl" planted in a
// PATH folder such as "." is never the one.
TEST_F(AutostartTest, PowerOffNeverLooksOnPath) {
  // Executable scripts that exit 0 are placed in the test folder, and PATH is then set to "." and
  // that folder only.
  WriteText("systemctl", "#!/bin/sh\nexit 0\n");
  WriteText("shutdown", "#!/bin/sh\nexit 0\n");
  ::chmod(Path("systemctl").c_str(), 0755);
  ::chmod(Path("shutdown").c_str(), 0755);
  // PATH is saved as text and restored after the loop.
  const char* path = std::getenv("PATH");
  const std::string old_path = path ? path : "";
  ::setenv("PATH", (".:" + dir_).c_str(), 1);
  for (const auto action : {runner::PowerAction::PowerOff, runner::PowerAction::Reboot}) {
    const auto argv = runner::PowerCommand(action);
    if (argv.empty()) continue;  // this system has neither tool
    // Whatever PowerCommand picks for either action, its first word must be one of the four fixed
    // absolute paths, never a PATH lookup.
    EXPECT_TRUE(argv[0] == "/usr/bin/systemctl" || argv[0] == "/bin/systemctl" || argv[0] == "/usr/sbin/shutdown" ||
                argv[0] == "/sbin/shutdown")
        << argv[0];
  }
  ::setenv("PATH", old_path.c_str(), 1);
}

// A plain file named cfg stands where the folder must go, so cfg/autostart cannot be created.
TEST_F(AutostartTest, ReportsADirectoryThatCannotBeMade) {
  WriteText("cfg", "a file where the folder must go");
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  std::string message;
  EXPECT_FALSE(runner::InstallAutostart("/v", "/d", message));
  // The failure message must name the folder that could not be made.
  EXPECT_NE(message.find("cfg/autostart"), std::string::npos) << message;
  ::unsetenv("XDG_CONFIG_HOME");
}
#endif

// The Run value's arguments come back unchanged through a Windows
// program's reading of its command line, also a folder that ends in "\"
// (a drive's root), where a plain quote would be read as an escaped one.
struct QuoteCase {
  // The folder passed to the runner with --dir.
  const char* arg;
  // Its quoted form, which SplitWindowsArgs must read back as exactly that one argument.
  const char* quoted;
};
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.arg; }

class WindowsQuoteTable : public ::testing::TestWithParam<QuoteCase> {};

// Round trip: quote the folder, split it back to one argument, embed it after the quoted program
// and --dir, then recover it with RunValueDirectory.
TEST_P(WindowsQuoteTable, QuotesAndReadsBack) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(runner::QuoteWindowsArg(c.arg), c.quoted);
  EXPECT_EQ(SplitWindowsArgs(c.quoted), Args{c.arg});
  const std::string data = runner::RunValueData(R"(C:\Program Files\schedule-editor\vornakx.exe)", c.arg);
  // The program path is always quoted because it contains a blank; the folder follows " --dir " in
  // its quoted form.
  EXPECT_EQ(data, std::string(R"("C:\Program Files\schedule-editor\vornakx.exe" --dir )") + c.quoted);
  EXPECT_EQ(runner::RunValueDirectory(data), c.arg);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsQuoteTable,
    ::testing::Values(QuoteCase{R"(C:\Users\u\AppData\Local\schedule-editor)",
                                R"("C:\Users\u\AppData\Local\schedule-editor")"},
                      QuoteCase{R"(C:\)", R"("C:\\")"}, QuoteCase{R"(\\srv\share\)", R"("\\srv\share\\")"},
                      QuoteCase{R"(D:\作業 フォルダ\表示)", R"("D:\作業 フォルダ\表示")"},
                      QuoteCase{R"(a\"b)", R"("a\\\"b")"}, QuoteCase{"100% $x", R"("100% $x")"},
                      QuoteCase{"", R"("")"}));

// RunValueDirectory returns an empty folder for data without --dir, for --dir with nothing after
// it, and for empty data.
TEST(RunValue, ANameWithoutDirNamesNoFolder) {
  EXPECT_EQ(runner::RunValueDirectory(R"("C:\v\vornakx.exe")"), "");
  EXPECT_EQ(runner::RunValueDirectory(R"("C:\v\vornakx.exe" --dir)"), "");
  EXPECT_EQ(runner::RunValueDirectory(""), "");
}

TEST(CommandLine, Options) {
  using M = runner::Options::Mode;
  // No arguments means a normal run.
  EXPECT_EQ(runner::ParseCommandLine({}).mode, M::Run);
  EXPECT_EQ(runner::ParseCommandLine({"--explain"}).mode, M::Explain);
  // --at is accepted only after --explain, as the list of bad arguments shows, and gives a parsed
  // moment whose day is 29.
  const auto at = runner::ParseCommandLine({"--explain", "--at", "2024-02-29 07:05"});
  ASSERT_EQ(at.mode, M::Explain);
  EXPECT_EQ(at.at->day, 29);
  EXPECT_EQ(at.at->weekday, 4);  // Thursday
  EXPECT_EQ(runner::ParseCommandLine({"--install-autostart"}).mode, M::InstallAutostart);
  EXPECT_EQ(runner::ParseCommandLine({"--remove-autostart"}).mode, M::RemoveAutostart);
  EXPECT_EQ(runner::ParseCommandLine({"--help"}).mode, M::Help);
  EXPECT_EQ(runner::ParseCommandLine({"--version"}).mode, M::Version);
  EXPECT_EQ(runner::ParseCommandLine({"--cancel"}).mode, M::Cancel);
  // --history without a count defaults to 10 runs.
  EXPECT_EQ(runner::ParseCommandLine({"--history"}).history_runs, 10);
  const auto h = runner::ParseCommandLine({"--history", "3"});
  EXPECT_EQ(h.mode, M::History);
  EXPECT_EQ(h.history_runs, 3);
  // Every one of these must be an error: an unknown word, --at without --explain or without a
  // value, 29 February of a non-leap year, hour 24, a date with no time, extra words after --help
  // or --cancel, a history count of 0, a non-number or two counts, --dir missing, empty or given
  // twice, and an unknown option after a valid --dir.
  for (const Args& bad : {Args{"--bogus"}, Args{"run"}, Args{"--at", "2024-01-01 00:00"}, Args{"--explain", "--at"},
                          Args{"--explain", "--at", "2023-02-29 07:05"}, Args{"--explain", "--at", "2024-01-01 24:00"},
                          Args{"--explain", "--at", "2024-01-01"}, Args{"--help", "x"}, Args{"--history", "0"},
                          Args{"--history", "x"}, Args{"--history", "1", "2"}, Args{"--cancel", "now"},
                          Args{"--dir"}, Args{"--dir", ""}, Args{"--explain", "--dir"},
                          Args{"--dir", "a", "--dir", "b"}, Args{"--dir", "a", "--bogus"}}) {
    // bad[0] identifies the failing case, though cases that share a first word need the output to
    // tell apart.
    EXPECT_EQ(runner::ParseCommandLine(bad).mode, M::Error) << bad[0];
  }
}

// --dir goes with every mode, before or after it, and leaves the rest as
// it would be without it.
TEST(CommandLine, DirGoesWithEveryMode) {
  using M = runner::Options::Mode;
  // One accepted argument list with the mode and folder it must give.
  struct Case {
    Args args;
    M mode;
    const char* dir;
  };
  // --dir takes the next word as its folder even when it looks like an option, so "--dir --cancel"
  // is a run in the folder "--cancel". Without --dir, the folder is empty.
  for (const Case& c : {Case{{"--dir", "/srv/data"}, M::Run, "/srv/data"},
                        Case{{"--dir", "my dir", "--explain", "--at", "2024-02-29 07:05"}, M::Explain, "my dir"},
                        Case{{"--explain", "--at", "2024-02-29 07:05", "--dir", "x"}, M::Explain, "x"},
                        Case{{"--history", "3", "--dir", "x"}, M::History, "x"},
                        Case{{"--install-autostart", "--dir", R"(C:\)"}, M::InstallAutostart, R"(C:\)"},
                        Case{{"--dir", "--cancel"}, M::Run, "--cancel"},
                        Case{{"--cancel"}, M::Cancel, ""}}) {
    const auto o = runner::ParseCommandLine(c.args);
    // The parser's error text is printed if the mode is wrong.
    EXPECT_EQ(o.mode, c.mode) << o.error;
    EXPECT_EQ(o.dir, c.dir);
  }
  // A leading --dir must not stop --at from being read; this checks the parsed moment, not just
  // the mode.
  const auto at = runner::ParseCommandLine({"--dir", "x", "--explain", "--at", "2024-02-29 07:05"});
  ASSERT_TRUE(at.at);
  EXPECT_EQ(at.at->day, 29);
  // A trailing --dir keeps the history count that came before it.
  EXPECT_EQ(runner::ParseCommandLine({"--history", "3", "--dir", "x"}).history_runs, 3);
}

}  // namespace
