#include "runner/session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/posix_platform.h"
#include "runner/command_line.h"
#include "settings/StartupSettings.h"
#include "ui/error.h"
#include "ui/text.h"

extern char** environ;

namespace runner {
namespace {

std::string Hms(const platform::DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string Stamp(const platform::DateTime& t) {
  return FormatDate({t.year, t.month, t.day}) + " " + Hms(t);
}

std::string Pgm(int index) { return "ＰＧＭ" + std::to_string(index + 1); }

// Holds flock() on the lock file for the life of the object. The
// descriptor is close-on-exec: a program left running must not keep the
// directory locked after the runner has gone.
class DirectoryLock {
 public:
  // 0, or the errno: EWOULDBLOCK while another runner holds the lock.
  int Acquire() {
    fd_ = ::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return errno;
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

// Finds the file that a command starts; "" with `why` set when there is none.
// A bare name is looked up on PATH only, never in the current directory.
std::string Resolve(const Command& c, std::string& why) {
  std::vector<std::string> candidates;
  auto add = [&](const std::string& p) {
    candidates.push_back(p);
    if (platform::EndsWithExe(p)) candidates.push_back(p.substr(0, p.size() - 4));
  };
  if (c.program.find('/') != std::string::npos) {
    add(c.program);
  } else {
    for (const std::string& dir : platform::AbsolutePathEntries()) add(dir + "/" + c.program);
  }
  bool saw_dir = false, saw_noexec = false;
  for (const auto& p : candidates) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      saw_dir = true;
      continue;
    }
    if (::access(p.c_str(), X_OK) != 0 || !S_ISREG(st.st_mode)) {
      saw_noexec = true;
      continue;
    }
    return p;
  }
  if (saw_noexec) why = "実行の許可がありません";
  else if (saw_dir) why = "プログラムではなくフォルダです";
  else if (c.program.find('/') == std::string::npos) why = "プログラムが見つかりません（PATH の中を探しました）";
  else why = "ファイルが見つかりません";
  return "";
}

std::string Absolute(const std::string& p) {
  if (p.empty() || p[0] == '/') return p;
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return p;
  return std::string(buf) + "/" + p;
}

struct Spawned {
  pid_t pid = -1;
  std::string error;
};

Spawned Spawn(const std::string& file, const Command& c) {
  Spawned out;
  std::vector<std::string> argv_store;
  argv_store.push_back(c.program);
  argv_store.insert(argv_store.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  const std::string dir = Absolute(c.working_dir);
  if (!dir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const std::string exe = Absolute(file);
  const int err = ::posix_spawn(&out.pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (err == 0) return out;
  out.pid = -1;
  if (err == ENOEXEC) {
    out.error = "実行できる形式ではありません（#! のないスクリプトなど）";
  } else if (err == ENOENT && !dir.empty() && ::access(dir.c_str(), F_OK) != 0) {
    out.error = "作業フォルダ " + dir + " がありません";
  } else {
    out.error = std::string("起動できません（") + std::strerror(err) + "）";
  }
  return out;
}

enum class RowState { NotSet, Planned, Counting, Started, Ended, Failed, Cancelled, NotRun, Dropped };

struct Row {
  RowState state = RowState::NotSet;
  Command command;
  bool independent = false;
  int delay_minutes = 0;
  pid_t pid = -1;
  bool processed = false;  // its turn has come (started, skipped or failed)
  int64_t start_ms = 0;
  std::string started_at, ended_at, due_at;
  std::string outcome;  // exit status, or why it could not be started
};

std::string PowerWord(bool power_off) { return power_off ? "電源を切ります" : "再起動します"; }

std::vector<std::string> Notes(const RunnerSettings& s, const Date& start_date) {
  std::vector<std::string> notes;
  if (s.start_minimised || (!s.immediate && s.minimise_at_timer)) {
    notes.push_back(
        "最小化の指定（40 行目・45 行目）はこのシステムでは共通の意味がないため使いません。各プログラムは普段どおりの大きさで開きます");
  }
  if (s.replace_yymmdd) {
    notes.push_back("パスと引数の yymmdd は「" + YymmddValue(s, start_date) + "」に置き換えています（" +
                    (s.yymmdd_is_start_date ? "起動日" : "指定日") + "）");
  }
  bool backslash = false;
  for (const auto& r : s.rows) backslash |= (r.file_name + r.directory).find('\\') != std::string::npos;
  if (backslash) notes.push_back("パスの「\\」は「/」として扱っています");
  return notes;
}

std::string ShutdownPlan(const RunnerSettings& s, bool test_run, const std::string& when) {
  std::string plan;
  switch (s.shutdown) {
    case ShutdownMode::Never:
      return "終了処理: コンピュータの電源は切りません（35 行目 syuryo3）";
    case ShutdownMode::AfterAll:
      plan = "すべての作業が終わったら、60 秒の確認画面の後に" + PowerWord(s.power_off);
      break;
    case ShutdownMode::AtTime:
      plan = when + " に、60 秒の確認画面の後に" + PowerWord(s.power_off);
      break;
  }
  if (test_run) return "終了処理: テスト実行のため行いません（本番では" + plan + "）";
  return "終了処理: " + plan;
}

class Session {
 public:
  explicit Session(Services& sv) : sv_(sv) {}
  int Run();

 private:
  void PlanShutdown(bool test_run);
  bool WaitForTimer();
  void Reap();
  void TakeTurn(size_t k);
  void Shutdown();
  void WriteDayRecord();
  std::string RowLine(size_t k) const;
  void WriteReport();
  void WriteProblemReport(const std::string& verdict, const std::string& reason);

  Services& sv_;
  RunnerSettings s_;
  Decision decision_;
  Date start_date_;
  std::array<Row, kRows> rows_;
  size_t next_ = 0;
  static constexpr int64_t kNoShutdown = -1;
  int64_t shutdown_due_ = kNoShutdown;  // clock millis of a shutdown at its time
  bool any_started_ = false;
  bool record_written_ = false;
  std::string verdict_, reason_, shutdown_line_, record_line_;
  std::vector<std::string> notes_;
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
  if (k == 0) return head + "起動を待っています: " + cmd;
  if (!r.independent) return head + prev + " の終了を待ってから起動します: " + cmd;
  if (!r.due_at.empty()) return head + r.due_at + " 頃に起動します（" + prev + " の起動から " +
                                std::to_string(r.delay_minutes) + " 分後）: " + cmd;
  return head + prev + " の起動から " + std::to_string(r.delay_minutes) + " 分後に起動します: " + cmd;
}

void Session::WriteReport() {
  std::vector<std::string> lines{verdict_, reason_};
  for (size_t k = 0; k < kRows; ++k) lines.push_back(RowLine(k));
  lines.push_back(shutdown_line_);
  if (!record_line_.empty()) lines.push_back(record_line_);
  lines.insert(lines.end(), notes_.begin(), notes_.end());
  lines.push_back("作業フォルダ: " + ui::ToUtf8(sv_.files.GetCurrentDir()));
  lines.push_back("報告の時刻: " + Stamp(sv_.clock.Now()));
  if (sv_.files.WriteFile(kReportFile, EncodeReport(lines)) != platform::WriteResult::Ok) {
    std::fprintf(stderr, "vornakx: cannot write %s\n", kReportFile);
  }
}

void Session::WriteProblemReport(const std::string& verdict, const std::string& reason) {
  verdict_ = verdict;
  reason_ = reason;
  for (auto& r : rows_) r.state = RowState::NotSet;
  std::vector<std::string> lines{verdict_, reason_};
  for (size_t k = 0; k < kRows; ++k) lines.push_back(Pgm(static_cast<int>(k)) + ": 起動しません");
  lines.push_back("作業フォルダ: " + ui::ToUtf8(sv_.files.GetCurrentDir()));
  lines.push_back("報告の時刻: " + Stamp(sv_.clock.Now()));
  if (sv_.files.WriteFile(kReportFile, EncodeReport(lines)) != platform::WriteResult::Ok) {
    std::fprintf(stderr, "vornakx: cannot write %s\n", kReportFile);
  }
  std::fprintf(stderr, "vornakx: %s %s\n", verdict.c_str(), reason.c_str());
}

void Session::WriteDayRecord() {
  if (record_written_) return;
  record_written_ = true;
  const bool ok = sv_.files.WriteFile(kDayRecordFile, FormatDate(start_date_) + "\r\n") == platform::WriteResult::Ok;
  record_line_ = ok ? "1日1回の記録: " + FormatDate(start_date_) + " を起動済みとして記録しました"
                    : "1日1回の記録: " + std::string(kDayRecordFile) + " に書き込めませんでした";
}

void Session::Reap() {
  for (auto& r : rows_) {
    if (r.state != RowState::Started) continue;
    int status = 0;
    const pid_t got = ::waitpid(r.pid, &status, WNOHANG);
    if (got == 0) continue;
    r.state = RowState::Ended;
    r.ended_at = Hms(sv_.clock.Now());
    if (got < 0) r.outcome = "終了状態は不明";
    else if (WIFEXITED(status)) r.outcome = "終了コード " + std::to_string(WEXITSTATUS(status));
    else r.outcome = "シグナル " + std::to_string(WTERMSIG(status)) + " で終了";
    WriteReport();
  }
}

void Session::TakeTurn(size_t k) {
  Row& r = rows_[k];
  r.processed = true;
  r.start_ms = sv_.clock.Millis();
  if (r.state == RowState::NotSet) return;
  std::string why = r.command.problem;
  std::string file;
  if (why.empty()) file = Resolve(r.command, why);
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
    r.start_ms = sv_.clock.Millis();
    if (answer == CountdownAnswer::Cancel) {
      r.state = RowState::Cancelled;
      return;
    }
  }
  const Spawned sp = Spawn(file, r.command);
  if (sp.pid < 0) {
    r.state = RowState::Failed;
    r.outcome = sp.error;
    return;
  }
  r.state = RowState::Started;
  r.pid = sp.pid;
  r.start_ms = sv_.clock.Millis();
  r.started_at = Hms(sv_.clock.Now());
  any_started_ = true;
  if (decision_.keeps_record && !s_.started_when_all_ended) WriteDayRecord();
}

void Session::Shutdown() {
  CountdownRequest req;
  req.title = "コンピュータの" + std::string(s_.power_off ? "電源を切ります" : "再起動をします");
  req.text = "60 秒後にコンピュータの" + std::string(s_.power_off ? "電源を切ります" : "再起動をします") +
             "。取り消すには［取り消し］を押してください";
  req.seconds = 60;
  req.beep_seconds = s_.beep_seconds;
  req.shutdown = true;
  if (sv_.countdown.Run(req) == CountdownAnswer::Cancel) {
    shutdown_line_ = "終了処理: " + Stamp(sv_.clock.Now()) + " に確認画面で取り消されました";
    return;
  }
  const std::string err = sv_.power.Request(s_.power_off ? PowerAction::PowerOff : PowerAction::Reboot);
  shutdown_line_ = err.empty() ? "終了処理: " + Stamp(sv_.clock.Now()) + " にコンピュータの" +
                                     (s_.power_off ? "電源を切る" : "再起動の") + "要求をしました"
                               : "終了処理: 要求できませんでした（" + err + "）";
}

// The shutdown at its time is the next one from now: today when it is
// still to come, else tomorrow. A test run only tells it.
void Session::PlanShutdown(bool test_run) {
  std::string when;
  shutdown_due_ = kNoShutdown;
  if (s_.shutdown == ShutdownMode::AtTime) {
    const platform::DateTime now = sv_.clock.Now();
    const int now_s = now.hour * 3600 + now.minute * 60 + now.second;
    int at_s = s_.shutdown_time.Minutes() * 60;
    if (s_.shutdown_time.Minutes() <= now.hour * 60 + now.minute) at_s += 24 * 3600;
    when = FormatDate(DateOf(AddSeconds(now, at_s - now_s))) + " " + FormatTime(s_.shutdown_time);
    if (!test_run) shutdown_due_ = sv_.clock.Millis() + int64_t{at_s - now_s} * 1000;
  }
  shutdown_line_ = ShutdownPlan(s_, test_run, when);
}

// Waits for the minute of a timer start; false when the date changes
// first (the clock was set forward): that minute has then passed.
bool Session::WaitForTimer() {
  verdict_ = "タイマー起動の時刻 " + FormatTime(s_.timer) + " まで待っています";
  WriteReport();
  while (true) {
    const platform::DateTime t = sv_.clock.Now();
    if (DateOf(t) != start_date_) return false;
    const int left_s = decision_.wait_until_minute * 60 - (t.hour * 3600 + t.minute * 60 + t.second);
    if (left_s <= 0) return true;
    sv_.clock.SleepMillis(std::min<int64_t>(int64_t{left_s} * 1000, 1000));
  }
}

int Session::Run() {
  const bool marker = sv_.files.FileExists(kMarkerFile);
  // Gone at once, also when this run goes no further: the next real start
  // must evaluate the conditions again.
  if (marker) sv_.files.RemoveFile(kMarkerFile);
  DirectoryLock lock;
  const int lock_error = lock.Acquire();
  if (lock_error == EWOULDBLOCK) {
    WriteProblemReport("実行しませんでした（この作業フォルダでは既に vornakx が動いています）",
                       "同時に動けるのは 1 つだけです。先に動いている vornakx が終わってからやり直してください");
    return kExitBusy;
  }
  if (lock_error != 0) {
    WriteProblemReport("実行しませんでした（この作業フォルダで vornakx を動かせません）",
                       std::string(kLockFile) + " を作れません（" + std::strerror(lock_error) + "）");
    return kExitBadSettings;
  }
  Loaded loaded = LoadSettings(sv_.files);
  if (!loaded.settings) {
    const std::string where = loaded.problem.line > 0 ? "kidodata.dat の " + std::to_string(loaded.problem.line) + " 行目: " : "";
    WriteProblemReport("実行しませんでした（設定ファイル kidodata.dat に誤りがあります）", where + loaded.problem.reason);
    return kExitBadSettings;
  }
  s_ = *loaded.settings;
  const platform::DateTime now = sv_.clock.Now();
  decision_ = Decide(s_, now, ReadDayRecord(sv_.files), marker);
  start_date_ = DateOf(now);
  const bool test_run = decision_.verdict == Verdict::TestRun;
  for (size_t k = 0; k < kRows; ++k) {
    Row& r = rows_[k];
    const ProgramRow& p = s_.rows[k];
    r.independent = p.independent;
    r.delay_minutes = p.delay_minutes;
    if (p.Empty()) continue;
    r.command = BuildCommand(s_, p, start_date_);
    r.state = decision_.verdict == Verdict::NotRun ? RowState::NotRun : RowState::Planned;
  }
  notes_ = Notes(s_, start_date_);
  reason_ = decision_.reason;

  PlanShutdown(test_run);
  if (decision_.verdict == Verdict::NotRun) {
    verdict_ = "実行しませんでした（起動条件を満たしていません）";
    shutdown_line_ = "終了処理: 実行しないため行いません";
    WriteReport();
    return kExitOk;
  }
  if (decision_.verdict == Verdict::WaitForTimer && !WaitForTimer()) {
    verdict_ = "実行しませんでした（タイマー起動の時刻を待つ間に日付が変わりました）";
    for (auto& r : rows_) {
      if (r.state == RowState::Planned) r.state = RowState::NotRun;
    }
    shutdown_line_ = "終了処理: 実行しないため行いません";
    WriteReport();
    return kExitOk;
  }
  // The shutdown time counts from the start of the work.
  PlanShutdown(test_run);
  verdict_ = test_run ? "テスト実行しました（起動条件の判定はしていません）" : "実行しました";

  bool reported = false, completed = false;
  while (true) {
    Reap();
    const int64_t now_ms = sv_.clock.Millis();
    if (next_ < kRows) {
      Row& r = rows_[next_];
      const Row* prev = next_ > 0 ? &rows_[next_ - 1] : nullptr;
      bool ready = prev == nullptr;
      if (prev) {
        ready = r.independent ? now_ms >= prev->start_ms + int64_t{r.delay_minutes} * 60000
                              : prev->state != RowState::Started && prev->state != RowState::Counting;
      }
      if (ready) {
        TakeTurn(next_);
        ++next_;
        if (next_ < kRows && rows_[next_].independent && rows_[next_].state == RowState::Planned) {
          const platform::DateTime due = AddSeconds(sv_.clock.Now(), int64_t{rows_[next_].delay_minutes} * 60);
          rows_[next_].due_at = FormatTime({due.hour, due.minute});
        }
        // The first report goes out once the first program has been tried;
        // an empty row changes nothing worth a new one.
        if (rows_[next_ - 1].state != RowState::NotSet || (next_ == kRows && !reported)) {
          reported = true;
          WriteReport();
        }
        continue;
      }
    }
    const bool all_ended =
        next_ >= kRows && std::none_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.state == RowState::Started; });
    if (all_ended && !completed) {
      completed = true;
      if (decision_.keeps_record && s_.started_when_all_ended && any_started_) WriteDayRecord();
      if (s_.shutdown == ShutdownMode::AfterAll && !test_run) Shutdown();
      WriteReport();
    }
    if (shutdown_due_ != kNoShutdown && sv_.clock.Millis() >= shutdown_due_) {
      shutdown_due_ = kNoShutdown;
      for (size_t k = next_; k < kRows; ++k) {
        if (rows_[k].state == RowState::Planned) rows_[k].state = RowState::Dropped;
      }
      Shutdown();
      const bool cancelled = shutdown_line_.find("取り消") != std::string::npos;
      if (!cancelled) {
        next_ = kRows;
        WriteReport();
        return kExitOk;
      }
      for (size_t k = next_; k < kRows; ++k) {
        if (rows_[k].state == RowState::Dropped) rows_[k].state = RowState::Planned;
      }
      WriteReport();
    }
    if (all_ended && shutdown_due_ == kNoShutdown) break;
    int64_t step = sv_.clock.PollMillis();
    if (shutdown_due_ != kNoShutdown) {
      step = std::min(step, std::max<int64_t>(1, shutdown_due_ - sv_.clock.Millis()));
    }
    sv_.clock.SleepMillis(step);
  }
  return kExitOk;
}

}  // namespace

std::string EncodeReport(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += ui::Sj(l) + "\r\n";
  return out;
}

Loaded LoadSettings(platform::Platform& files) {
  Loaded out;
  if (!files.FileExists(kSettingsFile)) {
    out.problem = {0, "設定ファイル kidodata.dat がこの作業フォルダにありません。設定を保存して登録してください"};
    return out;
  }
  StartupSettings lines(files);
  try {
    lines.LoadFromFile(kSettingsFile);
  } catch (const ui::AppError& e) {
    out.problem = {0, "設定ファイル kidodata.dat を読めません（" + ui::ToUtf8(e.what()) + "）"};
    return out;
  }
  auto parsed = ParseRunnerSettings(lines.lines());
  if (auto* p = std::get_if<SettingsProblem>(&parsed)) {
    out.problem = *p;
  } else {
    out.settings = std::get<RunnerSettings>(parsed);
  }
  return out;
}

std::optional<Date> ReadDayRecord(platform::Platform& files) {
  auto bytes = files.ReadFile(kDayRecordFile);
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines = SplitLines(*bytes);
  if (lines.empty()) return std::nullopt;
  return ParseDate(lines[0]);
}

int RunSession(Services& services) {
  Session session(services);
  return session.Run();
}

std::vector<std::string> Explain(platform::Platform& files, const platform::DateTime& at) {
  std::vector<std::string> out;
  Loaded loaded = LoadSettings(files);
  if (!loaded.settings) {
    out.push_back("判定: 実行しません（設定ファイル kidodata.dat に誤りがあります）");
    out.push_back((loaded.problem.line > 0 ? "kidodata.dat の " + std::to_string(loaded.problem.line) + " 行目: " : "") +
                  loaded.problem.reason);
    return out;
  }
  const RunnerSettings& s = *loaded.settings;
  const auto record = ReadDayRecord(files);
  const Decision d = Decide(s, at, record, files.FileExists(kMarkerFile));
  switch (d.verdict) {
    case Verdict::Run: out.push_back("判定: 実行します"); break;
    case Verdict::WaitForTimer:
      out.push_back("判定: タイマー起動の時刻 " + FormatTime(s.timer) + " まで待ってから実行します");
      break;
    case Verdict::NotRun: out.push_back("判定: 実行しません"); break;
    case Verdict::TestRun: out.push_back("判定: テスト実行になります（tstjikko.dat があります）"); break;
  }
  out.push_back("理由: " + d.reason);
  const Date date = DateOf(at);
  for (size_t k = 0; k < kRows; ++k) {
    const ProgramRow& p = s.rows[k];
    const std::string head = Pgm(static_cast<int>(k)) + ": ";
    if (p.Empty()) {
      out.push_back(head + "設定なし");
      continue;
    }
    const Command c = BuildCommand(s, p, date);
    std::string why = c.problem;
    if (why.empty()) Resolve(c, why);
    std::string when;
    if (k == 0) when = "最初に起動";
    else if (p.independent) when = Pgm(static_cast<int>(k) - 1) + " の起動から " + std::to_string(p.delay_minutes) + " 分後に起動";
    else when = Pgm(static_cast<int>(k) - 1) + " の終了後に起動";
    out.push_back(head + when + ": " + FormatCommand(c) + (why.empty() ? "" : "（起動できません: " + why + "）"));
    if (!c.working_dir.empty()) out.push_back("      作業フォルダ: " + c.working_dir);
  }
  std::string when;
  if (s.shutdown == ShutdownMode::AtTime) when = "次の " + FormatTime(s.shutdown_time);
  out.push_back(ShutdownPlan(s, d.verdict == Verdict::TestRun, when));
  if (s.once_a_day && s.immediate) {
    out.push_back("1日1回: " + std::string(record ? "記録 " + FormatDate(*record) : "記録なし") + "、" +
                  (s.started_when_all_ended ? "すべての作業の終了時" : "最初のプログラムの起動時") + "に記録します");
  }
  for (const auto& n : Notes(s, date)) out.push_back(n);
  return out;
}

}  // namespace runner
