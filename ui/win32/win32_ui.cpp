#include "ui/win32/win32_ui.h"

namespace ui::win32 {

double ScaleOf(HWND hwnd) {
  UINT dpi = 0;
  // GetDpiForWindow exists from Windows 10 1607; the system DPI before.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi && hwnd) dpi = get_dpi(hwnd);
  if (dpi == 0) {
    HDC dc = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
  }
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

HFONT CreateUiFont(const std::string& face, int pixel_height, double scale) {
  // The form's pixel size is the font's cell height. For "ＭＳ Ｐゴシック" that
  // is also its character height (it has no internal leading); a
  // replacement with leading (IPA P Gothic) then keeps the same line
  // height and width, and the fields sized for the original keep their
  // whole text. Quality left to the system (ClearType where it is on).
  return CreateFontW(static_cast<int>(pixel_height * scale + 0.5), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, Wide(face).c_str());
}

}  // namespace ui::win32
