// The login entry on Windows: the value "vornakx" under the user's Run key,
// "<vornakx.exe>" --dir "<folder>" (REG_SZ, so a % in a path stays as it
// is). Explorer starts it at each login of this user.
#include "runner/win32/autostart_win32.h"

#include <windows.h>

#include "runner/autostart.h"
#include "runner/win32/win_text.h"

namespace runner {
namespace win32 {
namespace {

// Gives the full registry location named in every message of this file.
std::string Where(const std::wstring& key) { return "HKEY_CURRENT_USER\\" + Utf8(key) + " の値 vornakx"; }

// The value's data when it is a string, else "".
std::wstring ReadValue(HKEY key) {
  // The first call, with no buffer, only asks for the size in bytes. The extra wchar_t leaves room
  // for a terminator, and RRF_NOEXPAND returns a REG_EXPAND_SZ as stored. A missing value, or one
  // of another type, gives "".
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  if (RegGetValueW(key, nullptr, kRunValue, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return L"";
  std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegGetValueW(key, nullptr, kRunValue, flags, nullptr, data.data(), &bytes) != ERROR_SUCCESS) return L"";
  // Cuts at the first null, since the byte count returned includes the terminator.
  data.resize(wcsnlen(data.c_str(), data.size()));
  return data;
}

}  // namespace

bool InstallAutostartUnder(const std::wstring& key_path, const std::string& exe, const std::string& directory,
                           std::string& message) {
  const std::wstring data = Wide(RunValueData(exe, directory));
  // The length is counted in UTF-16 units and checked before any key is opened, so a command line
  // that is too long leaves the registry untouched.
  if (data.size() > kRunValueMaxChars) {
    message = "ログイン時に起動するコマンドラインが " + std::to_string(data.size()) + " 文字になり、Windows の上限 " +
              std::to_string(kRunValueMaxChars) + " 文字を超えます。登録しませんでした。短いパスのフォルダで登録してください";
    return false;
  }
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) {
    message = "HKEY_CURRENT_USER\\" + Utf8(key_path) + " を開けません: " + ErrorText(static_cast<DWORD>(rc));
    return false;
  }
  // The old value is read before it is overwritten, so the message can name the folder it
  // replaced; an unreadable value yields an empty `before`.
  const std::string before = RunValueDirectory(Utf8(ReadValue(key)));
  rc = RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                      static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  // The key is closed before `rc` is checked, so both paths release it.
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    message = Where(key_path) + " を書けません: " + ErrorText(static_cast<DWORD>(rc));
    return false;
  }
  message = "ログイン時に " + directory + " で vornakx を起動するよう登録しました: " + Where(key_path);
  if (!before.empty() && before != directory) message += "\nそれまでの登録（" + before + "）を置き換えました";
  std::string settings = directory;
  // Adds a separator unless one is already there; for example, "C:\\a" becomes
  // "C:\\a\\kidodata.dat". A missing file only adds a note, and the call still returns true.
  if (!settings.empty() && settings.back() != '\\' && settings.back() != '/') settings += '\\';
  if (GetFileAttributesW(Wide(settings + "kidodata.dat").c_str()) == INVALID_FILE_ATTRIBUTES) {
    message += "\n注意: このフォルダには登録された設定 kidodata.dat がまだありません。設定を保存して登録してください";
  }
  return true;
}

bool RemoveAutostartUnder(const std::wstring& key_path, std::string& message) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_SET_VALUE, &key);
  // A key that cannot be opened keeps its error in `rc`, so a missing key and a missing value both
  // reach ERROR_FILE_NOT_FOUND and are reported as not registered, with success.
  if (rc == ERROR_SUCCESS) {
    rc = RegDeleteValueW(key, kRunValue);
    RegCloseKey(key);
  }
  if (rc == ERROR_SUCCESS) {
    message = "自動起動の登録を取り消しました: " + Where(key_path);
    return true;
  }
  if (rc == ERROR_FILE_NOT_FOUND) {
    message = "自動起動は登録されていません: " + Where(key_path);
    return true;
  }
  message = Where(key_path) + " を消せません: " + ErrorText(static_cast<DWORD>(rc));
  return false;
}

}  // namespace win32

// The public calls always use the real Run key.
bool InstallAutostart(const std::string& exe, const std::string& directory, std::string& message) {
  return win32::InstallAutostartUnder(win32::kRunKey, exe, directory, message);
}

bool RemoveAutostart(std::string& message) { return win32::RemoveAutostartUnder(win32::kRunKey, message); }

}  // namespace runner
