#include "platform/win32/win32_platform.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

constexpr UINT kCp932 = 932;

// The shell's functions are loaded at their first use: most runs never
// launch or open anything, and each library loaded at start delays the
// first window.
template <typename Fn>
Fn LoadedFunction(const wchar_t* library, const char* name) {
  // From the system folder only, never from the program's or the current folder.
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

HINSTANCE LoadedShellExecute(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show) {
  static const auto execute = LoadedFunction<decltype(&ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
  if (!execute) return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
  return execute(nullptr, nullptr, file, parameters, directory, show);
}

HRESULT LoadedAssocQueryString(ASSOCF flags, ASSOCSTR what, LPCWSTR assoc, LPCWSTR extra, LPWSTR out, DWORD* size) {
  static const auto query = LoadedFunction<decltype(&AssocQueryStringW)>(L"shlwapi.dll", "AssocQueryStringW");
  return query ? query(flags, what, assoc, extra, out, size) : E_FAIL;
}

bool IsDirectoryW(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFileW(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteAll(HANDLE h, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// Creates a new, empty file named after `target` in the same folder.
HANDLE CreateTempBeside(const std::wstring& target, std::wstring& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

std::wstring JoinW(const std::wstring& dir, const std::wstring& name) {
  if (dir.empty() || dir.back() == L'\\' || dir.back() == L'/') return dir + name;
  return dir + L"\\" + name;
}

bool HasFolder(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

bool EndsWithExe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return tail == ".exe";
}

bool EndsWithHelp(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return tail == ".hlp";
}

// The absolute entries of PATH; empty and relative entries would mean the
// current folder and are left out.
std::vector<std::wstring> AbsolutePathEntries() {
  std::vector<std::wstring> dirs;
  const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (n == 0) return dirs;
  std::wstring list(n, L'\0');
  list.resize(GetEnvironmentVariableW(L"PATH", list.data(), n));
  size_t start = 0;
  while (start <= list.size()) {
    size_t semi = list.find(L';', start);
    if (semi == std::wstring::npos) semi = list.size();
    std::wstring entry = list.substr(start, semi - start);
    const bool absolute = (entry.size() >= 3 && entry[1] == L':' && (entry[2] == L'\\' || entry[2] == L'/')) ||
                          (entry.size() >= 2 && entry[0] == L'\\' && entry[1] == L'\\');
    if (absolute) dirs.push_back(entry);
    start = semi + 1;
  }
  return dirs;
}

}  // namespace

std::wstring WideFromCp932(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(kCp932, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kCp932, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Cp932FromWide(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(kCp932, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, "?", nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kCp932, 0, w.data(), static_cast<int>(w.size()), s.data(), n, "?", nullptr);
  return s;
}

Win32Platform::Win32Platform() {
  // A drive without a medium answers with a failure, not with the system's
  // "insert a disk" box.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void Win32Platform::Beep() { MessageBeep(MB_OK); }

// --- Files ----------------------------------------------------------------------

bool Win32Platform::FileExists(const std::string& name) { return IsFileW(WideFromCp932(name)); }

bool Win32Platform::RemoveFile(const std::string& name) { return DeleteFileW(WideFromCp932(name).c_str()) != 0; }

std::optional<std::string> Win32Platform::ReadFile(const std::string& name) {
  // Other programs may go on reading, writing or replacing the file meanwhile.
  HANDLE h = CreateFileW(WideFromCp932(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  size_t used = 0;
  for (;;) {
    if (bytes.size() - used < 4096) bytes.resize(std::max<size_t>(bytes.size() * 2, used + 4096));
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - used, 1u << 30));
    if (!::ReadFile(h, bytes.data() + used, want, &got, nullptr)) {
      CloseHandle(h);
      return std::nullopt;
    }
    if (got == 0) break;
    used += got;
  }
  CloseHandle(h);
  bytes.resize(used);
  return bytes;
}

WriteResult Win32Platform::WriteFile(const std::string& name, const std::string& bytes) {
  // Written beside the target, flushed, and moved over it with write-through,
  // so that the old file survives any failure and a reader never sees a
  // half-written file. A failed flush is a failed write.
  const std::wstring target = WideFromCp932(name);
  const DWORD attrs = GetFileAttributesW(target.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return WriteResult::CannotCreate;
  // A read-only file cannot be opened for writing, so it cannot be replaced.
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)) return WriteResult::CannotCreate;
  std::wstring tmp;
  HANDLE h = CreateTempBeside(target, tmp);
  if (h == INVALID_HANDLE_VALUE) return WriteResult::CannotCreate;
  bool ok = WriteAll(h, bytes) && FlushFileBuffers(h);
  if (!CloseHandle(h)) ok = false;
  if (!ok) {
    DeleteFileW(tmp.c_str());
    return WriteResult::WriteFailed;
  }
  // A replaced file keeps its hidden and system marks.
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesW(tmp.c_str(), attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  }
  if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(tmp.c_str());
    return WriteResult::CannotCreate;
  }
  return WriteResult::Ok;
}

// --- Current directory --------------------------------------------------------

std::string Win32Platform::GetCurrentDir() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::string();
  std::wstring buf(n, L'\0');
  buf.resize(GetCurrentDirectoryW(n, buf.data()));
  return Cp932FromWide(buf);
}

bool Win32Platform::SetCurrentDir(const std::string& dir) {
  return !dir.empty() && SetCurrentDirectoryW(WideFromCp932(dir).c_str()) != 0;
}

// --- Clock --------------------------------------------------------------------

DateTime Win32Platform::Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  DateTime d;
  d.year = t.wYear;
  d.month = t.wMonth;
  d.day = t.wDay;
  d.hour = t.wHour;
  d.minute = t.wMinute;
  d.second = t.wSecond;
  d.weekday = t.wDayOfWeek;
  return d;
}

// --- Drives and folders ---------------------------------------------------------

std::vector<std::string> Win32Platform::Drives() {
  std::vector<std::string> drives;
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (mask & (1u << i)) drives.push_back(std::string(1, static_cast<char>('a' + i)) + ":\\");
  }
  return drives;
}

bool Win32Platform::DriveReadable(const std::string& drive) {
  // A drive without a medium (or no such drive) fails here.
  if (drive.size() < 2 || drive[1] != ':') return false;
  const std::wstring root = WideFromCp932(drive.substr(0, 2) + "\\");
  DWORD serial = 0, max_len = 0, flags = 0;
  if (!GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, &max_len, &flags, nullptr, 0)) return false;
  return IsDirectoryW(root);
}

std::optional<std::vector<DirEntry>> Win32Platform::ListDirectory(const std::string& dir) {
  const std::wstring pattern = JoinW(WideFromCp932(dir), L"*");
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) {
    // An empty drive root has no "." entry and reports no file found.
    if (GetLastError() == ERROR_FILE_NOT_FOUND && IsDirectoryW(WideFromCp932(dir))) {
      return std::vector<DirEntry>{};
    }
    return std::nullopt;
  }
  std::vector<DirEntry> entries;
  do {
    const wchar_t* n = data.cFileName;
    if (n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'))) continue;
    DirEntry e;
    e.name = Cp932FromWide(n);
    e.is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    entries.push_back(std::move(e));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return entries;
}

// --- Shell ----------------------------------------------------------------------

std::string OwnDirectory() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  const size_t slash = buf.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::string();
  return Cp932FromWide(slash == 2 ? buf.substr(0, 3) : buf.substr(0, slash));
}

std::string ResolveLaunch(const std::string& file) {
  if (file.empty()) return std::string();
  if (HasFolder(file) || !EndsWithExe(file)) return file;
  const std::wstring name = WideFromCp932(file);
  std::vector<std::wstring> dirs{WideFromCp932(OwnDirectory())};
  for (std::wstring& d : AbsolutePathEntries()) dirs.push_back(std::move(d));
  for (const std::wstring& d : dirs) {
    if (d.empty()) continue;
    const std::wstring candidate = JoinW(d, name);
    if (IsFileW(candidate)) return Cp932FromWide(candidate);
  }
  return std::string();
}

void Win32Platform::ShellOpen(const std::string& file, const std::string& parameters,
                              const std::string& directory, ShowCommand show) {
  const std::string target = ResolveLaunch(file);
  if (target.empty()) return;
  const std::wstring dir = WideFromCp932(directory);
  const wchar_t* dir_arg = dir.empty() ? nullptr : dir.c_str();
  const int cmd = show == ShowCommand::Hidden ? SW_HIDE : SW_SHOWNORMAL;
  if (EndsWithHelp(target)) {
    OpenWebPage(target);
    return;
  }
  const std::wstring params = WideFromCp932(parameters);
  LoadedShellExecute(WideFromCp932(target).c_str(), params.empty() ? nullptr : params.c_str(), dir_arg, cmd);
}

namespace {

// The help document: as named (the current directory), else beside the program.
std::wstring FindHelpDocument(const std::string& file) {
  wchar_t full[MAX_PATH * 2];
  const std::wstring rel = WideFromCp932(file);
  if (GetFullPathNameW(rel.c_str(), MAX_PATH * 2, full, nullptr) && IsFileW(full)) return full;
  const std::wstring beside = JoinW(WideFromCp932(OwnDirectory()), rel);
  return IsFileW(beside) ? beside : std::wstring();
}

}  // namespace

bool Win32Platform::OpenWebPage(const std::string& file) {
  // The help is an HTML page under its historical name: Windows has no
  // viewer for ".hlp" any more, so it goes to the program that opens web
  // pages, shown (a hidden browser would help nobody).
  const std::wstring full = FindHelpDocument(file);
  if (full.empty()) return false;
  wchar_t browser[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if (LoadedAssocQueryString(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L".html", L"open", browser, &size) != S_OK) {
    return false;
  }
  const std::wstring quoted = L"\"" + full + L"\"";
  const HINSTANCE r = LoadedShellExecute(browser, quoted.c_str(), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(r) > 32;
}

void Win32Platform::ShowHelpWindow(const std::string& file) {
  // Without a browser the system's HTML help viewer shows the page; it
  // needs the page under an .html name, so a private copy goes to TEMP.
  const std::wstring full = FindHelpDocument(file);
  if (full.empty()) return;
  wchar_t temp[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, temp)) return;
  const std::wstring copy = JoinW(temp, L"schedule-editor-help.html");
  if (!CopyFileW(full.c_str(), copy.c_str(), FALSE)) return;
  wchar_t windir[MAX_PATH + 1];
  if (!GetWindowsDirectoryW(windir, MAX_PATH + 1)) return;
  const std::wstring viewer = JoinW(windir, L"hh.exe");
  const std::wstring quoted = L"\"" + copy + L"\"";
  LoadedShellExecute(viewer.c_str(), quoted.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
