// vornakx.exe itself under Windows: its text options through redirected
// output, a real run, the lock against a second runner, and --cancel of
// a runner that waits to power off (the recording power: nothing is ever
// powered off).
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "runner/cli.h"
#include "runner/session.h"
#include "runner/win32/windows_win32.h"
#include "win32_test_support.h"

namespace {

using runner_test::Line;

const std::string kVornakx = runner_test::WinPath(VORNAKX_EXE);
const std::string kFakePower = runner_test::WinPath(VORNAKX_FAKE_POWER_EXE);
const std::string kProbe = runner_test::WinPath(RUNNER_PROBE);

class Win32RunnerTest : public runner_test::TempDirTest {
 protected:
  runner_test::Started Start(const std::string& exe, const std::string& args, const std::string& tag) {
    return runner_test::StartProgram("\"" + exe + "\"" + (args.empty() ? "" : " " + args), Path(".out" + tag),
                                     Path(".err" + tag));
  }
  runner_test::Finished Run(const std::string& exe, const std::string& args) {
    runner_test::Started s = Start(exe, args, "run");
    return runner_test::Finish(s);
  }
  // Polls a real condition, bounded: true once it holds.
  static bool WaitFor(const std::function<bool()>& condition, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }
  bool ReportHas(const std::string& part) const {
    for (const auto& l : ReportLines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

// Text lines end in CR LF, as Windows text does.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(Win32RunnerTest, TextOptionsPrintThroughRedirectedOutput) {
  const auto version = Run(kVornakx, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vornakx 1.0\r\n");
  const auto help = Run(kVornakx, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, Crlf(runner::kUsage)) << "UTF-8, whole";
  const auto bad = Run(kVornakx, "--bogus");
  EXPECT_EQ(bad.status, runner::kExitUsage);
  EXPECT_NE(bad.err.find("--bogus"), std::string::npos) << bad.err;
  const auto explain = Run(kVornakx, "--explain --at \"2026-12-15 10:00\"");
  EXPECT_EQ(explain.status, runner::kExitBadSettings) << explain.out;
  EXPECT_NE(explain.out.find("kidodata.dat"), std::string::npos) << explain.out;
}

// As the editor's test run starts it: the marker, the probe with its
// arguments, the report and the history.
TEST_F(Win32RunnerTest, RunsTheProgramsAndReports) {
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", runner::win32::Wide(Path("probe.log")).c_str());
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "0";
  Line(lines, 16) = kProbe;
  Line(lines, 21) = "first \"a b\"";
  Line(lines, 17) = kProbe;
  Line(lines, 22) = "second exit=3";
  WriteSettings(lines);
  WriteText("tstjikko.dat", "");
  const auto r = Run(kVornakx, "");
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", nullptr);
  EXPECT_EQ(r.status, runner::kExitOk) << r.err;
  const auto log = runner_test::ReadProbeLog(Path("probe.log"));
  ASSERT_NE(Find(log, "start", "first"), nullptr) << ReadText("probe.log");
  EXPECT_EQ(Find(log, "start", "first")->command_line, "\"" + kProbe + "\" first \"a b\"");
  ASSERT_NE(Find(log, "start", "second"), nullptr);
  EXPECT_FALSE(Exists("tstjikko.dat"));
  const auto report = ReportLines();
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[0], "テスト実行しました（起動条件の判定はしていません）");
  EXPECT_NE(report[3].find("終了しました（終了コード 3）"), std::string::npos) << report[3];
  EXPECT_TRUE(Exists("vornakx_history.txt"));
  const auto history = Run(kVornakx, "--history 1");
  EXPECT_NE(history.out.find("テスト実行しました"), std::string::npos) << history.out;
}

// A runner (with the recording power) that waits for a power-off two
// hours away, with nothing to start.
class WaitingRunnerTest : public Win32RunnerTest {
 protected:
  runner_test::Started StartWaitingRunner() {
    auto lines = runner_test::FreshLines();
    Line(lines, 35) = "syuryo2";
    const std::time_t t = std::time(nullptr) + 2 * 3600;
    std::tm tm = *std::localtime(&t);
    char hhmm[8];
    std::strftime(hhmm, sizeof hhmm, "%H:%M", &tm);
    Line(lines, 36) = hhmm;
    WriteSettings(lines);
    SetEnvironmentVariableW(L"VORNAKX_FAKE_POWER_LOG", runner::win32::Wide(Path("power.log")).c_str());
    runner_test::Started first = Start(kFakePower, "", "first");
    EXPECT_TRUE(WaitFor([&] { return ReportHas("実行しました"); })) << ReadText(".errfirst");
    return first;
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"VORNAKX_FAKE_POWER_LOG", nullptr);
    Win32RunnerTest::TearDown();
  }
};

// The second runner reports the first and does nothing; --cancel reaches the
// first through the folder's event, which ends without powering off; then
// there is no runner to cancel.
TEST_F(WaitingRunnerTest, BusyThenCancel) {
  runner_test::Started first = StartWaitingRunner();
  const auto busy = Run(kFakePower, "");
  EXPECT_EQ(busy.status, runner::kExitBusy) << busy.err;
  auto report = ReportLines();
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[0], "実行しませんでした（この作業フォルダでは既に別の vornakx が動いています）");
  EXPECT_NE(report[1].find(" から"), std::string::npos) << "the holder's start is read: " << report[1];

  const auto cancel = Run(kVornakx, "--cancel");
  EXPECT_EQ(cancel.status, runner::kExitOk) << cancel.out;
  const auto r = runner_test::Finish(first);
  EXPECT_EQ(r.status, runner::kExitOk) << r.err;
  EXPECT_TRUE(ReportHas("取り消しました")) << ReportLines().at(0);
  EXPECT_TRUE(ReportHas("終了処理: 行いません（取り消しのため）"));
  EXPECT_FALSE(Exists("power.log"));
  const auto none = Run(kVornakx, "--cancel");
  EXPECT_EQ(none.status, runner::kExitNotDone);
  EXPECT_NE(none.out.find("動いている vornakx はありません"), std::string::npos) << none.out;
}

// A cancel meant for another folder does not reach this runner.
TEST_F(WaitingRunnerTest, CancelInAnotherFolderDoesNotReachIt) {
  runner_test::Started first = StartWaitingRunner();
  const std::string other = Path("other");
  std::filesystem::create_directory(other);
  std::filesystem::current_path(other);
  const auto elsewhere = Run(kVornakx, "--cancel");
  std::filesystem::current_path(dir_);
  EXPECT_EQ(elsewhere.status, runner::kExitNotDone) << elsewhere.out;
  EXPECT_EQ(WaitForSingleObject(first.process, 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "still waiting";
  EXPECT_EQ(Run(kVornakx, "--cancel").status, runner::kExitOk);
  EXPECT_EQ(runner_test::Finish(first).status, runner::kExitOk);
}

// The runner's own windows answer for the run: 今すぐ起動 in the countdown
// starts the program long before its 30 seconds, and 中止 in the waiting
// window of a timer start cancels the run; the waiting window minimises
// itself a few seconds after it appeared (line 40 "true", line 45 "false").
TEST_F(Win32RunnerTest, CountdownAndWaitingWindowsAnswerForTheRun) {
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", runner::win32::Wide(Path("probe.log")).c_str());
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "30";
  Line(lines, 16) = kProbe;
  Line(lines, 21) = "windowed";
  WriteSettings(lines);
  WriteText("tstjikko.dat", "");
  const auto t0 = std::chrono::steady_clock::now();
  runner_test::Started counting = Start(kVornakx, "", "count");
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    window = runner_test::WindowOf(GetProcessId(counting.process), runner::win32::kCountdownClass);
    return window != nullptr;
  }));
  SendMessageW(GetDlgItem(window, runner::win32::kIdStartNow), BM_CLICK, 0, 0);
  const auto counted = runner_test::Finish(counting);
  EXPECT_EQ(counted.status, runner::kExitOk) << counted.err;
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(25));
  EXPECT_NE(Find(runner_test::ReadProbeLog(Path("probe.log")), "start", "windowed"), nullptr);

  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  if (local.tm_hour == 23 && local.tm_min >= 55) GTEST_SKIP() << "a timer start later today needs a few minutes";
  DeleteFileW(runner::win32::Wide(Path("probe.log")).c_str());
  Line(lines, 10) = "false";
  Line(lines, 13) = "23:59";
  WriteSettings(lines);
  runner_test::Started waiting = Start(kVornakx, "", "wait");
  window = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    window = runner_test::WindowOf(GetProcessId(waiting.process), runner::win32::kWaitingClass);
    return window != nullptr;
  }));
  EXPECT_TRUE(WaitFor([&] { return IsIconic(window) != FALSE; }));
  EXPECT_TRUE(ReportHas("待機画面: 表示して 3 秒後に最小化（40 行目「自動最小化する」）"));
  ShowWindow(window, SW_RESTORE);
  SendMessageW(GetDlgItem(window, runner::win32::kIdCancel), BM_CLICK, 0, 0);
  const auto waited = runner_test::Finish(waiting);
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", nullptr);
  EXPECT_EQ(waited.status, runner::kExitOk) << waited.err;
  EXPECT_TRUE(ReportHas("待機画面の［中止］で取り消されました")) << ReportLines().at(0);
  EXPECT_FALSE(Exists("probe.log"));
}

}  // namespace
