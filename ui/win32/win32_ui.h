#pragma once
// Small helpers shared by the Windows renderer and dialogs.
#include <windows.h>

#include <string>

#include "platform/win32/win32_platform.h"

namespace ui::win32 {

inline std::wstring Wide(const std::string& cp932) { return platform::WideFromCp932(cp932); }
inline std::string Narrow(const std::wstring& wide) { return platform::Cp932FromWide(wide); }

// The window's DPI over 96: layouts in 96-DPI pixels are multiplied by it.
double ScaleOf(HWND hwnd);
// The UI font (CP932 face name) at a pixel height given for 96 DPI.
HFONT CreateUiFont(const std::string& face, int pixel_height, double scale);

}  // namespace ui::win32
