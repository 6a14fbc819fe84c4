#include "filechooser/Utest12.h"

#include "app/program.h"

TsForm::TsForm(Program& program) : ui::Form(program.Application, "sForm"), program_(program) {
  program.Application.AddForm(*this);
}

void TsForm::FormCreate() {}
void TsForm::FormDestroy() {}
