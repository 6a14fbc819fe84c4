#include "editor/Utest1.h"

#include "app/Utest3.h"
#include "app/program.h"
#include "ui/application.h"
#include "ui/text.h"

TForm1::TForm1(Program& program) : ui::Form(program.Application, "Form1"), program_(program) {
  program.Application.AddForm(*this);
  SetCaption(ui::Sj("設定ファイル作成画面"));
  SetSize(610, 430);
  SetFont(ui::Sj("ＭＳ Ｐゴシック"), 12);
  PageControl1.AddPage(TabSheet1);
  PageControl1.AddPage(TabSheet3);
  PageControl1.AddPage(TabSheet2);

  jikko_Edit = {nullptr, &jikko1_Edit, &jikko2_Edit, &jikko3_Edit, &jikko4_Edit, &jikko5_Edit};
  sw_Edit = {nullptr, &sw1_Edit, &sw2_Edit, &sw3_Edit, &sw4_Edit, &sw5_Edit};
  dokuritu_CBox = {nullptr, nullptr, &dokuritu_CBox2, &dokuritu_CBox3, &dokuritu_CBox4, &dokuritu_CBox5};
  jikansa_Edit = {nullptr, nullptr, &jikansa_Edit2, &jikansa_Edit3, &jikansa_Edit4, &jikansa_Edit5};

  // Captions, places, initial states and wiring: see the layout below.
  // TODO(layout): filled in with the editor's full layout.
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  WorkDir = program_.Application.platform().GetCurrentDir();
  PageControl1.SetActivePage(&TabSheet1);
  Settings = std::make_unique<StartupSettings>(program_.Application.platform());
  ApplyAllRules();
  program_.Form3->ApplyEditMode();
}

void TForm1::FormDestroy() {
  Settings.reset();
  RestoreWorkDir();
}

void TForm1::syuryo_BtnClick() { Close(); }

void TForm1::clear_BtnClick(int row) {
  jikko_Edit[row]->SetText("");
  sw_Edit[row]->SetText("");
}

void TForm1::ApplyStartDateRule() {
  kidobi_Edit.SetEnabled(kidobi_CBox.checked());
  kidobi_UD.SetEnabled(kidobi_CBox.checked());
}

void TForm1::ApplyWeekdayRule() {
  for (ui::CheckBox* day : {&niti_CBox, &getu_CBox, &ka_CBox, &sui_CBox, &moku_CBox, &kin_CBox, &do_CBox}) {
    day->SetEnabled(yobi_CBox.checked());
  }
}

void TForm1::ApplyStartModeRule() {
  const bool window = sokuji_RBtn.checked();
  for (ui::Control* c : std::initializer_list<ui::Control*>{&kara_Edit, &made_Edit, &kara_UD, &made_UD, &ikkai_CBox,
                                                            &kara_Lbl, &aida_Lbl}) {
    c->SetEnabled(window);
  }
  const bool timer = timer_RBtn.checked();
  for (ui::Control* c : std::initializer_list<ui::Control*>{&timer_Edit, &timer_UD, &ni_Lbl}) {
    c->SetEnabled(timer);
  }
}

void TForm1::ApplyShutdownTimeRule() {
  syuryo2_Edit.SetEnabled(syuryo2_RBtn.checked());
  syuryo2_UD.SetEnabled(syuryo2_RBtn.checked());
}

void TForm1::ApplyDelayRule() {
  ui::UpDown* spinners[] = {nullptr, nullptr, &jikansa_UD2, &jikansa_UD3, &jikansa_UD4, &jikansa_UD5};
  for (int row = 2; row <= 5; ++row) {
    jikansa_Edit[row]->SetEnabled(dokuritu_CBox[row]->checked());
    spinners[row]->SetEnabled(dokuritu_CBox[row]->checked());
  }
}

void TForm1::ApplyReservedWordRule() {
  const bool on = yoyakugo1_CBox.checked();
  kidojiymd_RBtn.SetEnabled(on);
  siteiymd_RBtn.SetEnabled(on);
  siteiymd_Edit.SetEnabled(on && siteiymd_RBtn.checked());
}

void TForm1::ApplyMinimizeRule() { smallstart_CBox.SetEnabled(minimize_RBtn.checked()); }

void TForm1::ApplyAllRules() {
  ApplyStartDateRule();
  ApplyWeekdayRule();
  ApplyStartModeRule();
  ApplyShutdownTimeRule();
  ApplyDelayRule();
  ApplyReservedWordRule();
  ApplyMinimizeRule();
}

void TForm1::RestoreWorkDir() {
  if (program_.Application.platform().SetCurrentDir(WorkDir)) return;
  program_.Application.MessageDlg(
      ui::Sj("カレントディレクトリのセットに失敗しました\r\nファイル操作を正常に行えませんでした"),
      platform::MsgType::Error, platform::mbOK);
  Close();
}

