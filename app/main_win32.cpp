// Program entry on Windows: the common controls, the platform, the four
// windows, the renderer that shows them, and the message loop until the main
// window is closed. The program reads no command line and no environment.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "app/program.h"
#include "ui/win32/host_platform.h"
#include "ui/win32/renderer.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                           ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  ui::win32::HostPlatform platform;
  auto program = std::make_unique<Program>(platform);
  {
    ui::win32::Renderer renderer(program->Application);
    renderer.ShowMainForm();
    if (!program->Application.terminated()) renderer.Run();
  }
  // The windows' destruction handlers run while the message loop's thread
  // is still there (a dialog may still be shown).
  program.reset();
  return 0;
}
