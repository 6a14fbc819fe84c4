// The help button: the help document opens in the desktop's web browser,
// and where no browser takes it, in the program's own help window.
#include "app/Utest3.h"
#include "app/program.h"
#include "ui/application.h"

std::string TForm3::HelpDocument() const {
  // Named without a path: the current directory, as the shell finds it.
  return "Quillmar.hlp";
}

void TForm3::help_BtnClick() {
  platform::Platform& platform = program_.Application.platform();
  const std::string document = HelpDocument();
  if (!platform.OpenWebPage(document)) platform.ShowHelpWindow(document);
}
