#pragma once
// The slot chooser: one of five slot files to save to or load from.
#include "ui/form.h"

struct Program;

class TForm2 : public ui::Form {
 public:
  explicit TForm2(Program& program);

  void FormCreate();
  void FormDestroy();

 private:
  Program& program_;
};
