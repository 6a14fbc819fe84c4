// Program entry: the Qt application, the platform, the four windows, the
// renderer that shows them, and the message loop until the main window is
// closed. The program reads no command line and no environment of its own.
#include <QApplication>
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/qt/qt_platform.h"
#include "ui/qt/renderer.h"

int main() {
  // Qt's own arguments are not taken from the command line either.
  int qt_argc = 1;
  std::string program_name = kApplicationTitle;
  char* qt_argv[] = {program_name.data(), nullptr};
  QApplication qapp(qt_argc, qt_argv);

  platform::QtPlatform platform;
  auto program = std::make_unique<Program>(platform);
  {
    ui::qt::Renderer renderer(program->Application);
    renderer.ShowMainForm();
    if (!program->Application.terminated()) qapp.exec();
  }
  // The windows' destruction handlers run while Qt is still there.
  program.reset();
  return 0;
}
