/*
 * Runs one start of the runner in the current working folder. Run takes the folder lock and checks
 * the test-run marker. Work then loads and judges the settings, waits for a timer start if one is
 * set, and walks the five program rows in order. On the way it reaps ended programs and performs
 * the shutdown after all rows or at its set time. Every state change is written to the report
 * file. Each final outcome, whether a problem, busy, interrupted or finished, also appends the
 * report to the history. The rows, next_, shutdown_due_ and stop_status_ are shared by all
 * methods, and a stop status of 0 or more ends every loop.
 */
#include "runner/session.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "runner/command_line.h"
#include "runner/local_time.h"
#include "runner/system.h"
#include "settings/StartupSettings.h"
#include "ui/text.h"

namespace runner {
namespace {

// Zero-pads each field, so 9:05:03 becomes "09:05:03".
std::string Hms(const platform::DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string Stamp(const platform::DateTime& t) { return FormatDate({t.year, t.month, t.day}) + " " + Hms(t); }

// Labels are 1-based with full-width letters: index 0 gives "ＰＧＭ1".
std::string Pgm(int index) { return "ＰＧＭ" + std::to_string(index + 1); }

// SIGHUP is guarded because not every platform defines it. Unknown signals are shown by number.
std::string SignalName(int sig) {
  switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
#ifdef SIGHUP
    case SIGHUP: return "SIGHUP";
#endif
    default: return "シグナル " + std::to_string(sig);
  }
}

// Why an input file cannot be used, or "" when it can.
std::string InputProblem(const char* name, const InputFile& f, size_t max_bytes) {
  // A missing file is not reported here, because callers decide for themselves what a missing file
  // means.
  switch (f.kind) {
    case InputFile::Kind::Missing:
    case InputFile::Kind::Regular:
      return "";
    case InputFile::Kind::NotRegular:
      return std::string(name) + " が通常のファイルではありません（" + f.detail + "）。消すか、通常のファイルにしてください";
    case InputFile::Kind::TooLarge:
      return std::string(name) + " が大きすぎます（" + f.detail + "、上限 " + std::to_string(max_bytes) + " バイト）";
    case InputFile::Kind::Unreadable:
      return std::string(name) + " を読めません（" + f.detail + "）";
  }
  return "";
}

// Empty rows stay NotSet. Planned rows become Counting, then Started, then Ended, or end as Failed
// or Cancelled. NotRun marks a run that was not done. Dropped is held only during a shutdown at
// its time and goes back to Planned if that shutdown is cancelled. Stopped means a signal or
// --cancel came.
enum class RowState { NotSet, Planned, Counting, Started, Ended, Failed, Cancelled, NotRun, Dropped, Stopped };

struct Row {
  RowState state = RowState::NotSet;
  Command command;
  bool independent = false;
  int delay_minutes = 0;
  int64_t pid = -1;
  // Stamped even for empty or failed rows, because the next independent row counts its delay from
  // it.
  int64_t start_ms = 0;  // wall clock of its turn
  std::string started_at, ended_at, due_at;
  std::string outcome;  // exit status, or why it could not be started
};

std::string PowerWord(bool power_off) { return power_off ? "電源を切ります" : "再起動します"; }

std::vector<std::string> Notes(const RunnerSettings& s, const Date& start_date) {
  std::vector<std::string> notes;
  if (s.immediate && s.start_minimised) {
    notes.push_back("最小化の指定（45 行目）はタイマー起動の待機画面に使います。即時起動には待機画面がないため使いません");
  }
  if (s.replace_yymmdd) {
    notes.push_back("パスと引数の yymmdd は「" + YymmddValue(s, start_date) + "」に置き換えています（" +
                    (s.yymmdd_is_start_date ? "起動日" : "指定日") + "）");
  }
#ifndef _WIN32
  bool backslash = false;
  // Looks at every row's file and directory, even rows that will not run.
  for (const auto& r : s.rows) backslash |= (r.file_name + r.directory).find('\\') != std::string::npos;
  if (backslash) notes.push_back("パスの「\\」は「/」として扱っています");
#endif
  return notes;
}

// A test run still describes the production plan, so the user can check it.
std::string ShutdownPlan(const RunnerSettings& s, bool test_run, const std::string& when) {
  std::string plan;
  switch (s.shutdown) {
    case ShutdownMode::Never:
      return "終了処理: コンピュータの電源は切りません（35 行目 syuryo3）";
    case ShutdownMode::AfterAll:
      plan = "すべての作業が終わったら、60 秒の確認画面の後に" + PowerWord(s.power_off) +
             "（起動できたプログラムが 1 つもなければ行いません）";
      break;
    case ShutdownMode::AtTime:
      plan = when + " に、60 秒の確認画面の後に" + PowerWord(s.power_off);
      break;
  }
  if (test_run) return "終了処理: テスト実行のため行いません（本番では" + plan + "）";
  return "終了処理: " + plan;
}

// The next instant at which the local clock shows `t`, after `now_ms`.
int64_t NextInstantOf(int64_t now_ms, const TimeOfDay& t) {
  // A time equal to now or earlier moves to the next day. At 22:30, a time of 22:00 or 22:30 gives
  // tomorrow.
  const Date today = DateOf(LocalTime(now_ms));
  int64_t at = LocalInstant(today, t);
  if (at <= now_ms) at = LocalInstant(NextDay(today), t);
  return at;
}

std::string ProblemWhere(const SettingsProblem& p) {
  return (p.line > 0 ? "kidodata.dat の " + std::to_string(p.line) + " 行目: " : "") + p.reason;
}

// Appends a finished run to the history, dropping the oldest runs to stay
// within kMaxHistoryBytes. A history that is not a regular file is left
// alone: it must not stop the run or make it wait.
void AppendHistory(platform::Platform& files, const std::string& entry) {
  // Reads up to twice the cap. A TooLarge history is accepted but starts empty, so it is replaced
  // by this entry alone.
  const InputFile old = ReadInputFile(kHistoryFile, kMaxHistoryBytes * 2);
  if (old.kind != InputFile::Kind::Missing && old.kind != InputFile::Kind::Regular &&
      old.kind != InputFile::Kind::TooLarge) {
    std::fprintf(stderr, "vornakx: %s\n", InputProblem(kHistoryFile, old, kMaxHistoryBytes).c_str());
    return;
  }
  std::string text = old.kind == InputFile::Kind::Regular ? old.bytes : std::string();
  text += entry;
  // Encoded the same way as the entries, so the separator can be found in the stored bytes.
  static const std::string kHead = ui::Sj("==== ");
  while (text.size() > kMaxHistoryBytes) {
    // Drops whole old runs from the front. Erasing up to next+2 removes the line break and keeps
    // the next entry's heading.
    const size_t next = text.find("\r\n" + kHead);
    if (next == std::string::npos) {
      // If no boundary is left, only this entry is kept, or its last kMaxHistoryBytes bytes.
      text = entry.size() <= kMaxHistoryBytes ? entry : entry.substr(entry.size() - kMaxHistoryBytes);
      break;
    }
    text.erase(0, next + 2);
  }
  if (files.WriteFile(kHistoryFile, text) != platform::WriteResult::Ok) {
    std::fprintf(stderr, "vornakx: cannot write %s\n", kHistoryFile);
  }
}

class Session {
 public:
  explicit Session(Services& sv) : sv_(sv) {}
  int Run();

 private:
  int Work(bool marker);
  void PlanShutdown(bool test_run);
  enum class TimerWait { Reached, StartNow, Cancelled, DateChanged, Interrupted };
  TimerWait WaitForTimer();
  void Reap();
  void TakeTurn(size_t k);
  bool Shutdown();
  bool Interrupted();
  void WriteDayRecord();
  std::string RowLine(size_t k) const;
  std::vector<std::string> ReportLines() const;
  bool WriteReport(bool final);
  int Problem(const std::string& verdict, const std::string& reason);
  int Busy(const std::string& holder);

  Services& sv_;
  RunnerSettings s_;
  Decision decision_;
  Date start_date_;
  std::string run_started_;
  std::array<Row, kRows> rows_;
  // The row whose turn comes next. kRows means no more turns.
  size_t next_ = 0;
  static constexpr int64_t kNoShutdown = -1;
  int64_t shutdown_due_ = kNoShutdown;  // wall clock of a shutdown at its time
  bool any_started_ = false;
  bool record_written_ = false;
  bool report_failed_ = false;
  // Holds 128 plus the signal number, or kExitOk for --cancel.
  int stop_status_ = -1;  // set once a signal or --cancel has ended the run
  std::string verdict_, reason_, shutdown_line_, record_line_;
  std::vector<std::string> notes_;
  std::vector<std::string> plain_lines_;  // a report of its own (busy, problem)
  // Created only when no waiting window is given, and owned here so the pointer used by
  // WaitForTimer stays valid.
  std::optional<HeadlessWaiting> unseen_;  // the wait when no window is given
};

std::string Session::RowLine(size_t k) const {
  const Row& r = rows_[k];
  const std::string head = Pgm(static_cast<int>(k)) + ": ";
  const std::string cmd = FormatCommand(r.command);
  switch (r.state) {
    case RowState::NotSet:
      return head + "設定なし";
    case RowState::NotRun:
      return head + "起動しません（" + cmd + "）";
    case RowState::Dropped:
      return head + "終了処理のため起動しませんでした（" + cmd + "）";
    case RowState::Stopped:
      return head + "停止したため起動しませんでした（" + cmd + "）";
    case RowState::Counting:
      return head + "開始前の確認画面を表示しています（" + cmd + "）";
    case RowState::Started:
      return head + r.started_at + " に起動しました: " + cmd;
    case RowState::Ended:
      return head + r.started_at + " に起動し、" + r.ended_at + " に終了しました（" + r.outcome + "）: " + cmd;
    case RowState::Failed:
      return head + "起動できませんでした（" + r.outcome + "）: " + cmd;
    case RowState::Cancelled:
      return head + "開始前の確認画面で取り消されました: " + cmd;
    case RowState::Planned:
      break;
  }
  const std::string prev = Pgm(static_cast<int>(k) - 1);
  // A Planned row is described by what it waits for. For an independent row, the estimated time is
  // shown once it is known.
  if (k == 0) return head + "起動を待っています: " + cmd;
  if (!r.independent) return head + prev + " の終了を待ってから起動します: " + cmd;
  if (!r.due_at.empty()) return head + r.due_at + " 頃に起動します（" + prev + " の起動から " +
                                std::to_string(r.delay_minutes) + " 分後）: " + cmd;
  return head + prev + " の起動から " + std::to_string(r.delay_minutes) + " 分後に起動します: " + cmd;
}

std::vector<std::string> Session::ReportLines() const {
  std::vector<std::string> lines;
  // Busy and problem reports replace the per-row layout, but they still get the folder and time
  // lines.
  if (!plain_lines_.empty()) {
    lines = plain_lines_;
  } else {
    lines = {verdict_, reason_};
    for (size_t k = 0; k < kRows; ++k) lines.push_back(RowLine(k));
    lines.push_back(shutdown_line_);
    if (!record_line_.empty()) lines.push_back(record_line_);
    lines.insert(lines.end(), notes_.begin(), notes_.end());
  }
  lines.push_back("作業フォルダ: " + CurrentDirectory());
  lines.push_back("報告の時刻: " + Stamp(sv_.clock.Now()));
  return lines;
}

// The report replaces errormsg.txt; the final one also goes to the history.
bool Session::WriteReport(bool final) {
  const std::vector<std::string> lines = ReportLines();
  // A failed write counts as a report failure only for the final report. The history entry is
  // appended either way.
  const bool ok = sv_.files.WriteFile(kReportFile, EncodeReport(lines)) == platform::WriteResult::Ok;
  if (!ok) {
    std::fprintf(stderr, "vornakx: cannot write %s\n", kReportFile);
    if (final) report_failed_ = true;
  }
  if (final) {
    std::string entry = EncodeReport({"==== " + run_started_ + " の起動 ===="});
    entry += EncodeReport(lines);
    AppendHistory(sv_.files, entry);
  }
  return ok;
}

int Session::Problem(const std::string& verdict, const std::string& reason) {
  plain_lines_ = {verdict, reason};
  for (size_t k = 0; k < kRows; ++k) plain_lines_.push_back(Pgm(static_cast<int>(k)) + ": 起動しません");
  WriteReport(true);
  std::fprintf(stderr, "vornakx: %s %s\n", verdict.c_str(), reason.c_str());
  // The report failure takes priority over the settings error in the exit code.
  return report_failed_ ? kExitNoReport : kExitBadSettings;
}

// Another runner works here: this start does nothing, and says so in a
// report of its own that the working runner's final report replaces.
int Session::Busy(const std::string& holder) {
  std::string since = "開始の時刻は分かりません";
  // Reads the start time from the "since ..." text that Run writes into the lock.
  if (holder.rfind("since ", 0) == 0) since = holder.substr(6) + " から";
  plain_lines_ = {
      "実行しませんでした（この作業フォルダでは既に別の vornakx が動いています）",
      "別の vornakx が " + since + "この作業フォルダで動いています（" + run_started_ + " の起動）",
      "今回の起動では何もしていません。プログラムの起動も終了処理もしていません",
      "動いている vornakx の報告は、その vornakx が終わるときにこの報告を置き換えます",
      "同時に動けるのは 1 つだけです。先の vornakx が終わってからやり直してください",
      "先の vornakx の予定を取り消すには、この作業フォルダで vornakx --cancel を実行してください",
      "これまでの記録: vornakx --history",
  };
  WriteReport(true);
  std::fprintf(stderr, "vornakx: %s\n", plain_lines_[0].c_str());
  return report_failed_ ? kExitNoReport : kExitBusy;
}

void Session::WriteDayRecord() {
  // Written once per run, whichever of the two moments comes first.
  if (record_written_) return;
  record_written_ = true;
  const bool ok = sv_.files.WriteFile(kDayRecordFile, FormatDate(start_date_) + "\r\n") == platform::WriteResult::Ok;
  record_line_ = ok ? "1日1回の記録: " + FormatDate(start_date_) + " を起動済みとして記録しました"
                    : "1日1回の記録: " + std::string(kDayRecordFile) + " に書き込めませんでした";
}

void Session::Reap() {
  for (auto& r : rows_) {
    if (r.state != RowState::Started) continue;
    // Only started rows are polled. A row that has ended gets its time and outcome, and a fresh
    // report.
    std::optional<std::string> ended = ProgramEnded(r.pid);
    if (!ended) continue;
    r.state = RowState::Ended;
    r.ended_at = Hms(sv_.clock.Now());
    r.outcome = *ended;
    WriteReport(false);
  }
}

// A signal or --cancel: nothing more starts, nothing is powered off, the
// final report says when and what had started. Started programs run on.
bool Session::Interrupted() {
  // Idempotent: once the run has stopped, later calls return true without writing the final report
  // again.
  if (stop_status_ >= 0) return true;
  const int sig = sv_.interrupts.StopSignal();
  const bool cancel = sv_.interrupts.CancelRequested();
  if (sig == 0 && !cancel) return false;
  for (auto& r : rows_) {
    if (r.state == RowState::Planned || r.state == RowState::Counting) r.state = RowState::Stopped;
  }
  // Clearing next_ and shutdown_due_ makes the main loop start nothing more and power nothing off.
  next_ = kRows;
  shutdown_due_ = kNoShutdown;
  const std::string when = Stamp(sv_.clock.Now());
  verdict_ = sig != 0 ? "停止しました（" + when + " に " + SignalName(sig) + " を受けました）"
                      : "取り消しました（" + when + " に vornakx --cancel で取り消されました）";
  const bool started = std::any_of(rows_.begin(), rows_.end(),
                                   [](const Row& r) { return r.state == RowState::Started || r.state == RowState::Ended; });
  shutdown_line_ = std::string("終了処理: 行いません（") + (sig != 0 ? "停止" : "取り消し") + "のため）。" +
                   (started ? "起動済みのプログラムはそのまま動いています" : "起動したプログラムはありません");
  // For example, SIGTERM (15) gives the exit status 143.
  stop_status_ = sig != 0 ? 128 + sig : kExitOk;
  WriteReport(true);
  return true;
}

void Session::TakeTurn(size_t k) {
  Row& r = rows_[k];
  // Stamped before the early returns, so an empty row still starts the clock for an independent
  // successor.
  r.start_ms = sv_.clock.NowMs();
  if (r.state == RowState::NotSet) return;
  std::string why = r.command.problem;
  std::string file;
  // The program is resolved only when the command itself reports no problem.
  if (why.empty()) file = ResolveProgram(r.command, why);
  if (!why.empty()) {
    r.state = RowState::Failed;
    r.outcome = why;
    return;
  }
  if (s_.message_seconds > 0) {
    r.state = RowState::Counting;
    CountdownRequest req;
    req.title = Pgm(static_cast<int>(k)) + " を実行します";
    req.text = FormatCommand(r.command);
    req.seconds = s_.message_seconds;
    req.beep_seconds = s_.beep_seconds;
    const CountdownAnswer answer = sv_.countdown.Run(req);
    // Restamped after the countdown, so the stamp does not come from before the message was shown.
    r.start_ms = sv_.clock.NowMs();
    // Interrupted() is asked first, because a --cancel during the countdown comes back as Cancel
    // and must stop the whole run, not just this row.
    if (Interrupted() || answer == CountdownAnswer::Interrupted) return;
    if (answer == CountdownAnswer::Cancel) {
      r.state = RowState::Cancelled;
      return;
    }
  }
  std::string error;
  const int64_t pid = SpawnProgram(file, r.command, error);
  if (pid < 0) {
    r.state = RowState::Failed;
    r.outcome = error;
    return;
  }
  r.state = RowState::Started;
  r.pid = pid;
  r.start_ms = sv_.clock.NowMs();
  r.started_at = Hms(sv_.clock.Now());
  any_started_ = true;
  // The once-a-day record is written at the first start, unless the settings want it only when all
  // programs have ended.
  if (decision_.keeps_record && !s_.started_when_all_ended) WriteDayRecord();
}

// The 60-second warning and the request. False when the warning was
// cancelled (window, --cancel) or a signal came.
bool Session::Shutdown() {
  const std::string what = s_.power_off ? "電源を切ります" : "再起動をします";
  CountdownRequest req;
  req.title = "コンピュータの" + what;
  req.text = "60 秒後にコンピュータの" + what + "。取り消すには［取り消し］を押してください";
  req.seconds = 60;
  req.beep_seconds = s_.beep_seconds;
  req.shutdown = true;
  // Announced also where no window can be seen: the report and stderr.
  const std::string announce = Stamp(AddSeconds(sv_.clock.Now(), 60)) + " にコンピュータの" + what +
                               "。取り消すには確認画面の［取り消し］か、この作業フォルダで vornakx --cancel";
  shutdown_line_ = "終了処理: " + announce;
  WriteReport(false);
  std::fprintf(stderr, "vornakx: %s\n", announce.c_str());
  const CountdownAnswer answer = sv_.countdown.Run(req);
  // Callers then ask stop_status_ and Interrupted() what came.
  if (answer == CountdownAnswer::Interrupted) return false;
  if (answer == CountdownAnswer::Cancel) {
    shutdown_line_ = "終了処理: " + Stamp(sv_.clock.Now()) + " に確認画面で取り消されました";
    // A --cancel also ends the run. A press of the window button cancels only this shutdown.
    if (sv_.interrupts.CancelRequested()) Interrupted();
    return false;
  }
  const std::string err = sv_.power.Request(s_.power_off ? PowerAction::PowerOff : PowerAction::Reboot);
  shutdown_line_ = err.empty() ? "終了処理: " + Stamp(sv_.clock.Now()) + " にコンピュータの" +
                                     (s_.power_off ? "電源を切る" : "再起動の") + "要求をしました"
                               : "終了処理: 要求できませんでした（" + err + "）";
  return true;
}

// The shutdown at its time is the next one from now: today when it is
// still to come, else tomorrow. A test run only tells it.
void Session::PlanShutdown(bool test_run) {
  // Called twice by Work: first for a report that tells the plan, and again after the timer wait,
  // so the time counts from the actual start.
  std::string when;
  shutdown_due_ = kNoShutdown;
  if (s_.shutdown == ShutdownMode::AtTime) {
    const int64_t at = NextInstantOf(sv_.clock.NowMs(), s_.shutdown_time);
    const platform::DateTime local = LocalTime(at);
    when = FormatDate(DateOf(local)) + " " + FormatTime({local.hour, local.minute});
    if (!test_run) shutdown_due_ = at;
  }
  shutdown_line_ = ShutdownPlan(s_, test_run, when);
}

// Waits for the instant of a timer start, looking at the wall clock after
// every wake; the date changing first (the clock was set forward) means
// that the minute has passed. The waiting window may end the wait early.
Session::TimerWait Session::WaitForTimer() {
  Waiting* waiting = sv_.waiting;
  if (!waiting) waiting = &unseen_.emplace(sv_.clock);
  WaitRequest request;
  // Both instants are taken on the start date, so the wait targets today's timer time.
  request.at_ms = LocalInstant(start_date_, s_.timer);
  request.day_start_ms = LocalInstant(start_date_, TimeOfDay{0, 0});
  request.start_text = FormatTime(s_.timer);
  request.show = WaitShowOf(s_);
  notes_.insert(notes_.begin(), "待機画面: " + WaitingWindowText(s_, waiting->ShowsWindow()));
  verdict_ = "タイマー起動の時刻 " + FormatTime(s_.timer) + " まで待っています";
  WriteReport(false);
  while (true) {
    if (Interrupted()) return TimerWait::Interrupted;
    const int64_t now = sv_.clock.NowMs();
    // The date is checked before the instant. Example: waiting for 10:03 on 12/15, a clock set to
    // 12/16 00:10 gives DateChanged, not a start.
    if (DateOf(LocalTime(now)) != start_date_) return TimerWait::DateChanged;
    if (now >= request.at_ms) return TimerWait::Reached;
    switch (waiting->Wait(request)) {
      case WaitAnswer::StartNow:
        return TimerWait::StartNow;
      case WaitAnswer::Cancel:
        return TimerWait::Cancelled;
      case WaitAnswer::Reached:
      // Returns without an answer loop and look again, and Interrupted() at the top tells which
      // event came.
      case WaitAnswer::Interrupted:
        break;  // look again
    }
  }
}

int Session::Run() {
  run_started_ = Stamp(sv_.clock.Now());
  // The marker is checked and removed before the lock, so a busy run also consumes it.
  const InputFile marker = CheckInputFile(kMarkerFile, kMaxSmallFileBytes);
  // Gone at once, also when this run goes no further: the next real start
  // must evaluate the conditions again.
  if (marker.kind == InputFile::Kind::Regular) sv_.files.RemoveFile(kMarkerFile);
  DirectoryLock lock;
  std::string why;
  switch (lock.Acquire("since " + run_started_ + "\n", why)) {
    case DirectoryLock::Result::Busy:
      return Busy(lock.Holder());
    case DirectoryLock::Result::Failed:
      return Problem("実行しませんでした（この作業フォルダで vornakx を動かせません）", why);
    case DirectoryLock::Result::Acquired:
      break;
  }
  const std::string marker_problem = InputProblem(kMarkerFile, marker, kMaxSmallFileBytes);
  if (!marker_problem.empty()) {
    return Problem("実行しませんでした（テスト実行の印 tstjikko.dat が使えません）", marker_problem);
  }
  // A report failure overrides the status that Work returned.
  const int status = Work(marker.kind == InputFile::Kind::Regular);
  if (report_failed_) return kExitNoReport;
  return status;
}

int Session::Work(bool marker) {
  Loaded loaded = LoadSettings(sv_.files);
  if (!loaded.settings) {
    return Problem("実行しませんでした（設定ファイル kidodata.dat に誤りがあります）", ProblemWhere(loaded.problem));
  }
  s_ = *loaded.settings;
  // The record counts only for a once-a-day start by the conditions.
  std::optional<Date> record;
  // The day record matters only for a once-a-day immediate start that is not a test run.
  if (s_.once_a_day && s_.immediate && !marker) {
    const InputFile f = ReadInputFile(kDayRecordFile, kMaxSmallFileBytes);
    const std::string problem = InputProblem(kDayRecordFile, f, kMaxSmallFileBytes);
    if (!problem.empty()) {
      return Problem("実行しませんでした（1日1回の記録 vornakx_day.dat が使えません）", problem);
    }
    if (f.kind == InputFile::Kind::Regular) record = ParseDayRecord(f.bytes);
  }
  const platform::DateTime now = sv_.clock.Now();
  decision_ = Decide(s_, now, record, marker);
  // The same instant is used for the decision and for the start date, so both agree.
  start_date_ = DateOf(now);
  const bool test_run = decision_.verdict == Verdict::TestRun;
  for (size_t k = 0; k < kRows; ++k) {
    Row& r = rows_[k];
    const ProgramRow& p = s_.rows[k];
    r.independent = p.independent;
    r.delay_minutes = p.delay_minutes;
    if (p.Empty()) continue;
    r.command = BuildCommand(s_, p, start_date_);
    // Every non-empty row gets a command for the report, even when nothing will run.
    r.state = decision_.verdict == Verdict::NotRun ? RowState::NotRun : RowState::Planned;
  }
  notes_ = Notes(s_, start_date_);
  reason_ = decision_.reason;

  PlanShutdown(test_run);
  if (decision_.verdict == Verdict::NotRun) {
    verdict_ = "実行しませんでした（起動条件を満たしていません）";
    shutdown_line_ = "終了処理: 実行しないため行いません";
    WriteReport(true);
    return kExitOk;
  }
  if (decision_.verdict == Verdict::WaitForTimer) {
    const TimerWait wait = WaitForTimer();
    switch (wait) {
      case TimerWait::Interrupted:
        return stop_status_;
      case TimerWait::DateChanged:
        verdict_ = "実行しませんでした（タイマー起動の時刻を待つ間に日付が変わりました）";
        for (auto& r : rows_) {
          if (r.state == RowState::Planned) r.state = RowState::NotRun;
        }
        shutdown_line_ = "終了処理: 実行しないため行いません";
        WriteReport(true);
        return kExitOk;
      case TimerWait::Cancelled:
        verdict_ = "実行しませんでした（" + Stamp(sv_.clock.Now()) + " に待機画面の［中止］で取り消されました）";
        for (auto& r : rows_) {
          if (r.state == RowState::Planned) r.state = RowState::NotRun;
        }
        shutdown_line_ = "終了処理: 中止したため行いません";
        WriteReport(true);
        return kExitOk;
      case TimerWait::StartNow:
      case TimerWait::Reached:
        reason_ = TimerStartReason(s_, sv_.clock.Now(), wait == TimerWait::StartNow);
        break;
    }
  }
  // The shutdown time counts from the start of the work.
  PlanShutdown(test_run);
  verdict_ = test_run ? "テスト実行しました（起動条件の判定はしていません）" : "実行しました";

  // Each pass either gives one row its turn and loops at once, or handles the completion and the
  // timed shutdown, then sleeps until the next due time.
  bool reported = false, completed = false;
  while (true) {
    if (Interrupted()) return stop_status_;
    Reap();
    const int64_t now_ms = sv_.clock.NowMs();
    int64_t row_due = kForever;
    if (next_ < kRows) {
      Row& r = rows_[next_];
      const Row* prev = next_ > 0 ? &rows_[next_ - 1] : nullptr;
      bool ready = prev == nullptr;
      // An independent row is due at its predecessor's start plus its delay. Example: start at
      // 10:00:00 and a delay of 5 gives 10:05:00.
      if (prev && r.independent) {
        row_due = prev->start_ms + int64_t{r.delay_minutes} * 60000;
        ready = now_ms >= row_due;
      } else if (prev) {
        // A dependent row waits only while the predecessor is running or counting. Failed,
        // Cancelled, Ended and empty rows all let it go.
        ready = prev->state != RowState::Started && prev->state != RowState::Counting;
      }
      if (ready) {
        TakeTurn(next_);
        if (stop_status_ >= 0) return stop_status_;
        ++next_;
        // The shown due time is estimated from now, not from the predecessor's final stamp.
        if (next_ < kRows && rows_[next_].independent && rows_[next_].state == RowState::Planned) {
          const platform::DateTime due = AddSeconds(sv_.clock.Now(), int64_t{rows_[next_].delay_minutes} * 60);
          rows_[next_].due_at = FormatTime({due.hour, due.minute});
        }
        // The first report goes out once the first program has been tried;
        // an empty row changes nothing worth a new one.
        if (rows_[next_ - 1].state != RowState::NotSet || (next_ == kRows && !reported)) {
          reported = true;
          WriteReport(false);
        }
        continue;
      }
    }
    const bool all_ended = next_ >= kRows && std::none_of(rows_.begin(), rows_.end(), [](const Row& r) {
                             return r.state == RowState::Started;
                           });
    if (all_ended && !completed) {
      completed = true;
      // The record is kept only when something actually started.
      if (decision_.keeps_record && s_.started_when_all_ended && any_started_) WriteDayRecord();
      if (s_.shutdown == ShutdownMode::AfterAll && !test_run) {
        if (any_started_) {
          Shutdown();
          if (stop_status_ >= 0) return stop_status_;
          if (Interrupted()) return stop_status_;
        } else {
          // One wrong path must not power the machine off after every login.
          shutdown_line_ = std::string("終了処理: 起動できたプログラムが 1 つもないため、") +
                           (s_.power_off ? "電源を切りませんでした" : "再起動しませんでした") + "（35 行目 syuryo1）";
        }
      }
    }
    // Planned rows are marked Dropped before the shutdown so the report shows them as not run.
    // They are restored if the warning is cancelled, and the loop goes on.
    if (shutdown_due_ != kNoShutdown && sv_.clock.NowMs() >= shutdown_due_) {
      shutdown_due_ = kNoShutdown;
      for (size_t k = next_; k < kRows; ++k) {
        if (rows_[k].state == RowState::Planned) rows_[k].state = RowState::Dropped;
      }
      if (Shutdown()) {
        next_ = kRows;
        break;
      }
      if (stop_status_ >= 0) return stop_status_;
      if (Interrupted()) return stop_status_;
      for (size_t k = next_; k < kRows; ++k) {
        if (rows_[k].state == RowState::Dropped) rows_[k].state = RowState::Planned;
      }
      WriteReport(false);
      continue;
    }
    // The loop ends only when nothing runs and no timed shutdown is pending.
    if (all_ended && shutdown_due_ == kNoShutdown) break;
    int64_t deadline = row_due;
    if (shutdown_due_ != kNoShutdown) deadline = std::min(deadline, shutdown_due_);
    // With nothing due the deadline is kForever. A wait then ends only when a program ends or a
    // signal comes, which is what lets Reap see dependent rows' predecessors finish.
    sv_.clock.WaitUntil(deadline);
  }
  WriteReport(true);
  // Any failed row makes the exit status kExitRowFailed, even when the others ran.
  const bool failed = std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.state == RowState::Failed; });
  return failed ? kExitRowFailed : kExitOk;
}

// Characters of a UTF-8 text, and the byte offset after `n` of them.
size_t Utf8Offset(const std::string& s, size_t n) {
  // Skips continuation bytes of the form 10xxxxxx. For "aあb" and n=2, the result is 4.
  size_t i = 0;
  while (i < s.size() && n > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return i;
}

}  // namespace

WaitShow WaitShowOf(const RunnerSettings& s) {
  // The start_minimised setting takes effect only when automatic minimising is on.
  if (!s.minimise_at_timer) return WaitShow::Normal;
  return s.start_minimised ? WaitShow::MinimisedFromStart : WaitShow::MinimiseOnceShown;
}

std::string WaitingWindowText(const RunnerSettings& s, bool shown) {
  if (!shown) return "画面がないため表示なし（40 行目・45 行目は使いません）。待つのをやめるには vornakx --cancel";
  switch (WaitShowOf(s)) {
    case WaitShow::MinimisedFromStart:
      return "最初から最小化して表示（45 行目「最初から最小化された状態で起動する」）";
    case WaitShow::MinimiseOnceShown:
      return "表示して " + std::to_string(kMinimiseAfterMs / 1000) + " 秒後に最小化（40 行目「自動最小化する」）";
    case WaitShow::Normal:
      break;
  }
  return std::string("最小化せずに表示（40 行目「自動最小化しない」）") +
         (s.start_minimised ? "。45 行目は「自動最小化する」のときだけ使います" : "");
}

std::string CapLine(const std::string& utf8, size_t max_chars) {
  // The omitted amount is counted in bytes of the UTF-8 text, not in characters.
  const size_t cut = Utf8Offset(utf8, max_chars);
  if (cut >= utf8.size()) return utf8;
  return utf8.substr(0, cut) + "…（以下 " + std::to_string(utf8.size() - cut) + " バイトを省略）";
}

std::string EncodeReport(const std::vector<std::string>& lines) {
  std::string out;
  // Each line is capped, then converted with ui::Sj, then ended with CR LF.
  for (const auto& l : lines) out += ui::Sj(CapLine(l, kMaxReportLineChars)) + "\r\n";
  return out;
}

Loaded ParseSettingsBytes(const std::string& bytes) {
  Loaded out;
  // A NUL byte makes the file unusable before any line is parsed. The reported line is the line
  // that holds the first NUL.
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) {
    // Counted like the reading counts lines: CR, LF or CR LF end one.
    int line = 1;
    for (size_t i = 0; i < nul; ++i) {
      // CR LF counts once, because a CR followed by LF is skipped and only the LF counts. bytes[i
      // + 1] stays within the string because i is before the NUL.
      if (bytes[i] == '\n' || (bytes[i] == '\r' && bytes[i + 1] != '\n')) ++line;
    }
    out.problem = {line, "NUL バイト（0x00）があります。テキストの設定ファイルではありません。設定を保存し直してください"};
    return out;
  }
  auto parsed = ParseRunnerSettings(SplitLines(bytes));
  if (auto* p = std::get_if<SettingsProblem>(&parsed)) {
    out.problem = *p;
  } else {
    out.settings = std::get<RunnerSettings>(parsed);
  }
  return out;
}

Loaded LoadSettings(platform::Platform&) {
  Loaded out;
  const InputFile f = ReadInputFile(kSettingsFile, kMaxSettingsBytes);
  // Missing gets its own message because InputProblem returns nothing for it.
  if (f.kind == InputFile::Kind::Missing) {
    out.problem = {0, "設定ファイル kidodata.dat がこの作業フォルダにありません。設定を保存して登録してください"};
    return out;
  }
  const std::string problem = InputProblem(kSettingsFile, f, kMaxSettingsBytes);
  if (!problem.empty()) {
    out.problem = {0, problem};
    return out;
  }
  return ParseSettingsBytes(f.bytes);
}

// Only the first line of the record is read.
std::optional<Date> ParseDayRecord(const std::string& bytes) {
  std::vector<std::string> lines = SplitLines(bytes);
  if (lines.empty()) return std::nullopt;
  return ParseDate(lines[0]);
}

std::optional<Date> ReadDayRecord(platform::Platform&) {
  const InputFile f = ReadInputFile(kDayRecordFile, kMaxSmallFileBytes);
  // Anything but a readable regular file reads as no record.
  if (f.kind != InputFile::Kind::Regular) return std::nullopt;
  return ParseDayRecord(f.bytes);
}

int RunSession(Services& services) {
  Session session(services);
  return session.Run();
}

}  // namespace runner
