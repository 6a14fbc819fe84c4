#pragma once
// The main window: five commands, the mode of the editor, the shell
// launcher and the test run with its poll for the runner's report.
//
//   program.Form3->settei_Btn.Click();  // opens the editor in Create mode
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "ui/form.h"

struct Program;

class TForm3 : public ui::Form {
 public:
  explicit TForm3(Program& program);

  ui::Button settei_Btn{*this, "settei_Btn", nullptr};
  ui::Button test_Btn{*this, "test_Btn", nullptr};
  ui::Button kaijo_Btn{*this, "kaijo_Btn", nullptr};
  ui::Button help_Btn{*this, "help_Btn", nullptr};
  ui::Button syuryo_Btn2{*this, "syuryo_Btn2", nullptr};
  ui::Label msgL{*this, "msgL", nullptr};
  ui::Timer Timer1{*this, "Timer1"};

  // Name of the registered file during a review.
  std::string RegisteredFile;
  // 1 Create, 2 Review.
  std::uint8_t EditMode = 0;

  // Test-run poll.
  bool PollActive = false;
  std::int32_t PollTicks = 0;
  std::string ReportFile;

  void FormCreate();
  void settei_BtnClick();
  void test_BtnClick();
  void kaijo_BtnClick();
  void help_BtnClick();
  void syuryo_Btn2Click();
  void Timer1Timer();

  // The help document; the one place that says where help is found.
  std::string HelpDocument() const;

  // Dresses the editor for EditMode: caption, save button caption, load button.
  void ApplyEditMode();
  // Opens a file or starts a program through the shell; the outcome is not
  // reported. Each text fits an 80-byte buffer: a longer one is refused.
  void ShellLaunch(const std::string& file, const std::string& parameters,
                   const std::string& directory, platform::ShowCommand show);

 private:
  Program& program_;
};
