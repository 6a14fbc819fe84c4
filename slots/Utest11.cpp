#include "slots/Utest11.h"

#include "app/program.h"

TForm2::TForm2(Program& program) : ui::Form(program.Application, "Form2"), program_(program) {
  program.Application.AddForm(*this);
}

void TForm2::FormCreate() {}
void TForm2::FormDestroy() {}
