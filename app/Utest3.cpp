/*
 * Builds the main window: five command buttons stacked down the form, a small status label and the
 * poll timer, each button and the timer tick wired to its handler. The settings button puts the
 * editor into Create mode, turns it to its first page and shows it. ApplyEditMode dresses the
 * editor for whatever mode EditMode holds. ShellLaunch passes a file and its arguments to the
 * platform's shell open only when each text fits the launcher's buffer.
 */
#include "app/Utest3.h"

#include "app/program.h"
#include "editor/Utest1.h"
#include "ui/application.h"
#include "ui/text.h"

namespace {
// The launcher copies each text into a buffer of this many bytes.
constexpr std::size_t kLaunchBuffer = 80;
}  // namespace

TForm3::TForm3(Program& program) : ui::Form(program.Application, "Form3"), program_(program) {
  program.Application.AddForm(*this);
  SetCaption(ui::Sj("プログラム自動実行　設定登録画面"));
  SetSize(317, 175);
  SetFont(ui::Sj("ＭＳ Ｐゴシック"), 12);

  struct Row { ui::Button& button; const char* caption; int top; };
  const Row rows[] = {
      {settei_Btn, "設定ファイルの作成及び登録", 12},
      {test_Btn, "登録した設定のテスト実行", 36},
      {kaijo_Btn, "登録した設定の確認と解除", 60},
      {help_Btn, "ヘルプ", 84},
      {syuryo_Btn2, "終了", 108},
  };
  // Tab order follows the rows: 0 for the settings button down to 4 for the end button.
  int tab = 0;
  for (const Row& row : rows) {
    row.button.SetCaption(ui::Sj(row.caption));
    row.button.SetRect({30, row.top, 249, 25});
    row.button.SetTabOrder(tab++);
  }
  settei_Btn.on_click = [this] { settei_BtnClick(); };
  test_Btn.on_click = [this] { test_BtnClick(); };
  kaijo_Btn.on_click = [this] { kaijo_BtnClick(); };
  help_Btn.on_click = [this] { help_BtnClick(); };
  syuryo_Btn2.on_click = [this] { syuryo_Btn2Click(); };

  msgL.SetCaption("msgL");
  msgL.SetRect({275, 0, 27, 12});

  // The same 800 ms as the test run's poll period, set again when a run starts.
  Timer1.SetInterval(800);
  Timer1.on_timer = [this] { Timer1Timer(); };
}

void TForm3::FormCreate() {
  // A bare name, so it is looked for in whichever folder is current at the time of the check.
  ReportFile = "errormsg.txt";
  msgL.SetVisible(false);
  EditMode = 1;
}

void TForm3::settei_BtnClick() {
  TForm1& editor = *program_.Form1;
  // Set before ApplyEditMode, which reads it to choose the editor's captions.
  EditMode = 1;
  editor.PageControl1.SetActivePage(&editor.TabSheet1);
  ApplyEditMode();
  editor.Show();
}

void TForm3::ApplyEditMode() {
  TForm1& editor = *program_.Form1;
  if (EditMode == 1) {
    editor.SetCaption(ui::Sj("設定ファイル作成画面"));
    editor.hozon_Btn.SetCaption(ui::Sj("保存と登録"));
    editor.yomidasi.SetVisible(true);
  } else {
    editor.SetCaption(ui::Sj("登録した設定の表示画面"));
    editor.hozon_Btn.SetCaption(ui::Sj("登録した設定の解除"));
    editor.yomidasi.SetVisible(false);
  }
}

void TForm3::syuryo_Btn2Click() { Close(); }

void TForm3::ShellLaunch(const std::string& file, const std::string& parameters,
                         const std::string& directory, platform::ShowCommand show) {
  // A text that does not fit its buffer (79 bytes and the terminating zero)
  // is refused rather than cut: a cut path or argument could start
  // something other than what was asked for.
  if (file.size() >= kLaunchBuffer || parameters.size() >= kLaunchBuffer ||
      directory.size() >= kLaunchBuffer) {
    // Refused silently: nothing is started and the caller is not told.
    return;
  }
  program_.Application.platform().ShellOpen(file, parameters, directory, show);
}
