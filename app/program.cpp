#include "app/program.h"

#include "app/Utest3.h"
#include "editor/Utest1.h"
#include "filechooser/Utest12.h"
#include "slots/Utest11.h"
#include "ui/text.h"

// Never opened by the program itself; kept for the platform's help handling.
static constexpr const char* kApplicationHelpFile = "/usr/share/schedule-editor/Dovrenta.hlp";

Program::Program(platform::Platform& platform) : Application(platform, kApplicationTitle) {
  Application.SetHelpFile(kApplicationHelpFile);
  // Each reference is set before the window's creation handler runs.
  form3_ = std::make_unique<TForm3>(*this);
  Form3 = form3_.get();
  Form3->FormCreate();
  form1_ = std::make_unique<TForm1>(*this);
  Form1 = form1_.get();
  Form1->FormCreate();
  form2_ = std::make_unique<TForm2>(*this);
  Form2 = form2_.get();
  Form2->FormCreate();
  sform_ = std::make_unique<TsForm>(*this);
  sForm = sform_.get();
  sForm->FormCreate();
}

Program::~Program() {
  // Reverse order of creation; each destruction handler still finds the
  // windows created before it.
  sForm->FormDestroy();
  sform_.reset();
  sForm = nullptr;
  Form2->FormDestroy();
  form2_.reset();
  Form2 = nullptr;
  Form1->FormDestroy();
  form1_.reset();
  Form1 = nullptr;
  form3_.reset();
  Form3 = nullptr;
}
