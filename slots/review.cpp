// The main window's review of the registered settings.
#include "app/Utest3.h"
#include "app/program.h"
#include "app/work_dir.h"
#include "editor/Utest1.h"
#include "settings/StartupSettings.h"
#include "ui/application.h"
#include "ui/text.h"

void TForm3::kaijo_BtnClick() {
  ui::Application& app = program_.Application;
  TForm1& editor = *program_.Form1;
  RegisteredFile = kRegisteredFile;
  bool registered = false;
  {
    // The registration is the one in the editor's working folder, also
    // after browsing elsewhere in the file chooser.
    WorkDirScope in_work_dir(program_, WorkDirScope::kReport);
    if (!in_work_dir.entered()) return;
    registered = app.platform().FileExists(RegisteredFile);
    if (registered) {
      // A failed load or read leaves the editor dressed for its earlier
      // mode; the mode goes back with it, or that editor's "save and
      // register" button would silently cancel the registration instead.
      const std::uint8_t earlier_mode = EditMode;
      EditMode = 2;
      try {
        editor.Settings->LoadFromFile(RegisteredFile);
        editor.ReadSettingsLines();
      } catch (...) {
        EditMode = earlier_mode;
        throw;
      }
    }
  }
  if (!registered) {
    app.MessageDlg(ui::Sj("現在設定データは登録されていません"), platform::MsgType::Error, platform::mbOK);
    return;
  }
  // The reader ends with the rules already; the review runs them once more,
  // as it always has (harmless: the rules only follow the values).
  editor.ApplyAllRules();
  editor.PageControl1.SetActivePage(&editor.TabSheet1);
  ApplyEditMode();
  editor.Show();
}
