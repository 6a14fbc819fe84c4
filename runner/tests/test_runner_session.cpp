// Whole runs in a temporary directory with real child processes (the
// probe records its arguments, directory and start time) and a clock that
// runs 600 times faster (a minute of delay is 100 ms).
#include <fcntl.h>
#include <sys/file.h>

#include <csignal>
#include <ctime>
#include <deque>
#include <functional>

#include "runner/posix/signals.h"
#include "runner/runner_platform.h"
#include "runner/session.h"
#include "runner_test_support.h"

namespace {

using runner::CountdownAnswer;
using runner_test::At;
using runner_test::Line;

// With a factor of 600, one clock minute (60,000 ms) passes in 60,000 / 600 = 100 ms of real time,
// which is the figure kMinuteNs holds.
constexpr double kFast = 600.0;
// Real-time length of one clock minute under kFast. Timing checks compare probe timestamps against
// fractions of it to leave room for start-up jitter.
constexpr long long kMinuteNs = 100'000'000;  // one clock minute in real time

// Stands in for the countdown before a program or before powering off. It records each request and
// answers from a queue. For Elapsed it really spends the requested seconds on the clock, so the
// session sees time pass as it would with a real countdown.
class RecordingCountdown : public runner::Countdown {
 public:
  explicit RecordingCountdown(runner::Clock& clock) : clock_(clock) {}
  // The hook runs after the request is recorded and before any answer, so a test can snapshot the
  // report or raise a signal at the exact moment of a given countdown.
  CountdownAnswer Run(const runner::CountdownRequest& r) override {
    requests.push_back(r);
    if (on_request) on_request();
    // An empty queue means every countdown runs out. That is why tests that never fill answers_
    // still see countdowns elapse normally.
    CountdownAnswer a = CountdownAnswer::Elapsed;
    if (!answers.empty()) {
      a = answers.front();
      answers.pop_front();
    }
    // Only Elapsed consumes clock time; Cancel and StartNow return at once. At 600x a 60-second
    // warning costs 100 ms of real time.
    if (a == CountdownAnswer::Elapsed) {
      // The seconds are widened to int64_t before the multiply. The loop repeats until the clock
      // reaches the end, so an early return from WaitUntil cannot shorten the countdown.
      const int64_t end = clock_.NowMs() + int64_t{r.seconds} * 1000;
      while (clock_.NowMs() < end) clock_.WaitUntil(end);
    }
    return a;
  }
  // Copied out by RunWith after the session, because this countdown is a local of RunWith.
  std::vector<runner::CountdownRequest> requests;
  // Consumed front first, one answer per request, in the order the session asks.
  std::deque<CountdownAnswer> answers;
  // Optional; empty by default, in which case Run skips it.
  std::function<void()> on_request;

 private:
  // Held by reference, so the clock must outlive this object; RunWith and the tests keep both in
  // the same scope.
  runner::Clock& clock_;
};

// Records every wait of a timer start with the clock's time of it; answers
// from a queue, and once the queue is empty waits on the clock like the
// unseen wait.
class RecordingWaiting : public runner::Waiting {
 public:
  // The clock is shared with the session, so waits here advance the same time the session reads.
  explicit RecordingWaiting(runner::Clock& clock) : clock_(clock) {}
  // NoDisplay sets this to false, and the report must then say that no window is shown.
  bool ShowsWindow() override { return window; }
  // The request and the clock time are recorded before the hook, so a hook that snapshots the
  // report sees the state at the start of this wait.
  runner::WaitAnswer Wait(const runner::WaitRequest& r) override {
    requests.push_back(r);
    at.push_back(clock_.NowMs());
    if (on_wait) on_wait();
    // With no queued answer it waits on the clock up to the requested instant and reports Reached.
    // On a FakeClock this moves time to at_ms, e.g. from 10:01:30 to 10:03.
    if (answers.empty()) {
      clock_.WaitUntil(r.at_ms);
      return runner::WaitAnswer::Reached;
    }
    // Queued answers return without touching the clock. A queued Reached is therefore an early
    // return that the session must catch by reading the clock itself.
    const runner::WaitAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Returned by ShowsWindow; true unless a test clears it.
  bool window = true;
  std::vector<runner::WaitRequest> requests;
  // Clock time of each wait, parallel to requests.
  std::vector<int64_t> at;
  // Answers consumed front first; once empty, each wait runs until its instant.
  std::deque<runner::WaitAnswer> answers;
  // Called on every wait; tests use it to snapshot the report or to raise SIGUSR1.
  std::function<void()> on_wait;

 private:
  // Held by reference; the clock must outlive this object.
  runner::Clock& clock_;
};

// Records every request and the clock's time of it; never powers off.
class RecordingPower : public runner::Power {
 public:
  // Records the action and, if a clock is attached, its time. It returns an empty string and does
  // nothing else.
  std::string Request(runner::PowerAction a) override {
    requests.push_back(a);
    // The clock pointer is set only while RunWith runs, or by hand in the headless test. Requests
    // made outside those windows have no time entry.
    if (clock) at.push_back(clock->NowMs());
    return "";
  }
  // Compared whole against expected vectors, so both order and count matter.
  std::vector<runner::PowerAction> requests;
  // Times of requests in ms; the clock table compares at[0] to an exact UTC instant.
  std::vector<int64_t> at;
  // Left null between runs so it never points at a clock that has gone out of scope.
  runner::Clock* clock = nullptr;
};

// Each test runs in a temporary directory with the settings lines kept in lines_. Every run writes
// them out, runs a whole session and then collects the probe log and the report.
class SessionTest : public runner_test::TempDirTest {
 protected:
  // The probe log path is exported before any run, so every child probe inherits it and appends
  // its start and end records there.
  void SetUp() override {
    TempDirTest::SetUp();
    // Used for the environment variable and for reading the log after each run.
    log_ = Path("probe.log");
    ::setenv("RUNNER_PROBE_LOG", log_.c_str(), 1);
    lines_ = runner_test::FreshLines();
    Line(lines_, 15) = "0";
  }
  // Unsets the variable before the temporary directory goes, so no later test inherits a log path
  // into a removed directory.
  void TearDown() override {
    ::unsetenv("RUNNER_PROBE_LOG");
    TempDirTest::TearDown();
  }
  // Row n (1..5) starts the probe with these arguments.
  void SetRow(int n, const std::string& args, bool independent = false, int delay = 0) {
    Line(lines_, 15 + n) = RUNNER_PROBE;
    Line(lines_, 20 + n) = args;
    if (n > 1) {
      Line(lines_, 29 + n) = independent ? "true" : "false";
      Line(lines_, 39 + n) = std::to_string(delay);
    }
  }
  // ScaledClock starts at the given local time and runs factor times faster than real time.
  int Run(const char* start = "2026-12-15 10:00", double factor = kFast) {
    runner::ScaledClock clock(At(start), factor);
    return RunWith(clock);
  }
  // Settings are written at every run, so changes to lines_ between two runs in one test take
  // effect. The countdown is built fresh from a copy of answers_, so the queue can be reused.
  int RunWith(runner::Clock& clock) {
    WriteSettings(lines_);
    RecordingCountdown countdown(clock);
    countdown.answers = answers_;
    countdown.on_request = on_countdown_;
    // Set only for the duration of the session; it is cleared after RunSession returns, because
    // the clock may be a local of the caller.
    power_.clock = &clock;
    // The scope spans the whole RunSession call. The stop-signal and --cancel tests raise signals
    // inside it and still get a status back.
    runner::posix::SignalScope signals;
    // waiting_ stays null unless a timer test or a test of its own points it at a
    // RecordingWaiting.
    runner::Services services{files_, clock, countdown, power_, interrupts_, waiting_};
    const int status = runner::RunSession(services);
    power_.clock = nullptr;
    // Results are copied out before the locals go out of scope. The probe log and report are then
    // read once, so assertions see the state at the end of the run.
    countdown_requests_ = countdown.requests;
    log = runner_test::ReadProbeLog(log_);
    report = ReportLines();
    return status;
  }

  // Real file access on the temporary directory; the report, lock, marker and history are real
  // files.
  runner::RunnerPlatform files_;
  // Real signal-based interrupts, so raised SIGTERM and SIGUSR1 reach the session.
  runner::posix::PosixInterrupts interrupts_;
  runner::Waiting* waiting_ = nullptr;
  RecordingPower power_;
  std::deque<CountdownAnswer> answers_;
  std::function<void()> on_countdown_;
  std::vector<runner::CountdownRequest> countdown_requests_;
  std::vector<std::string> lines_;
  std::string log_;
  // Parsed probe records; Find looks up a start or end record by its first argument.
  std::vector<runner_test::ProbeRecord> log;
  // Report lines by position: 0 is the outcome, 1 the reason, 2 to 6 rows 1 to 5, and 7 the
  // shutdown line, as the assertions across this file use them.
  std::vector<std::string> report;
};

// Substring check used for report lines whose times vary from run to run.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(SessionTest, RowsWaitKeepTheirDelayAndGoOnAfterAMissingProgram) {
  SetRow(1, "row1 sleep=300");
  SetRow(2, "row2 sleep=1500");                    // after row 1 has ended
  SetRow(3, "row3 sleep=200", true, 1);            // 1 minute after row 2 started, not waiting for its end
  // Row 4's program line (15+4) is set directly, so the row has no arguments and a path that
  // cannot exist.
  Line(lines_, 19) = "/nonexistent/missing.exe";   // row 4 after row 3 has ended: cannot be started
  // The raw string keeps the quotes and backslash for the runner's own argument splitting. The
  // expected argv is row5, "two words" and a"b.
  SetRow(5, R"(row5 "two words" a\"b)");           // after row 4, which failed
  // A minute is 500 ms here, well above the start-up jitter of a busy machine.
  constexpr double kSlower = 120.0;
  // At 120x a minute is 60 s / 120 = 0.5 s, i.e. 500,000,000 ns.
  constexpr long long kSlowMinuteNs = 500'000'000;
  // The session still runs to the end after the failed row; the failure shows only in the exit
  // status and the report.
  ASSERT_EQ(Run("2026-12-15 10:00", kSlower), runner::kExitRowFailed) << "row 4 could not be started";

  const auto *r1s = Find(log, "start", "row1"), *r1e = Find(log, "end", "row1");
  const auto *r2s = Find(log, "start", "row2"), *r2e = Find(log, "end", "row2");
  const auto *r3s = Find(log, "start", "row3"), *r3e = Find(log, "end", "row3");
  const auto* r5s = Find(log, "start", "row5");
  ASSERT_TRUE(r1s && r1e && r2s && r2e && r3s && r3e && r5s) << ReadText("probe.log");
  EXPECT_GE(r2s->ns, r1e->ns) << "row 2 waits for row 1 to end";
  // 80% of a minute (400 ms here) allows for start-up time while still proving the delay was kept
  // rather than skipped.
  EXPECT_GE(r3s->ns - r2s->ns, kSlowMinuteNs * 8 / 10) << "row 3 keeps its delay of one minute";
  EXPECT_LT(r3s->ns, r2e->ns) << "row 3 does not wait for row 2 to end";
  EXPECT_GE(r5s->ns, r3e->ns) << "row 5 follows row 4, which followed row 3";
  EXPECT_EQ(r5s->args, (std::vector<std::string>{"row5", "two words", "a\"b"}));
  // Row 5 has no folder line, so it is expected to start in the directory holding its program.
  const std::string probe_dir = std::filesystem::path(RUNNER_PROBE).parent_path();
  EXPECT_EQ(r5s->cwd, probe_dir) << "started in its own directory";

  // The report always has at least the outcome, reason and five row lines.
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(report[0], "実行しました");
  EXPECT_TRUE(Has(report[1], "即時起動の時間帯 00:00～23:59 の条件を満たしています。本日 12/15（火曜日）10:00"))
      << report[1];
  EXPECT_TRUE(Has(report[2], "ＰＧＭ1: 10:00:")) << report[2];
  EXPECT_TRUE(Has(report[2], "終了しました（終了コード 0）: " + std::string(RUNNER_PROBE) + " row1 sleep=300"))
      << report[2];
  EXPECT_TRUE(Has(report[4], "ＰＧＭ3:")) << report[4];
  EXPECT_EQ(report[5], "ＰＧＭ4: 起動できませんでした（ファイルが見つかりません）: /nonexistent/missing.exe");
  // The report quotes the arguments back, so a"b comes back as "a\"b" in quotes.
  EXPECT_TRUE(Has(report[6], "row5 \"two words\" \"a\\\"b\"")) << report[6];
  EXPECT_EQ(report[7], "終了処理: コンピュータの電源は切りません（35 行目 syuryo3）");
  EXPECT_TRUE(power_.requests.empty());
}

// What the editor shows is the first report: written once the first program
// has been tried, telling what each row will do.
TEST_F(SessionTest, FirstReportComesWithTheFirstStartAndTellsThePlan) {
  // A one-second countdown before each program gives the hook a moment before every start. seen[0]
  // comes from before row 1 and seen[1] from before row 2.
  Line(lines_, 15) = "1";
  SetRow(1, "row1 sleep=400");
  SetRow(2, "row2", true, 1);
  SetRow(3, "row3");
  SetRow(5, "row5", true, 2);
  // One report snapshot per countdown, taken inside the countdown before the program starts.
  std::vector<std::vector<std::string>> seen;  // the report at each countdown
  on_countdown_ = [&] { seen.push_back(ReportLines()); };
  ASSERT_EQ(Run(), runner::kExitOk);
  ASSERT_GE(seen.size(), 2u);
  // The report file appears only once the first program has been tried.
  EXPECT_TRUE(seen[0].empty()) << "no report before the first program was tried";
  const auto& first = seen[1];
  ASSERT_GE(first.size(), 8u);
  EXPECT_EQ(first[0], "実行しました");
  EXPECT_TRUE(Has(first[2], "ＰＧＭ1: 10:00:")) << first[2];
  EXPECT_TRUE(Has(first[2], " に起動しました: " + std::string(RUNNER_PROBE) + " row1 sleep=400")) << first[2];
  // Only the hour and the first minute digit are fixed, because the planned time depends on when
  // row 1 actually started.
  EXPECT_TRUE(Has(first[3], "ＰＧＭ2: 10:0")) << first[3];
  EXPECT_TRUE(Has(first[3], " 頃に起動します（ＰＧＭ1 の起動から 1 分後）: ")) << first[3];
  EXPECT_TRUE(Has(first[4], "ＰＧＭ3: ＰＧＭ2 の終了を待ってから起動します: ")) << first[4];
  EXPECT_EQ(first[5], "ＰＧＭ4: 設定なし");
  // Row 5 counts its 2 minutes from row 4's start even though row 4 has no program.
  EXPECT_TRUE(Has(first[6], "ＰＧＭ5: ＰＧＭ4 の起動から 2 分後に起動します: ")) << first[6];
}

// Each case holds the countdown seconds, the beep seconds and the expected beeps. 5 s with beeps
// in the last 2 gives 2 beeps. 3 s with 10 beep seconds gives only 3, one per second available. 0
// beep seconds gives none, and a 0-second countdown gives none and takes no time.
TEST(HeadlessCountdown, WaitsTheSecondsAndBeepsInTheLastOnes) {
  struct Case {
    int seconds, beep, beeps;
  };
  for (const Case c : {Case{5, 2, 2}, Case{3, 10, 3}, Case{4, 0, 0}, Case{0, 5, 0}}) {
    // The fake clock starts at an arbitrary large ms value; only the difference from it is
    // checked.
    runner_test::FakeClock clock(1'000'000'000'000);
    // Nothing can interrupt this countdown, so every case must end as Elapsed.
    runner::NoInterrupts none;
    int beeps = 0;
    runner::HeadlessCountdown countdown(clock, none, [&] { ++beeps; });
    runner::CountdownRequest r;
    r.seconds = c.seconds;
    r.beep_seconds = c.beep;
    EXPECT_EQ(countdown.Run(r), CountdownAnswer::Elapsed);
    // The countdown must advance the clock by exactly its seconds, no more and no less.
    EXPECT_EQ(clock.NowMs() - 1'000'000'000'000, int64_t{c.seconds} * 1000);
    EXPECT_EQ(beeps, c.beeps) << c.seconds << "/" << c.beep;
  }
}

TEST_F(SessionTest, CountsDownBeforeEachProgramAndACancelledRowIsSkipped) {
  Line(lines_, 15) = "3";
  Line(lines_, 14) = "2";
  SetRow(1, "row1");
  SetRow(2, "row2");
  SetRow(3, "row3");
  answers_ = {CountdownAnswer::Elapsed, CountdownAnswer::Cancel, CountdownAnswer::StartNow};
  ASSERT_EQ(Run(), runner::kExitOk);
  // One request per configured row, including the cancelled one.
  ASSERT_EQ(countdown_requests_.size(), 3u);
  EXPECT_EQ(countdown_requests_[0].title, "ＰＧＭ1 を実行します");
  EXPECT_EQ(countdown_requests_[0].seconds, 3);
  EXPECT_EQ(countdown_requests_[0].beep_seconds, 2);
  EXPECT_FALSE(countdown_requests_[0].shutdown);
  EXPECT_TRUE(Find(log, "start", "row1"));
  EXPECT_FALSE(Find(log, "start", "row2"));
  EXPECT_TRUE(Find(log, "start", "row3"));
  EXPECT_TRUE(Has(report[3], "ＰＧＭ2: 開始前の確認画面で取り消されました")) << report[3];
  // Row 4 is empty, so it gets no countdown and its report line says it has no setting.
  EXPECT_EQ(report[5], "ＰＧＭ4: 設定なし");
}

TEST_F(SessionTest, ReplacesYymmddWithTheStartDate) {
  Line(lines_, 47) = "true";
  SetRow(1, "tag out_yymmdd.log");
  ASSERT_EQ(Run("2027-01-05 10:00"), runner::kExitOk);
  const auto* r = Find(log, "start", "tag");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->args[1], "out_270105.log");
}

TEST_F(SessionTest, WindowsStylePathAndExeSuffixFindTheProgram) {
  const std::filesystem::path probe(RUNNER_PROBE);
  std::string dir = probe.parent_path().string();
  // Turns every slash of the real folder into a backslash.
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
  Line(lines_, 16) = probe.filename().string() + ".exe";
  Line(lines_, 26) = dir;
  Line(lines_, 21) = "win";
  ASSERT_EQ(Run(), runner::kExitOk);
  ASSERT_TRUE(Find(log, "start", "win")) << report[2];
  EXPECT_TRUE(Has(report[2], "起動し")) << report[2];
}

TEST_F(SessionTest, NotRunStartsNothingAndSaysWhy) {
  Line(lines_, 1) = "true";
  Line(lines_, 2) = "12/24";
  // Power-off after all work is configured, but since nothing ran no power request may follow.
  Line(lines_, 35) = "syuryo1";
  SetRow(1, "row1");
  ASSERT_EQ(Run(), runner::kExitOk);
  EXPECT_TRUE(log.empty());
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(report[0], "実行しませんでした（起動条件を満たしていません）");
  EXPECT_EQ(report[1], "起動日 12/24 ではありません。本日 12/15（火曜日）10:00");
  EXPECT_TRUE(Has(report[2], "ＰＧＭ1: 起動しません（")) << report[2];
  EXPECT_EQ(report[3], "ＰＧＭ2: 設定なし");
  EXPECT_TRUE(power_.requests.empty());
}

// The report bytes must begin with the CP932 form of the outcome line. Every LF in them must have
// a CR before it.
TEST_F(SessionTest, ReportIsCp932WithCrLf) {
  SetRow(1, "row1");
  ASSERT_EQ(Run(), runner::kExitOk);
  const std::string bytes = ReadText("errormsg.txt");
  // rfind with position 0 checks for a prefix only.
  EXPECT_EQ(bytes.rfind(ui::Sj("実行しました") + "\r\n", 0), 0u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
    }
  }
}

// With the marker present the run is a test run. The marker is deleted, the failing date condition
// is ignored and the already recorded day does not stop the start. Power-off is not carried out
// and there is no warning.
TEST_F(SessionTest, TestRunDeletesTheMarkerSkipsConditionsAndNeverShutsDown) {
  WriteText("tstjikko.dat", "marker\r\n");
  WriteText("vornakx_day.dat", "2026-12-15\r\n");
  Line(lines_, 1) = "true";
  Line(lines_, 2) = "01/01";   // would not hold
  Line(lines_, 38) = "true";   // and today is already recorded
  Line(lines_, 35) = "syuryo1";
  SetRow(1, "row1");
  ASSERT_EQ(Run(), runner::kExitOk);
  EXPECT_FALSE(Exists("tstjikko.dat"));
  EXPECT_TRUE(Find(log, "start", "row1"));
  EXPECT_TRUE(power_.requests.empty());
  EXPECT_TRUE(countdown_requests_.empty()) << "no shutdown warning either";
  EXPECT_EQ(report[0], "テスト実行しました（起動条件の判定はしていません）");
  EXPECT_TRUE(Has(report[7], "テスト実行のため行いません（本番ではすべての作業が終わったら")) << report[7];
  // The day record written before the run is left unchanged, so a test run does not count as the
  // day's run.
  EXPECT_EQ(ReadText("vornakx_day.dat"), "2026-12-15\r\n");
}

// One row of the shutdown table. line35 selects the end mode, line46 selects power-off (true) or
// reboot (false), and warning is the answer to the 60-second warning.
struct ShutdownCase {
  const char* name;
  const char* line35;
  const char* line46;
  CountdownAnswer warning;
  std::vector<runner::PowerAction> expected;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const ShutdownCase& c, std::ostream* os) { *os << c.name; }


// Each instance is a full SessionTest with one ShutdownCase.
class ShutdownTable : public SessionTest, public ::testing::WithParamInterface<ShutdownCase> {};

// With syuryo1 the session waits for every program to end, then gives exactly one 60-second
// countdown marked as shutdown. A Cancel there leaves power alone; syuryo3 gives neither warning
// nor request.
TEST_P(ShutdownTable, AfterAllProgramsEnded) {
  const ShutdownCase& c = GetParam();
  Line(lines_, 35) = c.line35;
  Line(lines_, 46) = c.line46;
  SetRow(1, "row1 sleep=100");
  answers_ = {c.warning};
  ASSERT_EQ(Run(), runner::kExitOk);
  EXPECT_EQ(power_.requests, c.expected);
  if (std::string(c.line35) == "syuryo1") {
    ASSERT_EQ(countdown_requests_.size(), 1u);
    EXPECT_TRUE(countdown_requests_[0].shutdown);
    EXPECT_EQ(countdown_requests_[0].seconds, 60);
  } else {
    EXPECT_TRUE(countdown_requests_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShutdownTable,
    ::testing::Values(ShutdownCase{"PowerOff", "syuryo1", "true", CountdownAnswer::Elapsed, {runner::PowerAction::PowerOff}},
                      ShutdownCase{"Reboot", "syuryo1", "false", CountdownAnswer::Elapsed, {runner::PowerAction::Reboot}},
                      ShutdownCase{"Cancelled", "syuryo1", "true", CountdownAnswer::Cancel, {}},
                      ShutdownCase{"Never", "syuryo3", "true", CountdownAnswer::Elapsed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ShutdownAtItsTimeDropsRowsNotYetStarted) {
  Line(lines_, 35) = "syuryo2";
  Line(lines_, 36) = "10:02";
  SetRow(1, "row1 sleep=1500");  // 15 clock minutes, past 10:02
  SetRow(2, "row2");
  ASSERT_EQ(Run("2026-12-15 10:00"), runner::kExitOk);
  // Power-off comes after the 60-second warning: 10:02 plus one minute gives the 10:03 that
  // report[7] shows.
  EXPECT_EQ(power_.requests, std::vector<runner::PowerAction>{runner::PowerAction::PowerOff});
  EXPECT_FALSE(Find(log, "start", "row2"));
  EXPECT_TRUE(Has(report[3], "終了処理のため起動しませんでした")) << report[3];
  EXPECT_TRUE(Has(report[7], "2026-12-15 10:03:")) << report[7];
}

// At 10:00 a shutdown time of 09:59 has already passed today, so it is taken as 09:59 on the next
// day.
TEST_F(SessionTest, ShutdownTimeAlreadyPassedTodayMeansTomorrow) {
  Line(lines_, 35) = "syuryo2";
  Line(lines_, 36) = "09:59";
  SetRow(1, "row1");
  // The run would wait until tomorrow; a test run shows the plan and ends.
  WriteText("tstjikko.dat", "marker\r\n");
  ASSERT_EQ(Run("2026-12-15 10:00"), runner::kExitOk);
  // The test run only reports the planned time; a real run would wait about 24 clock hours.
  EXPECT_TRUE(Has(report[7], "2026-12-16 09:59 に")) << report[7];
  EXPECT_TRUE(power_.requests.empty());
}

// line39 chooses when the once-a-day record is written: false means at the first start, true means
// when all programs have ended.
struct RecordCase {
  const char* name;
  const char* line39;
  bool recorded;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }


// Each instance is a full SessionTest with one RecordCase.
class OnceADayRecord : public SessionTest, public ::testing::WithParamInterface<RecordCase> {};

// The run ends at the shutdown time while row 1 still runs: "when the first
// program was started" has happened, "when all programs have ended" not.
TEST_P(OnceADayRecord, WrittenWhenTheDayCountsAsStarted) {
  Line(lines_, 38) = "true";
  Line(lines_, 39) = GetParam().line39;
  Line(lines_, 35) = "syuryo2";
  // Shutdown at 10:01 while row 1 sleeps 1000 ms (10 clock minutes), so the run ends before row 1
  // does.
  Line(lines_, 36) = "10:01";
  SetRow(1, "row1 sleep=1000");
  ASSERT_EQ(Run("2026-12-15 10:00"), runner::kExitOk);
  EXPECT_EQ(Exists("vornakx_day.dat"), GetParam().recorded);
  if (GetParam().recorded) {
    EXPECT_EQ(ReadText("vornakx_day.dat"), "2026-12-15\r\n");
    // A second start the same day does nothing.
    ::unlink(log_.c_str());
    power_.requests.clear();
    // A second run later the same day is stopped by the record. It starts nothing, and its reason
    // line says so.
    ASSERT_EQ(Run("2026-12-15 11:00"), runner::kExitOk);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Has(report[1], "本日は既に起動済み")) << report[1];
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnceADayRecord,
                         ::testing::Values(RecordCase{"AtFirstStart", "false", true},
                                           RecordCase{"WhenAllEnded", "true", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the record written when all programs have ended, a run whose program ends normally writes
// it.
TEST_F(SessionTest, OnceADayRecordAfterAllEnded) {
  Line(lines_, 38) = "true";
  Line(lines_, 39) = "true";
  SetRow(1, "row1 sleep=50");
  ASSERT_EQ(Run(), runner::kExitOk);
  EXPECT_EQ(ReadText("vornakx_day.dat"), "2026-12-15\r\n");
}

TEST_F(SessionTest, TimerStartWaitsForItsMinute) {
  Line(lines_, 10) = "false";
  Line(lines_, 13) = "10:03";
  SetRow(1, "row1");
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(Run("2026-12-15 10:00"), runner::kExitOk);
  const auto* r = Find(log, "start", "row1");
  ASSERT_TRUE(r);
  // The probe's timestamp is compared on the steady clock with the time taken before Run. The
  // difference includes writing the settings, which only makes it larger.
  const long long waited = r->ns - std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
  // Three minutes at 600x is 300 ms; 90% of it, 270 ms, is the least accepted wait.
  EXPECT_GE(waited, 3 * kMinuteNs * 9 / 10);
  // The reason line tells the time of the start, not of the decision.
  EXPECT_TRUE(Has(report[1], "タイマー起動の時刻 10:03 を待って起動しました。起動 12/15（火曜日）10:03:")) << report[1];
}

// A timer start at 10:03 that waits from 10:01 with a recording waiting
// window; the window's answer decides what happens.
class TimerWaitTest : public SessionTest {
 protected:
  // Every timer test shares the 10:03 timer start and a single row.
  void SetUp() override {
    SessionTest::SetUp();
    Line(lines_, 10) = "false";
    Line(lines_, 13) = "10:03";
    SetRow(1, "row1");
  }
  int RunWaiting() {
    // The fake clock starts at 10:01 plus 30,000 ms, i.e. 10:01:30, so any immediate start shows
    // seconds of :30.
    runner_test::FakeClock clock(runner_test::LocalMs("2026-12-15 10:01") + 30'000);
    RecordingWaiting waiting(clock);
    waiting.window = window_;
    waiting.answers = wait_answers_;
    // Snapshots the report each time the session waits, to check what it says while waiting.
    waiting.on_wait = [&] { reports_while_waiting.push_back(ReportLines()); };
    // Cleared after the run because the waiting object is a local of this method.
    waiting_ = &waiting;
    const int status = RunWith(clock);
    waiting_ = nullptr;
    requests = waiting.requests;
    return status;
  }
  bool window_ = true;
  std::deque<runner::WaitAnswer> wait_answers_;
  std::vector<runner::WaitRequest> requests;
  std::vector<std::vector<std::string>> reports_while_waiting;
};

// One row of the window table. line40 and line45 are the two minimise flags, window is what
// ShowsWindow reports, show is the expected WaitShow, and note is the exact report line expected.
struct ShowCase {
  const char* name;
  const char* line40;
  const char* line45;
  bool window;
  runner::WaitShow show;
  const char* note;  // the report's line about the window
};

// Each instance runs the timer fixture with one ShowCase.
class WaitingWindowShows : public TimerWaitTest, public ::testing::WithParamInterface<ShowCase> {};

// The flags reach the window, and the report says what the window does,
// already while it waits.
TEST_P(WaitingWindowShows, AsLines40And45Say) {
  // The flags and the display state go in; one wait request comes out. It carries the WaitShow,
  // the 10:03 instant, local midnight of the day and the text 10:03.
  const ShowCase& c = GetParam();
  Line(lines_, 40) = c.line40;
  Line(lines_, 45) = c.line45;
  window_ = c.window;
  ASSERT_EQ(RunWaiting(), runner::kExitOk);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].show, c.show);
  EXPECT_EQ(requests[0].at_ms, runner_test::LocalMs("2026-12-15 10:03"));
  EXPECT_EQ(requests[0].day_start_ms, runner_test::LocalMs("2026-12-15 00:00"));
  EXPECT_EQ(requests[0].start_text, "10:03");
  ASSERT_EQ(reports_while_waiting.size(), 1u);
  const auto& waiting = reports_while_waiting[0];
  ASSERT_FALSE(waiting.empty());
  EXPECT_EQ(waiting[0], "タイマー起動の時刻 10:03 まで待っています");
  // The note must be in the report during the wait and also in the final report.
  EXPECT_NE(std::find(waiting.begin(), waiting.end(), std::string(c.note)), waiting.end()) << c.note;
  EXPECT_NE(std::find(report.begin(), report.end(), std::string(c.note)), report.end()) << c.note;
  for (const auto& line : report) EXPECT_FALSE(Has(line, "使いません。各プログラム")) << line;
  ASSERT_TRUE(Find(log, "start", "row1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingWindowShows,
    ::testing::Values(
        ShowCase{"MinimiseOnceShown", "true", "false", true, runner::WaitShow::MinimiseOnceShown,
                 "待機画面: 表示して 3 秒後に最小化（40 行目「自動最小化する」）"},
        ShowCase{"MinimisedFromStart", "true", "true", true, runner::WaitShow::MinimisedFromStart,
                 "待機画面: 最初から最小化して表示（45 行目「最初から最小化された状態で起動する」）"},
        ShowCase{"NotMinimised", "false", "false", true, runner::WaitShow::Normal,
                 "待機画面: 最小化せずに表示（40 行目「自動最小化しない」）"},
        // The editor disables the box under 自動最小化しない and keeps its mark.
        ShowCase{"StartMinimisedNeedsLine40", "false", "true", true, runner::WaitShow::Normal,
                 "待機画面: 最小化せずに表示（40 行目「自動最小化しない」）。45 行目は「自動最小化する」のときだけ使います"},
        ShowCase{"NoDisplay", "true", "true", false, runner::WaitShow::MinimisedFromStart,
                 "待機画面: 画面がないため表示なし（40 行目・45 行目は使いません）。待つのをやめるには vornakx --cancel"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first wait answers StartNow at 10:01:30, so row 1 starts then instead of at 10:03. The
// reason and the row line both show 10:01:30.
TEST_F(TimerWaitTest, StartNowStartsAtOnceAndSaysSo) {
  Line(lines_, 38) = "true";  // once a day belongs to the immediate start: no record here
  wait_answers_ = {runner::WaitAnswer::StartNow};
  ASSERT_EQ(RunWaiting(), runner::kExitOk);
  EXPECT_EQ(requests.size(), 1u);
  const auto* r = Find(log, "start", "row1");
  ASSERT_TRUE(r);
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[0], "実行しました");
  EXPECT_EQ(report[1], "タイマー起動の時刻 10:03 を待たずに、待機画面の［今すぐ実行］で起動しました。起動 12/15（火曜日）10:01:30");
  EXPECT_TRUE(Has(report[2], "ＰＧＭ1: 10:01:30 に起動")) << report[2];
  EXPECT_FALSE(Exists("vornakx_day.dat"));
}

// A Cancel from the window starts nothing and leaves power alone, even with a shutdown time set
// for 10:30. The day is not recorded, and the cancel reaches the history file as well as the
// report.
TEST_F(TimerWaitTest, CancelStartsNothingAndSaysSo) {
  Line(lines_, 35) = "syuryo2";
  Line(lines_, 36) = "10:30";
  Line(lines_, 38) = "true";
  wait_answers_ = {runner::WaitAnswer::Cancel};
  ASSERT_EQ(RunWaiting(), runner::kExitOk);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(power_.requests.empty());
  EXPECT_FALSE(Exists("vornakx_day.dat"));
  ASSERT_GE(report.size(), 8u);
  EXPECT_EQ(report[0], "実行しませんでした（2026-12-15 10:01:30 に待機画面の［中止］で取り消されました）");
  EXPECT_TRUE(Has(report[2], "ＰＧＭ1: 起動しません（")) << report[2];
  EXPECT_EQ(report[7], "終了処理: 中止したため行いません");
  EXPECT_TRUE(Has(ReadText("vornakx_history.txt"), ui::Sj("待機画面の［中止］で取り消されました")));
}

// An early return of the window (a spurious wake, the clock set back into
// the day) is no start: the session looks at the clock and waits again.
TEST_F(TimerWaitTest, AnEarlyReturnWaitsAgain) {
  // Reached at 10:01:30 is before 10:03, and Interrupted without a signal is no cancel. The
  // session reads the clock and waits again after each. The third wait finds the queue empty and
  // runs to 10:03, giving 3 requests and a start at 10:03:00.
  wait_answers_ = {runner::WaitAnswer::Reached, runner::WaitAnswer::Interrupted};
  ASSERT_EQ(RunWaiting(), runner::kExitOk);
  EXPECT_EQ(requests.size(), 3u);
  ASSERT_TRUE(Find(log, "start", "row1"));
  EXPECT_EQ(report[0], "実行しました");
  EXPECT_TRUE(Has(report[1], "を待って起動しました。起動 12/15（火曜日）10:03:00")) << report[1];
}

// --cancel while the window waits: the window ends as interrupted, and the
// session tells the cancel from a stop signal.
TEST_F(TimerWaitTest, CancelFromOutsideEndsTheWait) {
  // The same 10:01:30 start, but the hook raises SIGUSR1 as the window opens and the window
  // answers Interrupted. The session must treat this as a cancel and return kExitOk, not a stop
  // status.
  runner_test::FakeClock clock(runner_test::LocalMs("2026-12-15 10:01") + 30'000);
  RecordingWaiting waiting(clock);
  waiting.answers = {runner::WaitAnswer::Interrupted};
  waiting.on_wait = [] { ::raise(SIGUSR1); };
  waiting_ = &waiting;
  ASSERT_EQ(RunWith(clock), runner::kExitOk);
  waiting_ = nullptr;
  EXPECT_EQ(waiting.requests.size(), 1u);
  EXPECT_TRUE(log.empty());
  ASSERT_FALSE(report.empty());
  EXPECT_TRUE(Has(report[0], "vornakx --cancel で取り消されました")) << report[0];
}

// An immediate start has no waiting window: line 45 is then told unused.
TEST_F(SessionTest, ImmediateStartShowsNoWaitingWindow) {
  Line(lines_, 45) = "true";
  SetRow(1, "row1");
  runner_test::FakeClock unused(0);
  RecordingWaiting waiting(unused);
  waiting_ = &waiting;
  ASSERT_EQ(Run(), runner::kExitOk);
  waiting_ = nullptr;
  EXPECT_TRUE(waiting.requests.empty());
  EXPECT_NE(std::find(report.begin(), report.end(),
                      "最小化の指定（45 行目）はタイマー起動の待機画面に使います。即時起動には待機画面がないため使いません"),
            report.end());
}

// One bad settings case: lines to overwrite, how many lines are written, and a substring expected
// in the reason line.
struct BadInput {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;
  int line_count;  // lines written (49 normally)
  const char* reason_has;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }


class BadInputs : public SessionTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, ReportAndStartNothing) {
  const BadInput& c = GetParam();
  SetRow(1, "row1");
  for (const auto& [n, v] : c.lines) Line(lines_, n) = v;
  lines_.resize(static_cast<size_t>(c.line_count));
  // A test-run marker is present, so the run would skip the conditions. Even so, bad settings must
  // stop it, and the marker must still be removed.
  WriteText("tstjikko.dat", "marker\r\n");
  ASSERT_EQ(Run(), runner::kExitBadSettings);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(Exists("tstjikko.dat")) << "the marker goes also when the run cannot go on";
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(report[0], "実行しませんでした（設定ファイル kidodata.dat に誤りがあります）");
  EXPECT_TRUE(Has(report[1], c.reason_has)) << report[1];
  EXPECT_EQ(report[2], "ＰＧＭ1: 起動しません");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    ::testing::Values(BadInput{"FewerLines", {}, 30, "30 行しかありません（49 行必要です）"},
                      BadInput{"EmptyFile", {}, 0, "0 行しかありません"},
                      BadInput{"WindowHour25", {{11, "25:00"}}, 49, "kidodata.dat の 11 行目: 「25:00」 は時刻として読めません"},
                      BadInput{"Timer", {{10, "false"}, {13, "7:5x"}}, 49, "13 行目"},
                      BadInput{"Date", {{1, "true"}, {2, "02/30"}}, 49, "2 行目: 「02/30」 は日付として読めません"},
                      BadInput{"MessageTime", {{15, "thirty"}}, 49, "15 行目"},
                      BadInput{"Delay", {{17, "x"}, {31, "true"}, {41, "1.5"}}, 49, "41 行目"}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing is written, so the settings file is absent. Services gets no waiting entry here.
TEST_F(SessionTest, NoSettingsFile) {
  runner::ScaledClock clock(At("2026-12-15 10:00"), kFast);
  RecordingCountdown countdown(clock);
  runner::Services services{files_, clock, countdown, power_, interrupts_};
  EXPECT_EQ(runner::RunSession(services), runner::kExitBadSettings);
  const auto lines = ReportLines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_TRUE(Has(lines[1], "kidodata.dat がこの作業フォルダにありません")) << lines[1];
}

// A directory in the file's place makes the settings unreadable rather than missing.
TEST_F(SessionTest, SettingsFileThatCannotBeRead) {
  std::filesystem::create_directory(Path("kidodata.dat"));
  runner::ScaledClock clock(At("2026-12-15 10:00"), kFast);
  RecordingCountdown countdown(clock);
  runner::Services services{files_, clock, countdown, power_, interrupts_};
  EXPECT_EQ(runner::RunSession(services), runner::kExitBadSettings);
  EXPECT_TRUE(Has(ReportLines().at(1), "kidodata.dat")) << ReportLines().at(1);
}

// The busy start tells who works here since when and that it did nothing;
// it says nothing about rows it never looked at.
TEST_F(SessionTest, SecondRunnerInTheSameDirectoryReportsTheFirst) {
  // The test itself holds the directory's lock, with a since line in the file, as another runner
  // would.
  SetRow(1, "row1");
  const int fd = ::open(Path("vornakx.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // 26 is the byte length of the line including its newline.
  ASSERT_EQ(::write(fd, "since 2026-12-15 09:00:00\n", 26), 26);
  // The lock is released only after the run, so the session sees it held throughout.
  EXPECT_EQ(Run(), runner::kExitBusy);
  ::close(fd);
  EXPECT_TRUE(log.empty());
  ASSERT_GE(report.size(), 7u);
  EXPECT_TRUE(Has(report[0], "既に別の vornakx が動いています")) << report[0];
  EXPECT_TRUE(Has(report[1], "2026-12-15 09:00:00 から")) << report[1];
  EXPECT_TRUE(Has(report[2], "今回の起動では何もしていません")) << report[2];
  for (const auto& line : report) EXPECT_FALSE(Has(line, "ＰＧＭ1")) << line;
}

// A lock that cannot be taken for another reason is not another runner.
TEST_F(SessionTest, ALockFileThatCannotBeOpenedIsNotABusyDirectory) {
  SetRow(1, "row1");
  // A directory named like the lock file cannot be opened as one. The result must be a settings
  // error naming the lock, not a busy report.
  std::filesystem::create_directory(Path("vornakx.lock"));
  EXPECT_EQ(Run(), runner::kExitBadSettings);
  EXPECT_TRUE(log.empty());
  ASSERT_GE(report.size(), 7u);
  EXPECT_FALSE(Has(report[0], "既に vornakx が動いています")) << report[0];
  EXPECT_TRUE(Has(report[1], "vornakx.lock")) << report[1];
}

// The runner ends at 10:01 while row 1 still sleeps. After that, the lock must be free even though
// the child process lives on.
TEST_F(SessionTest, AProgramStillRunningDoesNotKeepTheLock) {
  // The runner ends at the shutdown time while row 1 runs on.
  Line(lines_, 35) = "syuryo2";
  Line(lines_, 36) = "10:01";
  SetRow(1, "row1 sleep=1500");
  ASSERT_EQ(Run(), runner::kExitOk);
  ASSERT_TRUE(Find(log, "start", "row1"));
  ASSERT_FALSE(Find(log, "end", "row1"));
  const int fd = ::open(Path("vornakx.lock").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // A non-blocking exclusive lock succeeds only if no process holds the lock.
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

}  // namespace

namespace {

// Builds a UTC instant in ms from calendar fields; timegm ignores the local zone, so the expected
// values do not depend on the test zone.
int64_t Utc(int y, int mo, int d, int h, int mi, int s = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<int64_t>(::timegm(&tm)) * 1000;
}

// One row of the wall-clock table: a local start, changes to the settings lines, times the fake
// clock jumps to at its first waits, and the UTC ms of the expected power request.
struct ClockCase {
  const char* name;
  const char* start;                               // local, Europe/Berlin
  std::vector<std::pair<int, std::string>> lines;  // changes to the lines
  std::vector<const char*> jumps;                  // local times the clock is set to at the first waits
  int64_t power_utc;                               // when the power-off is requested
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

// Each instance is a full SessionTest with one ClockCase.
class ClockTable : public SessionTest, public ::testing::WithParamInterface<ClockCase> {};

// The set time is an instant of the wall clock: right on both changes of
// daylight saving, and after the clock was set while the runner waited.
// The request follows the 60-second warning.
TEST_P(ClockTable, PowersOffAtTheWallClockTime) {
  // The zone applies only inside this test, so local times below are read as Berlin times.
  const ClockCase& c = GetParam();
  runner_test::ZoneScope zone("Europe/Berlin");
  for (const auto& [n, v] : c.lines) Line(lines_, n) = v;
  runner_test::FakeClock clock(runner_test::LocalMs(c.start));
  // Each jump sets the fake clock to that local time at one of the first waits.
  for (const char* j : c.jumps) clock.jumps.push_back(runner_test::LocalMs(j));
  const int status = RunWith(clock);
  EXPECT_EQ(status, runner::kExitOk) << (report.empty() ? "" : report[0]);
  ASSERT_EQ(power_.requests.size(), 1u);
  EXPECT_EQ(power_.at[0], c.power_utc) << "at " << runner_test::LocalText(power_.at[0]) << " local";
}

const std::vector<std::pair<int, std::string>> kAt(const char* time) { return {{35, "syuryo2"}, {36, time}}; }

// Each expected instant is the set local time plus the 60-second warning. After the autumn change
// 03:30 is UTC+1, giving 02:31 UTC; after the spring change it is UTC+2, giving 01:31. The skipped
// 02:30 becomes 03:00 local, or 01:01 UTC. The repeated 02:30 takes its first, UTC+2 occurrence,
// 00:31 UTC. A jump to 15:00 powers off at once, at 14:01 UTC, while a jump back to 09:00 waits on
// for 12:00, at 11:01 UTC.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTable,
    ::testing::Values(
        ClockCase{"AutumnAfterTheChange", "2026-10-25 00:30", kAt("03:30"), {}, Utc(2026, 10, 25, 2, 31)},
        ClockCase{"SpringAfterTheChange", "2026-03-29 00:30", kAt("03:30"), {}, Utc(2026, 3, 29, 1, 31)},
        ClockCase{"SpringSkippedHourMeansTheFirstInstantAfterIt", "2026-03-29 00:30", kAt("02:30"), {},
                  Utc(2026, 3, 29, 1, 1)},
        ClockCase{"AutumnRepeatedHourMeansItsFirstOccurrence", "2026-10-25 00:30", kAt("02:30"), {},
                  Utc(2026, 10, 25, 0, 31)},
        ClockCase{"ClockSetPastTheTime", "2026-12-15 10:00", kAt("12:00"), {"2026-12-15 15:00"},
                  Utc(2026, 12, 15, 14, 1)},
        ClockCase{"ClockSetBack", "2026-12-15 10:00", kAt("12:00"), {"2026-12-15 09:00"}, Utc(2026, 12, 15, 11, 1)},
        ClockCase{"TimerStartInTheSkippedHour", "2026-03-29 00:30",
                  {{10, "false"}, {13, "02:30"}, {35, "syuryo1"}, {16, RUNNER_PROBE}, {21, "dst"}}, {},
                  Utc(2026, 3, 29, 1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// line16 is row 1's program; status is the expected exit status.
struct NoStartCase {
  const char* name;
  const char* line16;  // "" = no row at all
  int status;
};
void PrintTo(const NoStartCase& c, std::ostream* os) { *os << c.name; }

class NoProgramStarted : public SessionTest, public ::testing::WithParamInterface<NoStartCase> {};

// One wrong path must not power the machine off after every login.
TEST_P(NoProgramStarted, NoPowerOffAfterAllWork) {
  // Power-off after all work is set, but with nothing started it must neither warn nor power off.
  // That holds both for a missing program and for no rows.
  Line(lines_, 35) = "syuryo1";
  Line(lines_, 16) = GetParam().line16;
  EXPECT_EQ(Run(), GetParam().status);
  EXPECT_TRUE(power_.requests.empty());
  EXPECT_TRUE(countdown_requests_.empty()) << "no warning either";
  ASSERT_GE(report.size(), 8u);
  EXPECT_TRUE(Has(report[7], "起動できたプログラムが 1 つもないため、電源を切りませんでした")) << report[7];
}

INSTANTIATE_TEST_SUITE_P(Cases, NoProgramStarted,
                         ::testing::Values(NoStartCase{"MissingProgram", "/nonexistent/typo", runner::kExitRowFailed},
                                           NoStartCase{"NoRows", "", runner::kExitOk}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop signal in a countdown: the final report says when and what had
// started; nothing more starts, nothing is powered off.
TEST_F(SessionTest, StopSignalInACountdownWritesAFinalReport) {
  // A five-second countdown before each program. The hook raises SIGTERM in the second one, just
  // before row 2.
  Line(lines_, 15) = "5";
  Line(lines_, 35) = "syuryo1";
  SetRow(1, "row1");
  SetRow(2, "row2");
  int countdowns = 0;
  on_countdown_ = [&] {
    if (++countdowns == 2) ::raise(SIGTERM);
  };
  // The exit status is 128 plus the signal number, so SIGTERM gives 143.
  EXPECT_EQ(Run(), 128 + SIGTERM);
  EXPECT_TRUE(Find(log, "start", "row1"));
  EXPECT_FALSE(Find(log, "start", "row2"));
  EXPECT_TRUE(power_.requests.empty());
  ASSERT_GE(report.size(), 8u);
  EXPECT_TRUE(Has(report[0], "停止しました（2026-12-15 10:")) << report[0];
  EXPECT_TRUE(Has(report[0], "SIGTERM")) << report[0];
  EXPECT_TRUE(Has(report[2], "に起動し")) << report[2];
  EXPECT_TRUE(Has(report[3], "ＰＧＭ2: 停止したため起動しませんでした")) << report[3];
  EXPECT_TRUE(Has(report[7], "終了処理: 行いません（停止のため）")) << report[7];
  EXPECT_TRUE(Has(ReadText("vornakx_history.txt"), ui::Sj("停止しました"))) << "the final report is in the history";
}

// Without a display the warning is told on stderr and in the report, and
// vornakx --cancel (SIGUSR1) cancels it.
TEST_F(SessionTest, HeadlessWarningIsAnnouncedAndCancelledByCancel) {
  // No display: a HeadlessCountdown gives the power-off warning, using the real interrupts and a
  // clock wrapper that can react during the warning.
  Line(lines_, 35) = "syuryo1";
  SetRow(1, "row1");
  WriteSettings(lines_);
  runner_test::FakeClock clock(runner_test::LocalMs("2026-12-15 10:00"));
  std::vector<std::string> seen;
  // Cancel a few seconds into the warning.
  struct CancellingClock : runner::Clock {
    runner_test::FakeClock& inner;
    std::function<void()> at_warning;
    int64_t warn_from = 0;
    explicit CancellingClock(runner_test::FakeClock& c) : inner(c) {}
    int64_t NowMs() override { return inner.NowMs(); }
    void WaitUntil(int64_t d) override {
      inner.WaitUntil(d);
      if (at_warning) at_warning();
    }
  } cclock(clock);
  runner::HeadlessCountdown warning(cclock, interrupts_, [] {});
  // Snapshots the report, clears itself so it fires once, then raises SIGUSR1 a few seconds into
  // the warning.
  cclock.at_warning = [&] {
    if (Has(ReadText("errormsg.txt"), ui::Sj("vornakx --cancel"))) {
      seen = ReportLines();
      cclock.at_warning = nullptr;
      ::raise(SIGUSR1);
    }
  };
  // The wrapper is the session's clock, so any power request would be timed on it.
  power_.clock = &cclock;
  int status;
  {
    runner::posix::SignalScope signals;
    runner::Services services{files_, cclock, warning, power_, interrupts_};
    ::testing::internal::CaptureStderr();
    status = runner::RunSession(services);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Has(err, "vornakx --cancel")) << err;
    EXPECT_TRUE(Has(err, "電源を切ります")) << err;
  }
  EXPECT_EQ(status, runner::kExitOk);
  EXPECT_TRUE(power_.requests.empty());
  ASSERT_GE(seen.size(), 8u) << "the warning was in the report";
  // Row 1 starts and ends at 10:00 on the fake clock, so the warning ends at 10:01.
  EXPECT_TRUE(Has(seen[7], "2026-12-15 10:01:")) << seen[7];
  const auto final_report = ReportLines();
  EXPECT_TRUE(Has(final_report.at(0), "取り消しました")) << final_report[0];
}

// While a program runs the runner sleeps until it ends: no polling.
TEST_F(SessionTest, WaitsForAProgramWithoutPolling) {
  // Row 1 sleeps one real second. The counting clock counts every wait of the session.
  SetRow(1, "row1 sleep=1000");
  struct CountingClock : runner::SystemClock {
    int waits = 0;
    void WaitUntil(int64_t d) override {
      ++waits;
      SystemClock::WaitUntil(d);
    }
  } clock;
  ASSERT_EQ(RunWith(clock), runner::kExitOk);
  ASSERT_TRUE(Find(log, "end", "row1"));
  // At most three wakes in that second means the session waits for the child to end rather than
  // polling.
  EXPECT_LE(clock.waits, 3) << "woke " << clock.waits << " times in one second";
}

// A program whose folder is relative gets an argv[0] it can resolve.
TEST_F(SessionTest, ArgvZeroOfAProgramInARelativeFolder) {
  std::filesystem::create_directory(Path("tools"));
  std::filesystem::copy_file(RUNNER_PROBE, Path("tools/probe"));
  // Makes the copy executable by its owner.
  std::filesystem::permissions(Path("tools/probe"), std::filesystem::perms::owner_all);
  Line(lines_, 16) = "probe";
  Line(lines_, 26) = "tools";
  Line(lines_, 21) = "rel";
  ASSERT_EQ(Run(), runner::kExitOk) << report.at(2);
  const auto* r = Find(log, "start", "rel");
  ASSERT_TRUE(r);
  // argv[0] and the directory are both expected as paths within the temporary directory, not the
  // bare relative folder.
  EXPECT_EQ(r->argv0, Path("tools/probe"));
  EXPECT_EQ(r->cwd, Path("tools"));
}

// About 1 KB entries fill the history to within 500 bytes of kMaxHistoryBytes. Two more runs must
// push out the oldest entries while staying within the limit.
TEST_F(SessionTest, HistoryKeepsTheNewestRunsWithinItsSize) {
  // An old history near its limit, in entries of about 1 KB.
  std::string old;
  for (int i = 0; old.size() < runner::kMaxHistoryBytes - 500; ++i) {
    old += ui::Sj("==== old " + std::to_string(i) + " ====") + "\r\n" + std::string(1000, 'x') + "\r\n";
  }
  WriteText("vornakx_history.txt", old);
  SetRow(1, "row1");
  ASSERT_EQ(Run("2026-12-15 10:00"), runner::kExitOk);
  ASSERT_EQ(Run("2026-12-16 10:00"), runner::kExitOk);
  const std::string text = ReadText("vornakx_history.txt");
  EXPECT_LE(text.size(), runner::kMaxHistoryBytes);
  EXPECT_EQ(text.find(ui::Sj("==== old 0 ====")), std::string::npos) << "the oldest run was dropped";
  // History(2) returns the lines of the second-newest run, here the 10:00 run of 12-15. History(1)
  // returns the newest.
  const auto recent = runner::History(2);
  ASSERT_GE(recent.size(), 4u);
  EXPECT_EQ(recent[0].rfind("==== 2026-12-15 10:00:", 0), 0u) << recent[0];
  EXPECT_EQ(recent[1], "実行しました");
  const auto last = runner::History(1);
  EXPECT_EQ(last.at(0).rfind("==== 2026-12-16 10:00:", 0), 0u) << last[0];
}

// An argument line of 200,000 bytes must not make a report of the same size. The report stays
// under 8000 bytes, and row 1's line says how many bytes were left out.
TEST_F(SessionTest, AHugeArgumentLineMakesNoHugeReport) {
  SetRow(1, "row1 " + std::string(200'000, 'a'));
  // Only the report matters here, so the exit status is not checked.
  Run();
  ASSERT_GE(report.size(), 3u);
  EXPECT_LT(ReadText("errormsg.txt").size(), 8000u);
  EXPECT_TRUE(Has(report[2], "バイトを省略）")) << report[2].substr(0, 100);
}

// The day record is read only when once a day is on: a FIFO there must not
// stop a run that does not use it.
TEST_F(SessionTest, DayRecordIsReadOnlyWhenOnceADayIsOn) {
  // Opening a FIFO for reading blocks until a writer appears. The first run must not touch the day
  // record, and the second run, with once a day on, must reject it as not a regular file.
  ASSERT_EQ(::mkfifo(Path("vornakx_day.dat").c_str(), 0644), 0);
  SetRow(1, "row1");
  EXPECT_EQ(Run(), runner::kExitOk);
  EXPECT_TRUE(Find(log, "start", "row1"));
  Line(lines_, 38) = "true";
  EXPECT_EQ(Run(), runner::kExitBadSettings);
  EXPECT_TRUE(Has(report.at(1), "vornakx_day.dat が通常のファイルではありません")) << report[1];
}

}  // namespace

namespace {

// One row of the timer table: times the clock jumps to at its first waits, whether row 1 starts,
// and a substring expected in the outcome or reason line.
struct TimerClockCase {
  const char* name;
  std::vector<const char*> jumps;  // local times the clock is set to at the first waits
  bool starts;
  const char* reason_has;
};
void PrintTo(const TimerClockCase& c, std::ostream* os) { *os << c.name; }

// Each instance is a full SessionTest with one TimerClockCase.
class TimerClockTable : public SessionTest, public ::testing::WithParamInterface<TimerClockCase> {};

// The timer start is an instant of the wall clock, looked at after every
// wake: a clock set back waits on, a clock set past midnight ends the day.
TEST_P(TimerClockTable, WaitsForTheWallClockInstant) {
  // The timer is set for 10:30 and the clock starts at 10:00. Only the jumps differ, so each case
  // shows how the session reads the wall clock after a wake.
  runner_test::ZoneScope zone("Europe/Berlin");
  Line(lines_, 10) = "false";
  Line(lines_, 13) = "10:30";
  SetRow(1, "timed");
  runner_test::FakeClock clock(runner_test::LocalMs("2026-12-15 10:00"));
  for (const char* j : GetParam().jumps) clock.jumps.push_back(runner_test::LocalMs(j));
  ASSERT_EQ(RunWith(clock), runner::kExitOk);
  const runner_test::ProbeRecord* r = Find(log, "start", "timed");
  // Only the past-midnight case expects no start.
  EXPECT_EQ(r != nullptr, GetParam().starts);
  ASSERT_GE(report.size(), 2u);
  // The text may be in either the outcome or the reason line, so both are searched together.
  EXPECT_TRUE(Has(report[0] + report[1], GetParam().reason_has)) << report[0] << "\n" << report[1];
}

// A jump back to 08:00 still starts at 10:30:00. A jump to 10:45 is past the minute on the same
// day and starts at once, at 10:45:00. A jump into the next day ends the run without a start.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerClockTable,
    ::testing::Values(TimerClockCase{"OnTime", {}, true, "起動 12/15（火曜日）10:30:00"},
                      TimerClockCase{"ClockSetBack", {"2026-12-15 08:00"}, true, "起動 12/15（火曜日）10:30:00"},
                      TimerClockCase{"ResumedAfterTheMinute", {"2026-12-15 10:45"}, true,
                                     "起動 12/15（火曜日）10:45:00"},
                      TimerClockCase{"ClockSetPastMidnight", {"2026-12-16 00:10"}, false,
                                     "タイマー起動の時刻を待つ間に日付が変わりました"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
