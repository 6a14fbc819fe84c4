/*
 * Makes the editor's working folder current for the life of a scope and afterwards goes back to
 * the folder that was current before.
 */
#include "app/work_dir.h"

#include "app/program.h"
#include "editor/Utest1.h"
#include "ui/application.h"
#include "ui/text.h"

WorkDirScope::WorkDirScope(Program& program, Failure failure)
    : os_(program.Application.platform()), work_dir_(program.Form1->WorkDir) {
  // Read before the change so that the destructor can return to it.
  previous_ = os_.GetCurrentDir();
  entered_ = os_.SetCurrentDir(work_dir_);
  if (!entered_ && failure == kReport) {
    program.Application.MessageDlg(
        ui::Sj("カレントディレクトリのセットに失敗しました\r\nファイル操作を正常に行えませんでした"),
        platform::MsgType::Error, platform::mbOK);
  }
}

WorkDirScope::~WorkDirScope() {
  // A folder that is gone meanwhile (empty name) cannot be gone back to.
  if (entered_ && !previous_.empty() && previous_ != work_dir_) os_.SetCurrentDir(previous_);
}
