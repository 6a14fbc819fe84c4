#pragma once
// Pieces of the Windows runner tests: paths as Windows spells them, and
// programs started with their output in files, waited for with a bound.
#include <windows.h>

#include <string>
#include <vector>

#include "runner/win32/wake.h"
#include "runner/win32/win_text.h"
#include "runner/tests/runner_test_support.h"

namespace runner_test {

// A build path ("Z:/work/...") with the separators of Windows.
inline std::string WinPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The first top-level window of class `cls` (a shown one, unless `any`)
// that process `pid` owns. Other test programs run beside this one on the
// same desktop, and the runners they start show windows of the same classes.
inline HWND WindowOf(DWORD pid, const wchar_t* cls, bool any = false) {
  struct Search {
    DWORD pid;
    const wchar_t* cls;
    bool any;
    HWND found;
  } search{pid, cls, any, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (owner != s.pid || wcscmp(name, s.cls) != 0 || !(s.any || IsWindowVisible(w))) return TRUE;
        s.found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct Started {
  HANDLE process = nullptr;
  std::string out, err;  // files that take its standard output and error
};

// Starts `command_line` (UTF-8) in the current folder with its output in
// two files of `test`'s folder, and with `env` ("NAME=value") added.
inline Started StartProgram(const std::string& command_line, const std::string& out, const std::string& err) {
  Started s;
  s.out = out;
  s.err = err;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  auto open = [&](const std::string& name) {
    return CreateFileW(runner::win32::Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE o = open(out), e = open(err);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = o;
  si.hStdError = e;
  PROCESS_INFORMATION pi{};
  std::wstring line = runner::win32::Wide(command_line);
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    s.process = pi.hProcess;
  }
  CloseHandle(o);
  CloseHandle(e);
  return s;
}

struct Finished {
  int status = -1;  // -2: did not end in time (then ended by force)
  std::string out, err;
};

inline std::string ReadWhole(const std::string& name) {
  std::ifstream in(runner::win32::Wide(name).c_str(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline Finished Finish(Started& s, DWORD ms = 20000) {
  Finished f;
  if (!s.process) return f;
  if (WaitForSingleObject(s.process, ms) != WAIT_OBJECT_0) {
    TerminateProcess(s.process, 1);
    WaitForSingleObject(s.process, 5000);
    f.status = -2;
  } else {
    DWORD code = 0;
    GetExitCodeProcess(s.process, &code);
    f.status = static_cast<int>(code);
  }
  CloseHandle(s.process);
  s.process = nullptr;
  f.out = ReadWhole(s.out);
  f.err = ReadWhole(s.err);
  return f;
}

}  // namespace runner_test
