/*
 * Converts text between UTF-8 and UTF-16 for Windows API calls, and turns a Windows error code
 * into UTF-8 text. Each conversion calls the API twice: first to learn the size, then to fill a
 * buffer of that size.
 */
#include "runner/win32/win_text.h"

#include <windows.h>

namespace runner::win32 {

std::wstring Wide(const std::string& utf8) {
  // Empty input returns at once, so the API is never given a zero length.
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// FormatMessageW allocates the buffer itself, and LocalFree releases it. Language 0 lets the
// system choose. With no system text the result is only the number, for example "エラー 5".
std::string ErrorText(unsigned long code) {
  wchar_t* buf = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n > 0 && buf ? std::wstring(buf, n) : std::wstring();
  if (buf) LocalFree(buf);
  // The system's texts end in a line break.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  const std::string number = "エラー " + std::to_string(code);
  return text.empty() ? number : Utf8(text) + "（" + number + "）";
}

}  // namespace runner::win32
