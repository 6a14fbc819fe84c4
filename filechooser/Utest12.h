#pragma once
// The program file chooser: drive, folder and file of a program row.
#include "ui/form.h"

struct Program;

class TsForm : public ui::Form {
 public:
  explicit TsForm(Program& program);

  void FormCreate();
  void FormDestroy();

 private:
  Program& program_;
};
