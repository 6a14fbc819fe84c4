// schedule-editor.exe as it starts (app/main_win32.cpp), measured: it
// reports its first painted main window (first_paint.h) and ends. Built with
// the program's own resources and manifest. Run by scripts/bench-windows-editor.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "app/program.h"
#include "bench/win32/first_paint.h"
#include "ui/win32/host_platform.h"
#include "ui/win32/renderer.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  FirstPaint::Start();
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                           ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  ui::win32::HostPlatform platform;
  auto program = std::make_unique<Program>(platform);
  {
    ui::win32::Renderer renderer(program->Application);
    renderer.ShowMainForm();
    FirstPaint watch(renderer.Window(*program->Application.main_form()));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (!renderer.PreTranslate(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (watch.Done()) break;
    }
  }
  program.reset();
  return 0;
}
