// The editor's save and load buttons: they open the slot chooser, or in
// Review mode the save button cancels the registration.
#include "app/Utest3.h"
#include "app/program.h"
#include "app/work_dir.h"
#include "editor/Utest1.h"
#include "settings/StartupSettings.h"
#include "slots/Utest11.h"
#include "ui/application.h"
#include "ui/error.h"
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
  // Review: cancel the registration, in the working folder where the review
  // found it. A file already gone is no failure; one that is still there
  // is, and the review stays open as it was.
  SlotFileName = kRegisteredFile;
  {
    WorkDirScope in_work_dir(program_, WorkDirScope::kReport);
    if (!in_work_dir.entered()) return;
    platform::Platform& os = program_.Application.platform();
    if (!os.RemoveFile(SlotFileName) && os.FileExists(SlotFileName)) {
      throw ui::AppError(ui::Sj("ﾌｧｲﾙ ") + SlotFileName + ui::Sj(" を削除できません"));
    }
  }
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
