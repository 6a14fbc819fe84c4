#pragma once
// The login entry on Windows, with the key it lives in as a parameter so
// that tests write under a key of their own instead of the real Run key.
#include <string>

namespace runner::win32 {

// Under HKEY_CURRENT_USER: Explorer starts every value of this key at each
// login of the user.
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValue[] = L"vornakx";
// Windows reads a Run value's command line up to this many characters.
inline constexpr size_t kRunValueMaxChars = 260;

bool InstallAutostartUnder(const std::wstring& key, const std::string& exe, const std::string& directory,
                           std::string& message);
bool RemoveAutostartUnder(const std::wstring& key, std::string& message);

}  // namespace runner::win32
