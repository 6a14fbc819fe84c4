/*
 * Turns the command line into Options and answers it in two steps. AnswerOrEnterFolder answers a
 * usage error, --help and --version, then enters the --dir folder; only after that does
 * AnswerInFolder answer the modes that read or change that folder. AnswerInFolder returns no value
 * for a plain run, so the caller goes on to run the registered programs.
 */
#include "runner/cli.h"

#include <cstdio>

#include "runner/autostart.h"
#include "runner/decision.h"
#include "runner/session.h"
#include "runner/system.h"

namespace runner {

const char* const kUsage =
    "使い方: vornakx [--dir フォルダ] [オプション]\n"
    "今の作業フォルダの登録された設定 kidodata.dat を実行します。起動の条件を判定し、\n"
    "プログラムを起動し、報告 errormsg.txt を書き、履歴 vornakx_history.txt に加えます。\n"
    "\n"
    "  --dir フォルダ       今の作業フォルダではなく、そのフォルダで動きます。ほかのオプションと\n"
    "                       いっしょに使えます（--install-autostart ではそのフォルダを登録します）\n"
    "  --explain [--at \"YYYY-MM-DD HH:MM\"]\n"
    "                       今（または指定の日時）の判定と理由、次に実行する日時、\n"
    "                       確認画面の秒数、各プログラムの実行ファイルを表示します。\n"
    "                       何も起動せず、ファイルも変えません\n"
    "  --history [N]        最近 N 回（既定 10 回）の実行の報告を表示します\n"
    "  --cancel             この作業フォルダで動いている vornakx の残りの予定\n"
    "                       （確認画面、待ち、電源を切ること）を取り消します\n"
    "  --install-autostart  ログイン時に今の作業フォルダで vornakx を起動するよう登録します\n"
#ifdef _WIN32
    "                       （レジストリ HKEY_CURRENT_USER の Run の値 vornakx）\n"
#else
    "                       （XDG の自動起動 vornakx.desktop）\n"
#endif
    "  --remove-autostart   その登録を取り消します\n"
    "  --help               この説明\n"
    "  --version            版\n"
    "\n"
    "終了ステータス:\n"
    "  0    すべて起動した、または今日は起動しないと正しく判定した（--explain では設定が使える）\n"
    "  1    設定ファイル kidodata.dat などの入力が使えない\n"
    "  2    コマンドラインの誤り\n"
    "  3    この作業フォルダでは別の vornakx が動いている\n"
    "  4    起動できなかったプログラムがある\n"
    "  5    報告 errormsg.txt を書けなかった\n"
    "  6    オプションの処理ができなかった（--dir のフォルダに移れない、取り消す相手が\n"
    "       いない、自動起動を登録できないなど）\n"
    "  128+N  シグナル N（SIGTERM、SIGINT、SIGHUP）で止められた（報告は書きます）\n"
    "\n"
    "画面のないときは、電源を切る前の 60 秒の予告を標準エラー出力と報告に書きます。\n"
    "取り消すには、その作業フォルダで vornakx --cancel を実行してください。\n";

const char* const kVersion = "vornakx " SE_VERSION "\n";

std::optional<platform::DateTime> ParseAt(const std::string& text) {
  int y, mo, d, h, mi;
  char tail;
  // The fixed length and the separator checks below pin every field to its width, as in
  // "2024-05-01 09:30"; the trailing %c must find nothing, so exactly five fields are read.
  if (text.size() != 16 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) {
    return std::nullopt;
  }
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return std::nullopt;
  // The day's upper bound is left to the calendar check below.
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || h < 0 || mi < 0) return std::nullopt;
  platform::DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  // Normalising through the calendar gives the weekday and rejects 02-30.
  const platform::DateTime n = AddSeconds(t, 0);
  if (n.month != mo || n.day != d) return std::nullopt;
  return n;
}

Options ParseCommandLine(const std::vector<std::string>& all) {
  Options o;
  // Sets the error mode and message and returns a copy of the options, so each check ends parsing
  // with return fail(...).
  auto fail = [&](const std::string& why) {
    o.mode = Options::Mode::Error;
    o.error = why;
    return o;
  };
  // --dir and its folder are taken out first: they go with every mode, and
  // no other option has a value that could be "--dir".
  std::vector<std::string> args;
  bool have_dir = false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] != "--dir") {
      args.push_back(all[i]);
      continue;
    }
    if (have_dir) return fail("--dir は一度だけ指定できます");
    if (i + 1 >= all.size() || all[i + 1].empty()) return fail("--dir には作業フォルダが必要です: --dir フォルダ");
    have_dir = true;
    // For example "--history 5 --dir /x" leaves dir "/x" and the arguments "--history 5"; a second
    // --dir, or one with no folder or an empty one after it, is an error.
    o.dir = all[++i];
  }
  // With nothing but --dir, or no arguments at all, the options keep the mode they were made with
  // and only dir is set.
  if (args.empty()) return o;
  const std::string& first = args[0];
  if (first == "--explain") {
    o.mode = Options::Mode::Explain;
    if (args.size() == 1) return o;
    // --explain takes nothing else but an optional --at with exactly one date after it.
    if (args[1] != "--at") return fail("--explain の後に使えないオプションです: " + args[1]);
    if (args.size() < 3) return fail("--at には日時が必要です: --at \"YYYY-MM-DD HH:MM\"");
    if (args.size() > 3) return fail("余分な引数があります: " + args[3]);
    o.at = ParseAt(args[2]);
    if (!o.at) return fail("\"YYYY-MM-DD HH:MM\" の形の日時ではありません: " + args[2]);
    return o;
  }
  if (first == "--history") {
    o.mode = Options::Mode::History;
    if (args.size() == 1) return o;
    if (args.size() > 2) return fail("余分な引数があります: " + args[2]);
    const std::string& n = args[1];
    // Digits only and at most four of them keep stoi in range and refuse signs and spaces; "0" and
    // "0000" fail the lower bound.
    if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1) {
      return fail("--history の回数は 1 から 9999 の整数です: " + n);
    }
    o.history_runs = std::stoi(n);
    return o;
  }
  Options::Mode mode;
  if (first == "--cancel") mode = Options::Mode::Cancel;
  else if (first == "--install-autostart") mode = Options::Mode::InstallAutostart;
  else if (first == "--remove-autostart") mode = Options::Mode::RemoveAutostart;
  else if (first == "--help" || first == "-h") mode = Options::Mode::Help;
  else if (first == "--version") mode = Options::Mode::Version;
  else if (first == "--at") return fail("--at は --explain の後にだけ使えます");
  else return fail("知らないオプションです: " + first);
  // The remaining modes take no argument at all: "--help x" is an error.
  if (args.size() > 1) return fail("余分な引数があります: " + args[1]);
  o.mode = mode;
  return o;
}

std::optional<int> AnswerOrEnterFolder(const Options& options) {
  switch (options.mode) {
    case Options::Mode::Error:
      // An error, --help and --version are answered before any folder change, so they work even
      // when the --dir folder cannot be entered.
      std::fprintf(stderr, "vornakx: %s\n使い方は vornakx --help で表示します。\n", options.error.c_str());
      return kExitUsage;
    case Options::Mode::Help:
      std::fputs(kUsage, stdout);
      return kExitOk;
    case Options::Mode::Version:
      std::fputs(kVersion, stdout);
      return kExitOk;
    default:
      break;
  }
  std::string why;
  // Entering the --dir folder here means every later step, including the folder
  // --install-autostart registers, works in it; a failure gives kExitNotDone with the reason on
  // stderr.
  if (!options.dir.empty() && !EnterDirectory(options.dir, why)) {
    std::fprintf(stderr, "vornakx: 作業フォルダ %s に移れません（%s）\n", options.dir.c_str(), why.c_str());
    return kExitNotDone;
  }
  // No value means the caller continues with AnswerInFolder.
  return std::nullopt;
}


std::optional<int> AnswerInFolder(const Options& options, platform::Platform& files, Clock& clock,
                                  const std::string& self_path) {
  const auto print = [](const std::vector<std::string>& lines) {
    for (const auto& line : lines) std::printf("%s\n", line.c_str());
  };
  std::string message;
  bool ok = false;
  switch (options.mode) {
    case Options::Mode::Error:
    case Options::Mode::Help:
    case Options::Mode::Version:
      // These are reached only when AnswerOrEnterFolder was skipped; they get the usage status.
      return kExitUsage;  // answered by AnswerOrEnterFolder
    case Options::Mode::Explain: {
      // Without --at the clock's present time is judged, and the explanation's own status becomes
      // the exit status.
      const Explanation e = Explain(files, options.at ? *options.at : clock.Now());
      print(e.lines);
      return e.status;
    }
    case Options::Mode::History:
      print(History(options.history_runs));
      return kExitOk;
    case Options::Mode::Cancel:
      ok = CancelRunnerAtWork(message);
      break;
    case Options::Mode::InstallAutostart:
      ok = InstallAutostart(self_path, CurrentDirectory(), message);
      break;
    case Options::Mode::RemoveAutostart:
      ok = RemoveAutostart(message);
      break;
    case Options::Mode::Run:
      // A plain run is left to the caller.
      return std::nullopt;
  }
  // Cancel and both autostart modes print their message whether they succeeded or not; a failure
  // gives kExitNotDone.
  std::printf("%s\n", message.c_str());
  return ok ? kExitOk : kExitNotDone;
}

}  // namespace runner
