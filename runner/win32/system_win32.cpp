// The runner's system services on Windows: the wide API throughout, CP932
// file names converted with code page 932, program texts (UTF-8 in the
// core) with UTF-8.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "runner/session.h"
#include "runner/system.h"
#include "runner/win32/wake.h"
#include "runner/win32/win_text.h"

namespace runner {
namespace {

using win32::ErrorText;

std::string KindOfHandle(HANDLE h) {
  switch (GetFileType(h)) {
    case FILE_TYPE_PIPE: return "名前付きパイプ";
    case FILE_TYPE_CHAR: return "デバイス";
    default: return "通常のファイルではないもの";
  }
}

InputFile Open(const std::string& name, size_t max_bytes, bool read) {
  InputFile out;
  // Backup semantics let a folder be opened, to be told as one. A name in a
  // folder is a disk file or a folder here: nothing can make the open wait.
  HANDLE h = CreateFileW(platform::WideFromCp932(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return out;
    out.kind = InputFile::Kind::Unreadable;
    out.detail = ErrorText(err);
    return out;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    out.kind = InputFile::Kind::NotRegular;
    out.detail = GetFileType(h) == FILE_TYPE_DISK ? "フォルダ" : KindOfHandle(h);
    CloseHandle(h);
    return out;
  }
  const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > max_bytes) {
    out.kind = InputFile::Kind::TooLarge;
    out.detail = std::to_string(size) + " バイト";
    CloseHandle(h);
    return out;
  }
  out.kind = InputFile::Kind::Regular;
  if (read) {
    // One byte more than allowed tells a file that grew after the check.
    out.bytes.resize(max_bytes + 1);
    size_t used = 0;
    while (used < out.bytes.size()) {
      DWORD got = 0;
      if (!ReadFile(h, out.bytes.data() + used, static_cast<DWORD>(out.bytes.size() - used), &got, nullptr)) {
        out.kind = InputFile::Kind::Unreadable;
        out.detail = ErrorText(GetLastError());
        break;
      }
      if (got == 0) break;
      used += got;
    }
    out.bytes.resize(used);
    if (out.kind == InputFile::Kind::Regular && used > max_bytes) {
      out.kind = InputFile::Kind::TooLarge;
      out.detail = "読む間に " + std::to_string(max_bytes) + " バイトを超えました";
      out.bytes.clear();
    }
  }
  CloseHandle(h);
  return out;
}

// The lock is one byte far beyond any content: Windows locks are mandatory,
// and a lock on the content would keep a busy runner from reading who holds it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0;

bool LockRange(HANDLE h, DWORD flags) {
  OVERLAPPED ov{};
  ov.Offset = kLockOffsetLow;
  ov.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(h, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov) != 0;
}

HANDLE OpenLockFile(DWORD access, DWORD disposition) {
  // Not inherited, so that a program left running never holds the folder.
  // The reparse point itself is opened, never what it points to.
  return CreateFileW(win32::Wide(kLockFile).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::wstring CurrentDirectoryW() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return L".";
  std::wstring buf(n, L'\0');
  buf.resize(GetCurrentDirectoryW(n, buf.data()));
  return buf;
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring buf(n, L'\0');
  buf.resize(GetFullPathNameW(path.c_str(), n, buf.data(), nullptr));
  return buf;
}

std::wstring Join(const std::wstring& dir, const std::wstring& name) {
  if (dir.empty() || dir.back() == L'\\' || dir.back() == L'/') return dir + name;
  return dir + L"\\" + name;
}

bool HasFolder(const std::string& program) { return program.find_first_of("\\/:") != std::string::npos; }

// The folders a bare name is looked for in: beside the runner, then the
// absolute entries of PATH. Never the current folder.
std::vector<std::wstring> SearchFolders() {
  std::vector<std::wstring> dirs{platform::WideFromCp932(platform::OwnDirectory())};
  const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (n == 0) return dirs;
  std::wstring list(n, L'\0');
  list.resize(GetEnvironmentVariableW(L"PATH", list.data(), n));
  size_t start = 0;
  while (start <= list.size()) {
    size_t semi = list.find(L';', start);
    if (semi == std::wstring::npos) semi = list.size();
    std::wstring entry = list.substr(start, semi - start);
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') entry = entry.substr(1, entry.size() - 2);
    const bool absolute = (entry.size() >= 3 && entry[1] == L':' && (entry[2] == L'\\' || entry[2] == L'/')) ||
                          (entry.size() >= 2 && entry[0] == L'\\' && entry[1] == L'\\');
    if (absolute) dirs.push_back(entry);
    start = semi + 1;
  }
  return dirs;
}

bool HasExtension(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  return dot != std::wstring::npos && name.find_first_of(L"\\/", dot) == std::wstring::npos;
}

}  // namespace

InputFile ReadInputFile(const std::string& name, size_t max_bytes) { return Open(name, max_bytes, true); }
InputFile CheckInputFile(const std::string& name, size_t max_bytes) { return Open(name, max_bytes, false); }

DirectoryLock::~DirectoryLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

DirectoryLock::Result DirectoryLock::Acquire(const std::string& since, std::string& why) {
  bool writable = true;
  HANDLE h = OpenLockFile(GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    // Read-only (or left by a runner of another user): reading is enough to lock.
    writable = false;
    h = OpenLockFile(GENERIC_READ, OPEN_EXISTING);
  }
  if (h == INVALID_HANDLE_VALUE) {
    why = std::string(kLockFile) + " を開けません（" + ErrorText(GetLastError()) + "）";
    return Result::Failed;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) {
    why = std::string(kLockFile) + " を調べられません（" + ErrorText(GetLastError()) + "）";
    return Result::Failed;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    why = std::string(kLockFile) + " はシンボリックリンクです。リンクをたどらないため使えません。消してください";
    return Result::Failed;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(h) != FILE_TYPE_DISK) {
    why = std::string(kLockFile) + " が通常のファイルではありません（" +
          ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? std::string("フォルダ") : KindOfHandle(h)) + "）";
    return Result::Failed;
  }
  if (!LockRange(h, LOCKFILE_EXCLUSIVE_LOCK)) {
    const DWORD err = GetLastError();
    if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) {
      why = std::string(kLockFile) + " をロックできません（" + ErrorText(err) + "）";
      return Result::Failed;
    }
    char buf[512];
    DWORD got = 0;
    OVERLAPPED at_start{};
    if (ReadFile(h, buf, sizeof buf, &got, &at_start) && got > 0) holder_.assign(buf, got);
    while (!holder_.empty() && (holder_.back() == '\n' || holder_.back() == '\r')) holder_.pop_back();
    return Result::Busy;
  }
  // A second name of another file (a hard link) is left as it is.
  if (writable && info.nNumberOfLinks == 1) {
    LARGE_INTEGER zero{};
    DWORD written = 0;
    if (SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) && SetEndOfFile(h)) {
      WriteFile(h, since.data(), static_cast<DWORD>(since.size()), &written, nullptr);
    }
  }
  return Result::Acquired;
}

std::string ResolveProgram(const Command& c, std::string& why) {
  const std::wstring program = win32::Wide(c.program);
  std::vector<std::wstring> candidates;
  auto add = [&](const std::wstring& p) {
    candidates.push_back(p);
    // As the system's own search: a name without an extension also finds "name.exe".
    if (!HasExtension(p)) candidates.push_back(p + L".exe");
  };
  const bool has_folder = HasFolder(c.program);
  if (has_folder) {
    add(FullPath(program));
  } else {
    for (const std::wstring& dir : SearchFolders()) {
      if (!dir.empty()) add(Join(dir, program));
    }
  }
  bool saw_dir = false;
  for (const auto& p : candidates) {
    const DWORD a = GetFileAttributesW(p.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) continue;
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
      saw_dir = true;
      continue;
    }
    return win32::Utf8(p);
  }
  if (saw_dir) why = "プログラムではなくフォルダです";
  else if (!has_folder) why = "プログラムが見つかりません（vornakx のフォルダと PATH の中を探しました）";
  else why = "ファイルが見つかりません";
  return "";
}

int64_t SpawnProgram(const std::string& file, const Command& c, std::string& error) {
  // The stored arguments are already a command-line tail: they go behind
  // the quoted program exactly as they are, so that the program reads what
  // its row says.
  const std::wstring app = win32::Wide(file);
  std::wstring line = L"\"" + app + L"\"";
  if (!c.arguments.empty()) line += L" " + win32::Wide(c.arguments);
  const std::wstring dir = c.working_dir.empty() ? CurrentDirectoryW() : FullPath(win32::Wide(c.working_dir));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Detached: no console of the runner's, no handle of the runner's, its own
  // process group (a Ctrl+C meant for the runner does not reach it), and out
  // of the runner's job where the job allows it, so that it outlives the runner.
  const DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
  BOOL ok = CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, flags | CREATE_BREAKAWAY_FROM_JOB,
                           nullptr, dir.c_str(), &si, &pi);
  DWORD err = ok ? 0 : GetLastError();
  if (!ok && err == ERROR_ACCESS_DENIED) {
    ok = CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr, dir.c_str(), &si, &pi);
    err = ok ? 0 : GetLastError();
  }
  if (!ok) {
    if (err == ERROR_BAD_EXE_FORMAT || err == ERROR_EXE_MACHINE_TYPE_MISMATCH) {
      error = "実行できる形式ではありません（" + ErrorText(err) + "）";
    } else if (err == ERROR_DIRECTORY || GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES) {
      error = "作業フォルダ " + win32::Utf8(dir) + " がありません";
    } else {
      error = "起動できません（" + ErrorText(err) + "）";
    }
    return -1;
  }
  CloseHandle(pi.hThread);
  win32::WatchProgram(pi.dwProcessId, pi.hProcess);
  return pi.dwProcessId;
}

std::optional<std::string> ProgramEnded(int64_t pid) {
  const win32::ProgramState s = win32::TakeEndedProgram(pid);
  switch (s.kind) {
    case win32::ProgramState::Kind::Running: return std::nullopt;
    case win32::ProgramState::Kind::Unknown: return std::string("終了状態は不明");
    case win32::ProgramState::Kind::Ended: break;
  }
  // An exception or a forced end gives an NTSTATUS, read in hexadecimal.
  if (s.exit_code >= 0x80000000u) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(s.exit_code));
    return "終了コード " + std::string(hex);
  }
  return "終了コード " + std::to_string(s.exit_code);
}

std::string CurrentDirectory() { return win32::Utf8(CurrentDirectoryW()); }

bool CancelRunnerAtWork(std::string& message) {
  HANDLE h = OpenLockFile(GENERIC_READ, OPEN_EXISTING);
  bool held = false;
  if (h != INVALID_HANDLE_VALUE) {
    held = !LockRange(h, 0) && GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(h);
  }
  if (!held) {
    message = "この作業フォルダ（" + CurrentDirectory() + "）で動いている vornakx はありません";
    return false;
  }
  HANDLE ev = OpenEventW(EVENT_MODIFY_STATE, FALSE, win32::CancelEventName().c_str());
  const bool reached = ev && SetEvent(ev);
  if (ev) CloseHandle(ev);
  if (!reached) {
    message = "この作業フォルダで動いている vornakx に届きませんでした（別のユーザーの vornakx かもしれません）";
    return false;
  }
  message = "この作業フォルダ（" + CurrentDirectory() +
            "）で動いている vornakx に取り消しを伝えました。残りのプログラムは起動せず、電源も切りません";
  return true;
}

}  // namespace runner
