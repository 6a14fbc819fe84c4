// The yardstick of scripts/bench-windows-editor: the smallest Win32 program with one
// window and one Japanese label in the program's font, with the program's
// manifest (common controls 6, per-monitor DPI awareness). It reports its
// first paint as the program's probe does (first_paint.h) and ends.
#include <windows.h>
#include <commctrl.h>

#include "bench/win32/first_paint.h"

namespace {
LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProcW(h, msg, wp, lp);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  FirstPaint::Start();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = L"Minimal";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, L"Minimal", L"\u30D7\u30ED\u30B0\u30E9\u30E0\u81EA\u52D5\u5B9F\u884C",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                CW_USEDEFAULT, 317, 175, nullptr, nullptr, instance, nullptr);
  // "ＭＳ Ｐゴシック", 12 pixels.
  HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  HWND label = CreateWindowExW(0, L"STATIC", L"\u8A2D\u5B9A\u30D5\u30A1\u30A4\u30EB\u306E\u4F5C\u6210",
                               WS_CHILD | WS_VISIBLE | SS_LEFT, 30, 12, 250, 16, window, nullptr, instance, nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowWindow(window, SW_SHOW);
  FirstPaint watch(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (watch.Done()) break;
  }
  DestroyWindow(window);
  DeleteObject(font);
  return 0;
}
