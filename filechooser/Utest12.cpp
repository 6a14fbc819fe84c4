#include "filechooser/Utest12.h"

#include "app/program.h"
#include "editor/Utest1.h"
#include "ui/application.h"
#include "ui/text.h"

TsForm::TsForm(Program& program) : ui::Form(program.Application, "sForm"), program_(program) {
  program.Application.AddForm(*this);
  SetCaption(ui::Sj("ファイル選択画面"));
  SetSize(471, 331);
  SetFont(ui::Sj("ＭＳ Ｐゴシック"), 12);

  MsgL.SetRect({13, 8, 179, 12});
  oK_Btn.SetCaption(ui::Sj("ＯＫ"));
  oK_Btn.SetRect({291, 5, 75, 20});
  oK_Btn.SetTabOrder(4);
  Button1.SetCaption(ui::Sj("キャンセル"));
  Button1.SetRect({371, 5, 75, 20});
  Button1.SetTabOrder(5);
  Pass_Edit.SetReadOnly(true);
  Pass_Edit.SetRect({13, 31, 436, 21});
  Pass_Edit.SetFontHeight(13);
  Pass_Edit.SetTabOrder(3);
  Dirline.SetRect({13, 56, 212, 209});
  Dirline.SetFontHeight(13);
  Dirline.SetItemHeight(16);
  Dirline.SetTabOrder(1);
  FileLBox.SetRect({237, 56, 212, 233});
  FileLBox.SetFontHeight(13);
  FileLBox.SetItemHeight(13);
  FileLBox.SetMask("*.*");
  FileLBox.SetTabOrder(2);
  DriveCBox.SetRect({13, 272, 212, 18});
  DriveCBox.SetTabOrder(0);

  // Names for screen readers where the control shows no caption.
  Pass_Edit.SetAccessibleName(ui::Sj("パス"));
  Dirline.SetAccessibleName(ui::Sj("フォルダ"));
  FileLBox.SetAccessibleName(ui::Sj("ファイル"));
  DriveCBox.SetAccessibleName(ui::Sj("ドライブ"));

  oK_Btn.on_click = [this] { oK_BtnClick(); };
  Button1.on_click = [this] { Button1Click(); };
  Dirline.on_change = [this] { DirlineChange(); };
  FileLBox.on_change = [this] { FileLBoxChange(); };
  FileLBox.on_double_click = [this] { FileLBoxDblClick(); };
  DriveCBox.on_change = [this] { DriveCBoxChange(); };
  // The close box leaves like the cancel button; the form then hides itself.
  on_close_box = [this] { Leave(); };
  on_show = [this] { FormShow(); };
  on_key_down = [this](ui::Key key) { FormKeyDown(key); };
}

char TsForm::Separator() const { return program_.Application.platform().Separator(); }

void TsForm::FormCreate() {
  MsgL.SetCaption(ui::Sj("設定するファイルを選択してください"));
  ChosenDir = Dirline.directory();
  ChosenFile.clear();
  Pass_Edit.SetText(ChosenDir + ChosenFile);
}

void TsForm::FormDestroy() { program_.Form1->SetEnabled(true); }

void TsForm::FormShow() { ReadAgain(); }

void TsForm::FormKeyDown(ui::Key key) {
  if (key == ui::Key::F5) ReadAgain();
}

void TsForm::ReadAgain() {
  DriveCBox.RefreshDrives();
  // A removed folder takes the tree up to the nearest folder still there,
  // and the file list follows it, read afresh; otherwise the list is read
  // again where it is.
  const std::uint64_t list_read = FileLBox.generation();
  Dirline.Refresh();
  if (FileLBox.generation() == list_read) FileLBox.Refresh();
}

void TsForm::DirlineChange() {
  ChosenDir = Dirline.directory();
  Pass_Edit.SetText("");
  Pass_Edit.SetText(ChosenDir);
  // Moving the list to another folder re-reads it, and its change composes
  // the path before this returns.
  FileLBox.SetFileName(Dirline.directory());
}

void TsForm::FileLBoxChange() {
  const char sep = Separator();
  ChosenFile = ui::NamePart(FileLBox.file_name(), sep);
  Pass_Edit.SetText(ui::JoinPath(ChosenDir, ChosenFile, sep));
}

void TsForm::DriveCBoxChange() {
  const std::string previous = Dirline.drive();
  if (Dirline.SetDrive(DriveCBox.drive())) return;
  // The beep that precedes every message dialog is the alert of this error.
  program_.Application.MessageDlg(ui::Sj("無効なドライブが指定されました"), platform::MsgType::Error,
                                  platform::mbOK);
  // Setting the selector back signals its change, which runs this handler
  // again for the previous drive; the tree is set once more in any case.
  DriveCBox.SetDrive(previous);
  (void)Dirline.SetDrive(DriveCBox.drive());
}

void TsForm::oK_BtnClick() {
  TForm1& editor = *program_.Form1;
  const int row = editor.BrowseRow;
  if (row >= 1 && row <= 5) editor.jikko_Edit[row]->SetText(Pass_Edit.text());
  editor.SetEnabled(true);
  Close();
}

void TsForm::FileLBoxDblClick() { oK_BtnClick(); }

void TsForm::Button1Click() { Leave(); }

void TsForm::Leave() {
  program_.Form1->SetEnabled(true);
  Close();
}
