// Records how it was started, as the POSIX probe does, plus the whole
// command line it received: one line per event appended (UTF-8) to the
// file named by RUNNER_PROBE_LOG:
//   start <monotonic ns> <current folder> <arg1>\x1f<arg2>... <argv[0]> <command line>
//   end <monotonic ns> ...
// The arguments are split by CommandLineToArgvW, as a program reads them.
// An argument "sleep=N" makes it run N ms, "exit=N" sets its exit status;
// an argument "show" adds a record "show=N" with the show command its
// starter asked for (-1 when none).
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

long long MonotonicNs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<long long>(static_cast<double>(c.QuadPart) * 1e9 / static_cast<double>(f.QuadPart));
}

void Record(const char* event, long long ns, int argc, wchar_t** argv) {
  wchar_t log[1024];
  if (!GetEnvironmentVariableW(L"RUNNER_PROBE_LOG", log, 1024)) return;
  wchar_t cwd[4096] = L"?";
  GetCurrentDirectoryW(4096, cwd);
  std::string line = std::string(event) + "\t" + std::to_string(ns) + "\t" + Utf8(cwd) + "\t";
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += '\x1f';
    line += Utf8(argv[i]);
  }
  line += '\t' + Utf8(argv[0]) + '\t' + Utf8(GetCommandLineW()) + '\n';
  // Appends whole lines also when two probes write at once.
  HANDLE h = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(h);
}

}  // namespace

int wmain() {
  const long long start = MonotonicNs();
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  Record("start", start, argc, argv);
  int sleep_ms = 0, status = 0;
  for (int i = 1; i < argc; ++i) {
    if (wcscmp(argv[i], L"show") == 0) {
      STARTUPINFOW si{};
      si.cb = sizeof si;
      GetStartupInfoW(&si);
      const int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
      Record(("show=" + std::to_string(show)).c_str(), start, argc, argv);
    }
    if (wcsncmp(argv[i], L"sleep=", 6) == 0) sleep_ms = _wtoi(argv[i] + 6);
    if (wcsncmp(argv[i], L"exit=", 5) == 0) status = _wtoi(argv[i] + 5);
  }
  if (sleep_ms > 0) {
    Sleep(static_cast<DWORD>(sleep_ms));
    Record("end", MonotonicNs(), argc, argv);
  }
  return status;
}
