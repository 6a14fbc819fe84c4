#pragma once
// UTF-8 <-> UTF-16 at the Windows API, and Windows error codes as text: the
// runner's texts are UTF-8 everywhere else.
#include <string>

namespace runner::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// The system's text for a Windows error code (in the user's language) with
// its number, e.g. "アクセスが拒否されました。（エラー 5）".
std::string ErrorText(unsigned long code);

}  // namespace runner::win32
