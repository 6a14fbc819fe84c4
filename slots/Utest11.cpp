/*
 * The editor's slot chooser, with five buttons for the files hozondt1.dat to hozondt5.dat. A press
 * stores its file name on the editor and sets the prompt. The editor's SlotAction then decides: 1
 * saves the settings to the slot and may register them as well, 2 loads the slot into the editor's
 * controls. Cancel and a finished save re-enable the editor before closing, and FormDestroy
 * re-enables it too.
 */
#include "slots/Utest11.h"

#include "app/program.h"
#include "editor/Utest1.h"
#include "settings/StartupSettings.h"
#include "ui/application.h"
#include "ui/text.h"

using platform::mbNo;
using platform::mbOK;
using platform::mbYes;
using platform::ModalResult;
using platform::MsgType;

TForm2::TForm2(Program& program) : ui::Form(program.Application, "Form2"), program_(program) {
  program.Application.AddForm(*this);
  SetCaption(ui::Sj("保存ファイル番号選択画面"));
  SetSize(234, 289);
  SetFont(ui::Sj("ＭＳ Ｐゴシック"), 12);

  msgL.SetCaption(std::string(45, ' '));
  msgL.SetRect({23, 24, 180, 12});

  // The loop below gives these rows tab orders 0 to 5 in this order, so ファイル１ comes first and
  // キャンセル last.
  struct Row { ui::Button& button; const char* caption; int top; void (TForm2::*handler)(); };
  const Row rows[] = {
      {Button1, "ファイル１", 52, &TForm2::Button1Click},
      {Button2, "ファイル２", 85, &TForm2::Button2Click},
      {Button3, "ファイル３", 117, &TForm2::Button3Click},
      {Button4, "ファイル４", 150, &TForm2::Button4Click},
      {Button5, "ファイル５", 182, &TForm2::Button5Click},
      {cancel_Btn, "キャンセル", 215, &TForm2::cancel_BtnClick},
  };
  int tab = 0;
  for (const Row& row : rows) {
    row.button.SetCaption(ui::Sj(row.caption));
    row.button.SetRect({50, row.top, 125, 25});
    row.button.SetTabOrder(tab++);
    // The handler is captured by value because `rows` is a local array that no longer exists when
    // the button is clicked.
    row.button.on_click = [this, handler = row.handler] { (this->*handler)(); };
  }
  // The close box leaves the chooser the way the cancel button does.
  on_close_box = [this] { cancel_BtnClick(); };
}

void TForm2::FormCreate() {}

void TForm2::FormDestroy() { program_.Form1->SetEnabled(true); }

void TForm2::Button1Click() { SlotClick("hozondt1.dat"); }
void TForm2::Button2Click() { SlotClick("hozondt2.dat"); }
void TForm2::Button3Click() { SlotClick("hozondt3.dat"); }
void TForm2::Button4Click() { SlotClick("hozondt4.dat"); }
void TForm2::Button5Click() { SlotClick("hozondt5.dat"); }

void TForm2::SlotClick(const char* file) {
  TForm1& editor = *program_.Form1;
  editor.SlotFileName = file;
  ShowSlotPrompt();
  // For any other SlotAction the press only records the file name, and the chooser stays open.
  if (editor.SlotAction == 1) {
    SaveToSlot();
  } else if (editor.SlotAction == 2) {
    LoadFromSlot();
  }
}

void TForm2::cancel_BtnClick() {
  program_.Form1->SetEnabled(true);
  Close();
}

void TForm2::ShowSlotPrompt() {
  switch (program_.Form1->SlotAction) {
    case 1:
      msgL.SetCaption(ui::Sj("保存先のファイルを選択してください"));
      break;
    case 2:
      msgL.SetCaption(ui::Sj("読み出すファイルを選択してください"));
      break;
    default:
      break;
  }
}

void TForm2::SetSlotLabel() {
  const std::string& file = program_.Form1->SlotFileName;
  if (file == "hozondt1.dat") {
    SlotLabel = ui::Sj("ファイル１");
  } else if (file == "hozondt2.dat") {
    SlotLabel = ui::Sj("ファイル２");
  } else if (file == "hozondt3.dat") {
    SlotLabel = ui::Sj("ファイル３");
  } else if (file == "hozondt4.dat") {
    SlotLabel = ui::Sj("ファイル４");
  } else {
    // Any name other than the first four lands here, not only hozondt5.dat.
    SlotLabel = ui::Sj("ファイル５");
  }
}

void TForm2::SaveToSlot() {
  TForm1& editor = *program_.Form1;
  ui::Application& app = program_.Application;
  // Written before anything is asked: the slot holds the settings whatever
  // the answer. A failure ends the flow here, chooser open, editor disabled.
  editor.Settings->SaveToFile(editor.SlotFileName);
  SetSlotLabel();
  const ModalResult answer = app.MessageDlg(
      SlotLabel + ui::Sj("に保存しました\r\nこの設定を登録しますか？"), MsgType::Information, mbYes | mbNo);
  // Only an explicit No skips registering; any other result of the dialog writes the registered
  // file.
  if (answer != ModalResult::No) {
    // The same lines once more. The old registered file is replaced only by
    // a complete new one, so a failed write never leaves the user without
    // a registration.
    editor.Settings->SaveToFile(kRegisteredFile);
    app.MessageDlg(ui::Sj("この設定を登録しました\r\n"
                          "テスト実行を行うとこの設定の内容がテストできます\r\n"
                          "vornakx.exeをスタートアップに登録すれば、\r\n"
                          "コンピューター起動時に自動的にこの設定で実行されます"),
                   MsgType::Information, mbOK);
  }
  // Reached only when every write attempted has succeeded; a throw from the second SaveToFile also
  // skips this, leaving the editor disabled.
  editor.SetEnabled(true);
  Close();
}

void TForm2::LoadFromSlot() {
  TForm1& editor = *program_.Form1;
  ui::Application& app = program_.Application;
  SetSlotLabel();
  // Checked first so that a missing slot gets the question below rather than the open error; a
  // slot that exists but cannot be read still throws from LoadFromFile.
  if (app.platform().FileExists(editor.SlotFileName)) {
    editor.Settings->LoadFromFile(editor.SlotFileName);
    // A short file stops ReadSettingsLines with a list-index error, which skips Close and leaves
    // the controls set only as far as the last line read.
    editor.ReadSettingsLines();
    Close();
    return;
  }
  const ModalResult answer =
      app.MessageDlg(SlotLabel + ui::Sj("にはデータが保存されていません\r\n他のファイルを読み出しますか？"),
                     MsgType::Error, mbYes | mbNo);
  // Yes keeps the chooser open so that another slot can be picked, with the editor still disabled.
  if (answer == ModalResult::No) Close();
}
