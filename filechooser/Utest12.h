#pragma once
// The program file chooser: the user picks a drive, a folder and a file, and
// OK copies the composed path into the program row the editor recorded.
//
//   editor.sansyo_Btn3.Click();          // BrowseRow = 3, chooser shown
//   chooser.Dirline.Select("/usr/bin");  // Pass_Edit "/usr/bin/"
//   chooser.FileLBox.Select(0);          // Pass_Edit "/usr/bin/<first file>"
//   chooser.oK_Btn.Click();              // jikko3_Edit gets the path
#include <string>

#include "ui/chooser_controls.h"
#include "ui/form.h"

struct Program;

class TsForm : public ui::Form {
 public:
  explicit TsForm(Program& program);

  ui::Label MsgL{*this, "MsgL", nullptr};
  ui::Button oK_Btn{*this, "oK_Btn", nullptr};
  ui::Button Button1{*this, "Button1", nullptr};
  ui::Edit Pass_Edit{*this, "Pass_Edit", nullptr};
  ui::DirectoryOutline Dirline{*this, "Dirline", nullptr};
  ui::FileListBox FileLBox{*this, "FileLBox", nullptr};
  ui::DriveComboBox DriveCBox{*this, "DriveCBox", nullptr};

  // The folder the tree reported last.
  std::string ChosenDir;
  // The name (without folder) of the selected file; empty when none is.
  std::string ChosenFile;

  void FormCreate();
  void FormDestroy();
  // Each showing, and F5: what the chooser lists is read again.
  void FormShow();
  void FormKeyDown(ui::Key key);
  void DirlineChange();
  void FileLBoxChange();
  void DriveCBoxChange();
  void oK_BtnClick();
  void FileLBoxDblClick();
  void Button1Click();

 private:
  // Enables the editor again and hides the chooser; no edit changes.
  void Leave();
  // Reads the drives, the open folders of the tree and the file list again;
  // drive, folder, selection and path edit stay where they are still there.
  void ReadAgain();
  char Separator() const;

  Program& program_;
};
