// --explain and --history: what a run would do, and what runs did.
#include <algorithm>
#include <cstdio>

#include "runner/command_line.h"
#include "runner/session.h"
#include "runner/system.h"
#include "settings/StartupSettings.h"
#include "ui/text.h"

namespace runner {
namespace {

// Rows are numbered from 1 in the report: index 0 is ＰＧＭ1.
std::string Pgm(int index) { return "ＰＧＭ" + std::to_string(index + 1); }

std::string Describe(const platform::DateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d（", t.year, t.month, t.day);
  return buf + WeekdayName(t.weekday) + "）" + FormatTime({t.hour, t.minute});
}

// Returns an empty text for a file that is usable or absent (the default case), so callers treat
// any non-empty text as a refusal.
std::string Unusable(const char* name, const InputFile& f) {
  switch (f.kind) {
    case InputFile::Kind::NotRegular: return std::string(name) + " が通常のファイルではありません（" + f.detail + "）";
    case InputFile::Kind::TooLarge: return std::string(name) + " が大きすぎます（" + f.detail + "）";
    case InputFile::Kind::Unreadable: return std::string(name) + " を読めません（" + f.detail + "）";
    default: return "";
  }
}

}  // namespace

Explanation Explain(platform::Platform& files, const platform::DateTime& at) {
  Explanation out;
  auto refuse = [&](const std::string& why) {
    out.lines = {"判定: 実行しません（" + why + "）"};
    out.status = kExitBadSettings;
    return out;
  };
  // The test marker is only checked, not read. An unusable marker refuses the whole explanation
  // before the settings are even loaded.
  const InputFile marker = CheckInputFile(kMarkerFile, kMaxSmallFileBytes);
  if (!Unusable(kMarkerFile, marker).empty()) return refuse(Unusable(kMarkerFile, marker));
  Loaded loaded = LoadSettings(files);
  if (!loaded.settings) {
    out.lines = {"判定: 実行しません（設定ファイル kidodata.dat に誤りがあります）",
                 (loaded.problem.line > 0 ? "kidodata.dat の " + std::to_string(loaded.problem.line) + " 行目: " : "") +
                     loaded.problem.reason};
    out.status = kExitBadSettings;
    return out;
  }
  const RunnerSettings& s = *loaded.settings;
  // A test run skips the conditions. The once-a-day record is therefore read only when Decide
  // would consult it: for an immediate start with once a day.
  const bool test_run = marker.kind == InputFile::Kind::Regular;
  std::optional<Date> record;
  if (s.once_a_day && s.immediate && !test_run) {
    const InputFile f = ReadInputFile(kDayRecordFile, kMaxSmallFileBytes);
    if (!Unusable(kDayRecordFile, f).empty()) return refuse(Unusable(kDayRecordFile, f));
    // A missing record file leaves record empty, which lets today's run go ahead.
    if (f.kind == InputFile::Kind::Regular) record = ParseDayRecord(f.bytes);
  }
  std::vector<std::string>& lines = out.lines;
  const Decision d = Decide(s, at, record, test_run);
  switch (d.verdict) {
    case Verdict::Run: lines.push_back("判定: 実行します"); break;
    case Verdict::WaitForTimer:
      lines.push_back("判定: タイマー起動の時刻 " + FormatTime(s.timer) + " まで待ってから実行します");
      break;
    case Verdict::NotRun: lines.push_back("判定: 実行しません"); break;
    case Verdict::TestRun: lines.push_back("判定: テスト実行になります（tstjikko.dat があります）"); break;
  }
  lines.push_back("理由: " + d.reason);
  // Searched from the same moment as the verdict, so a run due at `at` itself shows `at` as its
  // next start.
  const NextStart next = FindNextStart(s, at, record);
  if (next.at) {
    const std::string when = Describe(*next.at);
    lines.push_back(s.immediate ? "次に実行する日時: " + when + " 以降に vornakx が起動されたとき"
                                : "次に実行する日時: " + when + "（その時刻までに vornakx が起動されていれば）");
  } else {
    lines.push_back("次に実行する日時: なし（" + next.why_never + "）");
  }
  if (s.message_seconds > 0) {
    lines.push_back("開始前の確認画面: 各プログラムの前に " + std::to_string(s.message_seconds) + " 秒" +
                    (s.beep_seconds > 0 ? "（最後の " + std::to_string(std::min(s.beep_seconds, s.message_seconds)) +
                                              " 秒は毎秒音が鳴ります）"
                                        : "（音は鳴りません）"));
  } else {
    lines.push_back("開始前の確認画面: なし（15 行目が 0 秒）");
  }
  const Date date = DateOf(at);
  bool any_row = false, any_unstartable = false;
  for (size_t k = 0; k < kRows; ++k) {
    const ProgramRow& p = s.rows[k];
    const std::string head = Pgm(static_cast<int>(k)) + ": ";
    if (p.Empty()) {
      lines.push_back(head + "設定なし");
      continue;
    }
    any_row = true;
    const Command c = BuildCommand(s, p, date);
    std::string why = c.problem;
    std::string file;
    // The executable is looked up only when the path mapped without a problem; a failed lookup
    // fills `why` in the same way.
    if (why.empty()) file = ResolveProgram(c, why);
    std::string when;
    // The start rule is relative to the row above. The first row starts first, an independent row
    // starts a fixed number of minutes after the previous row started, and any other row starts
    // after the previous one ends.
    if (k == 0) when = "最初に起動";
    else if (p.independent) when = Pgm(static_cast<int>(k) - 1) + " の起動から " + std::to_string(p.delay_minutes) + " 分後に起動";
    else when = Pgm(static_cast<int>(k) - 1) + " の終了後に起動";
    lines.push_back(head + when + ": " + FormatCommand(c) + (why.empty() ? "" : "（起動できません: " + why + "）"));
    any_unstartable |= !why.empty();
    if (!file.empty()) lines.push_back("      実行ファイル: " + file);
    if (!c.working_dir.empty()) lines.push_back("      作業フォルダ: " + c.working_dir);
  }
  if (!any_row) lines.push_back("プログラムは 1 つも設定されていません（16～20 行目が空）");
  std::string when;
  if (s.shutdown == ShutdownMode::AtTime) when = "次の " + FormatTime(s.shutdown_time);
  std::string plan;
  switch (s.shutdown) {
    case ShutdownMode::Never: plan = "終了処理: コンピュータの電源は切りません（35 行目 syuryo3）"; break;
    case ShutdownMode::AfterAll:
      plan = std::string("終了処理: すべての作業が終わったら、60 秒の確認画面の後に") +
             (s.power_off ? "電源を切ります" : "再起動します") + "（起動できたプログラムが 1 つもなければ行いません）";
      break;
    case ShutdownMode::AtTime:
      plan = "終了処理: 次の " + FormatTime(s.shutdown_time) + " に、60 秒の確認画面の後に" +
             (s.power_off ? "電源を切ります" : "再起動します");
      break;
  }
  // A test run never shuts the computer down. The real plan is kept in parentheses, with its
  // "終了処理: " prefix cut off.
  if (test_run && s.shutdown != ShutdownMode::Never) plan = "終了処理: テスト実行のため行いません（本番では" + plan.substr(std::string("終了処理: ").size()) + "）";
  lines.push_back(plan);
  if (s.once_a_day && s.immediate) {
    lines.push_back("1日1回: " + std::string(record ? "記録 " + FormatDate(*record) : "記録なし") + "、" +
                    (s.started_when_all_ended ? "すべての作業の終了時" : "最初のプログラムの起動時") + "に記録します");
  }
  if (!s.immediate) {
    lines.push_back("待機画面（タイマー起動の時刻まで）: " + WaitingWindowText(s, true) + "。画面がないときは表示しません");
  } else if (s.start_minimised) {
    lines.push_back("最小化の指定（45 行目）はタイマー起動の待機画面に使います。即時起動では使いません");
  }
  if (s.replace_yymmdd) {
    lines.push_back("パスと引数の yymmdd は「" + YymmddValue(s, date) + "」に置き換えます（" +
                    (s.yymmdd_is_start_date ? "起動日" : "指定日") + "）");
  }
  // As a run would end: a row that cannot be started is no success.
  if (any_unstartable && d.verdict != Verdict::NotRun) out.status = kExitRowFailed;
  return out;
}

std::vector<std::string> History(int runs) {
  std::vector<std::string> out;
  const InputFile f = ReadInputFile(kHistoryFile, kMaxHistoryBytes * 2);
  if (f.kind == InputFile::Kind::Missing) return {"これまでの記録はありません（" + std::string(kHistoryFile) + " がありません）"};
  if (f.kind != InputFile::Kind::Regular) return {Unusable(kHistoryFile, f)};
  const std::vector<std::string> lines = SplitLines(f.bytes);
  // The heads are compared as CP932 bytes, so the prefix is converted and the lines are not; lines
  // become UTF-8 only when they are output.
  const std::string head = ui::Sj("==== ");
  std::vector<size_t> starts;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(head, 0) == 0) starts.push_back(i);
  }
  const size_t first = starts.size() > static_cast<size_t>(runs) ? starts[starts.size() - static_cast<size_t>(runs)] : 0;
  for (size_t i = first; i < lines.size(); ++i) out.push_back(ui::ToUtf8(lines[i]));
  return out;
}

}  // namespace runner
