#pragma once
// The main window's file operations (the review, cancelling the
// registration, the test run and its poll) work in the editor's working
// folder, whatever folder the file chooser has made current meanwhile; the
// folder that was current is current again afterwards, so the chooser
// finds itself where it was.
//
//   WorkDirScope in_work_dir(program, WorkDirScope::kReport);
//   if (!in_work_dir.entered()) return;  // the user has been told
//   os.FileExists("kidodata.dat");       // the working folder's file
#include <string>

#include "platform/platform.h"

struct Program;

class WorkDirScope {
 public:
  enum Failure { kReport, kQuiet };
  // Enters the editor's WorkDir. When it cannot, kReport shows the error
  // dialog of the working-directory guard; kQuiet says nothing.
  WorkDirScope(Program& program, Failure failure);
  ~WorkDirScope();
  WorkDirScope(const WorkDirScope&) = delete;
  WorkDirScope& operator=(const WorkDirScope&) = delete;

  bool entered() const { return entered_; }

 private:
  platform::Platform& os_;
  std::string previous_;
  std::string work_dir_;
  bool entered_ = false;
};
