// Reads back what the installer made, for its test under Wine: a
// shortcut's target, arguments and working folder (through the shell's
// own IShellLinkW), and values of the current user's registry. Several
// questions in one start, since each start of a Windows program under
// Wine takes seconds. Prints one UTF-8 line per answer, "-" for a
// shortcut or value that is not there.
//
//   se-read-back shortcut "C:\...\name.lnk" reg "Software\...\schedule-editor" DisplayName
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <string>

namespace {

void Print(const std::wstring& text) {
  const std::wstring line = text + L"\n";
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Three lines: the target, the arguments and the working folder.
void Shortcut(const wchar_t* path) {
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  bool loaded = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    loaded = SUCCEEDED(file->Load(path, STGM_READ));
  }
  wchar_t buf[MAX_PATH * 4];
  Print(loaded && link->GetPath(buf, MAX_PATH * 4, nullptr, SLGP_RAWPATH) == S_OK ? buf : L"-");
  Print(loaded && link->GetArguments(buf, MAX_PATH * 4) == S_OK ? buf : L"-");
  Print(loaded && link->GetWorkingDirectory(buf, MAX_PATH * 4) == S_OK ? buf : L"-");
  if (file) file->Release();
  if (link) link->Release();
}

void Registry(const wchar_t* key, const wchar_t* name) {
  const DWORD kinds = RRF_RT_REG_SZ | RRF_RT_REG_DWORD;
  DWORD type = 0;
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, kinds, &type, nullptr, &size) != ERROR_SUCCESS) return Print(L"-");
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, kinds, &type, data.data(), &size) != ERROR_SUCCESS) {
    return Print(L"-");
  }
  if (type == REG_DWORD) {
    DWORD value = 0;
    memcpy(&value, data.data(), sizeof value);
    return Print(std::to_wstring(value));
  }
  Print(data.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  for (int i = 1; i < argc; ++i) {
    const std::wstring what = argv[i];
    if (what == L"shortcut" && i + 1 < argc) {
      Shortcut(argv[++i]);
    } else if (what == L"reg" && i + 2 < argc) {
      Registry(argv[i + 1], argv[i + 2]);
      i += 2;
    } else {
      Print(L"usage: se-read-back [shortcut FILE.lnk | reg KEY VALUE]...");
      return 2;
    }
  }
  CoUninitialize();
  return 0;
}
