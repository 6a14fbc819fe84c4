#pragma once
// The whole program: the application object and its four windows, created
// once in a fixed order and destroyed in reverse order at the end.
//
//   PosixPlatform platform;  // or the tests' fake
//   Program program(platform);
//   program.Form3->settei_Btn.Click();
#include <memory>

#include "platform/platform.h"
#include "ui/application.h"

class TForm3;
class TForm1;
class TForm2;
class TsForm;

// Program-wide references to the four windows. Each is set before that
// window's creation handler runs (the editor's creation already calls the
// main window).
struct Program {
  explicit Program(platform::Platform& platform);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  ui::Application Application;
  TForm3* Form3 = nullptr;
  TForm1* Form1 = nullptr;
  TForm2* Form2 = nullptr;
  TsForm* sForm = nullptr;

 private:
  std::unique_ptr<TForm3> form3_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TsForm> sform_;
};

// The program file's name without extension: the application's title.
inline constexpr const char* kApplicationTitle = "schedule-editor";
