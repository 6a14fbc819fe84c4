// The editor's save and load buttons: they open the slot chooser, or in
// Review mode the save button cancels the registration.
#include "app/Utest3.h"
#include "app/program.h"
#include "editor/Utest1.h"
#include "settings/StartupSettings.h"
#include "slots/Utest11.h"
#include "ui/application.h"
#include "ui/text.h"

void TForm1::hozon_BtnClick() {
  TForm3& main = *program_.Form3;
  if (main.EditMode == 1) {
    RestoreWorkDir();
    // The settings are taken from the controls now; the slot choice that
    // follows writes exactly these lines.
    Settings->Clear();
    WriteSettingsLines();
    SlotAction = 1;
    TForm2& chooser = *program_.Form2;
    chooser.ShowSlotPrompt();
    chooser.Show();
    SetEnabled(false);
    return;
  }
  // Review: cancel the registration. The file is deleted where the review
  // found it, in the current directory; a file already gone is no failure.
  SlotFileName = kRegisteredFile;
  program_.Application.platform().RemoveFile(SlotFileName);
  program_.Application.MessageDlg(ui::Sj("登録を解除しました"), platform::MsgType::Information, platform::mbOK);
  Close();
}

void TForm1::yomidasiClick() {
  RestoreWorkDir();
  SlotAction = 2;
  TForm2& chooser = *program_.Form2;
  chooser.ShowSlotPrompt();
  chooser.Show();
}
