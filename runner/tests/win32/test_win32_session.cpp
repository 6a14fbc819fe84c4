// The run on Windows, in this process with a fast clock: the command line
// and folder a program receives, the rows with their delays, a missing
// program, the report, the history and the power request, all with the
// Windows probe started by CreateProcessW.
#include <deque>
#include <filesystem>

#include "runner/runner_platform.h"
#include "runner/session.h"
#include "win32_test_support.h"

namespace {

using runner::CountdownAnswer;
using runner_test::At;
using runner_test::Line;
namespace fs = std::filesystem;

const std::string kProbe = runner_test::WinPath(RUNNER_PROBE);

// Every countdown elapses against the clock; nothing is shown.
class ElapsingCountdown : public runner::Countdown {
 public:
  explicit ElapsingCountdown(runner::Clock& clock) : clock_(clock) {}
  CountdownAnswer Run(const runner::CountdownRequest& r) override {
    requests.push_back(r);
    const int64_t end = clock_.NowMs() + int64_t{r.seconds} * 1000;
    while (clock_.NowMs() < end) clock_.WaitUntil(end);
    return CountdownAnswer::Elapsed;
  }
  std::vector<runner::CountdownRequest> requests;

 private:
  runner::Clock& clock_;
};

class RecordingPower : public runner::Power {
 public:
  std::string Request(runner::PowerAction a) override {
    requests.push_back(a);
    return "";
  }
  std::vector<runner::PowerAction> requests;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The clock time a row's report line starts with ("ＰＧＭ2: 10:01:02 に起動し…"), in seconds.
int ClockSeconds(const std::string& line) {
  const size_t at = line.find(": ");
  if (at == std::string::npos || line.size() < at + 10) return -1;
  return std::stoi(line.substr(at + 2, 2)) * 3600 + std::stoi(line.substr(at + 5, 2)) * 60 +
         std::stoi(line.substr(at + 8, 2));
}

class Win32SessionTest : public runner_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    log_ = Path("probe.log");
    SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", runner::win32::Wide(log_).c_str());
    lines_ = runner_test::FreshLines();
    Line(lines_, 15) = "0";
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", nullptr);
    TempDirTest::TearDown();
  }
  void SetRow(int n, const std::string& program, const std::string& args, bool independent = false, int delay = 0) {
    Line(lines_, 15 + n) = program;
    Line(lines_, 20 + n) = args;
    if (n > 1) {
      Line(lines_, 29 + n) = independent ? "true" : "false";
      Line(lines_, 39 + n) = std::to_string(delay);
    }
  }
  int Run(double factor = 600.0) {
    WriteSettings(lines_);
    runner::ScaledClock clock(At("2026-12-15 10:00"), factor);
    ElapsingCountdown countdown(clock);
    runner::win32::InterruptScope scope;
    runner::Services services{files_, clock, countdown, power_, interrupts_};
    const int status = runner::RunSession(services);
    log = runner_test::ReadProbeLog(log_);
    report = ReportLines();
    return status;
  }
  // A copy of the probe at `relative` under the test's folder (made).
  std::string CopyProbe(const std::string& relative) {
    const std::string to = Path(relative);
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(kProbe, to, fs::copy_options::overwrite_existing);
    return to;
  }

  runner::RunnerPlatform files_;
  runner::win32::Win32Interrupts interrupts_;
  RecordingPower power_;
  std::vector<std::string> lines_;
  std::string log_;
  std::vector<runner_test::ProbeRecord> log;
  std::vector<std::string> report;
};

struct LineCase {
  const char* name;
  std::string stored;    // line 21 as CP932 bytes
  std::string received;  // the tail behind the quoted program, UTF-8
  std::vector<std::string> args;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTable : public Win32SessionTest, public ::testing::WithParamInterface<LineCase> {};

// The program receives "<file>" and the stored line exactly, in its own
// folder, also when the folder and the file name hold blanks.
TEST_P(CommandLineTable, ProgramReceivesTheStoredLine) {
  const LineCase& c = GetParam();
  const std::string program = CopyProbe("my tools\\pro be.exe");
  Line(lines_, 47) = "true";  // yymmdd becomes the start date
  SetRow(1, program, c.stored);
  ASSERT_EQ(Run(), runner::kExitOk) << (report.empty() ? "" : report[0]);
  ASSERT_EQ(log.size(), 1u) << runner_test::ReadWhole(log_);
  EXPECT_EQ(log[0].command_line, "\"" + program + "\"" + (c.received.empty() ? "" : " " + c.received));
  EXPECT_EQ(log[0].args, c.args);
  EXPECT_EQ(log[0].cwd, Path("my tools"));
  ASSERT_GE(report.size(), 3u);
  EXPECT_TRUE(Has(report[2], "\"" + program + "\"" + (c.received.empty() ? "" : " " + c.received))) << report[2];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    ::testing::Values(
        LineCase{"none", "", "", {}},
        LineCase{"quotes and blanks", R"(a "b c" d\"e)", R"(a "b c" d\"e)", {"a", "b c", "d\"e"}},
        LineCase{"blanks kept", "  x   y  ", "  x   y  ", {"x", "y"}},
        LineCase{"folder with a trailing backslash", R"("C:\My Files\\" -v)", R"("C:\My Files\\" -v)",
                 {"C:\\My Files\\", "-v"}},
        LineCase{"date put in", "-d yymmdd \"out yymmdd.txt\"", "-d 261215 \"out 261215.txt\"",
                 {"-d", "261215", "out 261215.txt"}},
        // 表 is 0x95 0x5C: its second byte is no backslash before the quote.
        LineCase{"double-byte", "\"\x95\x5C\" \x95\x5C\x8E\xA6", "\"表\" 表示", {"表", "表示"}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// Sequential rows wait for the previous end, an independent row keeps its
// delay from the previous start, and a row that cannot start is reported
// while the rest go on.
TEST_F(Win32SessionTest, RowsKeepTheirDelaysAndGoOnAfterAMissingProgram) {
  SetRow(1, kProbe, "row1 sleep=300");
  SetRow(2, kProbe, "row2 sleep=1500");         // after row 1 has ended
  SetRow(3, kProbe, "row3 sleep=200", true, 1);  // 1 minute after row 2 started
  SetRow(4, "C:\\nonexistent\\missing.exe", "");
  SetRow(5, kProbe, R"(row5 "two words")");     // after row 4, which failed
  // A minute is 500 ms here, well above the start-up time of a program under Wine.
  ASSERT_EQ(Run(120.0), runner::kExitRowFailed);
  const auto *r1e = Find(log, "end", "row1"), *r2s = Find(log, "start", "row2"), *r2e = Find(log, "end", "row2");
  const auto *r3s = Find(log, "start", "row3"), *r3e = Find(log, "end", "row3"), *r5s = Find(log, "start", "row5");
  ASSERT_TRUE(r1e && r2s && r2e && r3s && r3e && r5s) << runner_test::ReadWhole(log_);
  EXPECT_GE(r2s->ns, r1e->ns) << "row 2 waits for row 1 to end";
  // The delay is counted on the runner's clock from its own start of row 2
  // (a program's first instruction comes a varying time later under Wine).
  ASSERT_GE(report.size(), 5u);
  EXPECT_GE(ClockSeconds(report[4]) - ClockSeconds(report[3]), 60) << report[3] << "\n" << report[4];
  EXPECT_LT(r3s->ns, r2e->ns) << "row 3 does not wait for row 2 to end";
  EXPECT_GE(r5s->ns, r3e->ns) << "row 5 follows row 4, which followed row 3";
  EXPECT_EQ(r5s->args, (std::vector<std::string>{"row5", "two words"}));
  EXPECT_EQ(r5s->cwd, kProbe.substr(0, kProbe.rfind('\\'))) << "started in its own folder";

  ASSERT_GE(report.size(), 8u);
  EXPECT_EQ(report[0], "実行しました");
  EXPECT_TRUE(Has(report[2], "終了しました（終了コード 0）: " + kProbe + " row1 sleep=300")) << report[2];
  EXPECT_EQ(report[5], "ＰＧＭ4: 起動できませんでした（ファイルが見つかりません）: C:\\nonexistent\\missing.exe");
  EXPECT_TRUE(Has(report[6], kProbe + " row5 \"two words\"")) << report[6];
  EXPECT_TRUE(power_.requests.empty());
}

// A bare name is looked for beside the runner and on PATH, never in the
// current folder: a same-named program planted there does not run.
TEST_F(Win32SessionTest, BareNameIsNotTakenFromTheCurrentFolder) {
  CopyProbe("planted_probe.exe");
  SetRow(1, "planted_probe.exe", "planted");
  ASSERT_EQ(Run(), runner::kExitRowFailed);
  EXPECT_TRUE(log.empty()) << runner_test::ReadWhole(log_);
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[2],
            "ＰＧＭ1: 起動できませんでした（プログラムが見つかりません（vornakx のフォルダと PATH の中を探しました））: "
            "planted_probe.exe planted");
  // On PATH it is found, also without its ".exe".
  const std::wstring old_path(32767, L'\0');
  std::wstring saved = old_path;
  saved.resize(GetEnvironmentVariableW(L"PATH", saved.data(), 32767));
  const std::string tools = fs::path(CopyProbe("tools\\path_probe.exe")).parent_path().string();
  SetEnvironmentVariableW(L"PATH", (runner::win32::Wide(tools) + L";" + saved).c_str());
  SetRow(1, "path_probe", "on_path exit=7");
  const int status = Run();
  SetEnvironmentVariableW(L"PATH", saved.c_str());
  EXPECT_EQ(status, runner::kExitOk);
  ASSERT_NE(Find(log, "start", "on_path"), nullptr) << runner_test::ReadWhole(log_);
  EXPECT_EQ(Find(log, "start", "on_path")->command_line, "\"" + tools + "\\path_probe.exe\" on_path exit=7");
  EXPECT_TRUE(Has(report[2], "終了しました（終了コード 7）")) << report[2];
}

// The report is CP932 with CR LF, and the history keeps the run.
TEST_F(Win32SessionTest, ReportAndHistory) {
  SetRow(1, kProbe, "row1");
  ASSERT_EQ(Run(), runner::kExitOk);
  const std::string bytes = ReadText("errormsg.txt");
  EXPECT_EQ(bytes.rfind(ui::Sj("実行しました") + "\r\n", 0), 0u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
  }
  EXPECT_NE(std::find(report.begin(), report.end(), "作業フォルダ: " + dir_), report.end());
  const std::string history = ui::ToUtf8(ReadText("vornakx_history.txt"));
  EXPECT_TRUE(Has(history, "実行しました")) << history;
  ASSERT_EQ(Run(), runner::kExitOk);
  const auto runs = runner::History(10);
  EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const std::string& l) { return l.rfind("====", 0) == 0; }), 2)
      << "two runs in the history";
}

// After all programs have ended the power request comes after the
// 60-second warning; a test run never asks for it.
TEST_F(Win32SessionTest, PowerRequestAfterAllEndedButNeverInATestRun) {
  Line(lines_, 35) = "syuryo1";
  Line(lines_, 46) = "true";
  SetRow(1, kProbe, "row1 sleep=100");
  ASSERT_EQ(Run(), runner::kExitOk);
  EXPECT_EQ(power_.requests, std::vector<runner::PowerAction>{runner::PowerAction::PowerOff});
  EXPECT_TRUE(Has(report.at(7), "電源を切る要求をしました")) << report.at(7);

  power_.requests.clear();
  WriteText("tstjikko.dat", "");
  ASSERT_EQ(Run(), runner::kExitOk);
  EXPECT_TRUE(power_.requests.empty());
  EXPECT_FALSE(Exists("tstjikko.dat")) << "the marker is used up";
}

}  // namespace
