// How long vornakx.exe takes from its own start to the first program's
// start, against starting the same program directly, under Windows (Wine):
// the Windows twin of bench_runner_start. The settings ask for a message
// time of 0, so nothing waits on purpose. Goal: at most 2x.
//   bench_runner_start_win32 [runs]   (scripts/bench-windows runs it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

long long MonotonicNs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<long long>(static_cast<double>(c.QuadPart) * 1e9 / static_cast<double>(f.QuadPart));
}

// The start time the probe recorded last (its log: "start\t<ns>\t...").
long long LastProbeStart(const std::wstring& log) {
  std::ifstream in(log.c_str());
  std::string line;
  long long last = -1;
  while (std::getline(in, line)) {
    if (line.rfind("start\t", 0) == 0) last = std::atoll(line.c_str() + 6);
  }
  return last;
}

// Starts `command_line` and waits for it; then the probe's first record
// after the start, minus the start. The probe runs detached from the
// runner and may write after the runner has ended: its record is awaited,
// bounded.
long long Measure(std::wstring command_line, const std::wstring& log) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const long long t0 = MonotonicNs();
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi)) {
    return -1;
  }
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int i = 0; i < 10000; ++i) {
    const long long start = LastProbeStart(log);
    if (start >= t0) return start - t0;
    Sleep(1);
  }
  return -1;
}

// Starts `command_line` and waits for its end: what one process start and
// end costs here, the floor of the runner's share.
long long MeasureWhole(std::wstring command_line) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const long long t0 = MonotonicNs();
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi)) {
    return -1;
  }
  WaitForSingleObject(pi.hProcess, 60000);
  const long long t1 = MonotonicNs();
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return t1 - t0;
}

double MedianMs(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : static_cast<double>(v[v.size() / 2]) / 1e6;
}

double BestMs(const std::vector<long long>& v) {
  return v.empty() ? 0 : static_cast<double>(*std::min_element(v.begin(), v.end())) / 1e6;
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// A path of the build (ASCII, "/" as CMake writes it) as Windows writes it.
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 30;
  const std::string probe_path = WindowsPath(RUNNER_PROBE);
  const std::wstring probe = Widen(probe_path), vornakx = Widen(WindowsPath(VORNAKX_EXE));
  wchar_t tmp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, tmp);
  const std::wstring dir = std::wstring(tmp) + L"bench_runner_" + std::to_wstring(GetCurrentProcessId());
  if (!CreateDirectoryW(dir.c_str(), nullptr)) return 1;
  const std::wstring log = dir + L"\\probe.log";
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", log.c_str());

  // A fresh editor's settings (window 00:00-23:59), message time 0, row 1
  // the probe (a path of ASCII characters, so CP932 = UTF-8).
  std::vector<std::string> lines = {"false", "01/01", "false", "false", "false", "false", "false", "false",
                                    "false", "true",  "00:00", "23:59", "00:00", "10",    "0"};
  for (int i = 16; i <= 30; ++i) lines.push_back("");
  lines[15] = probe_path;
  lines[20] = "bench";
  for (int i = 31; i <= 34; ++i) lines.push_back("false");
  for (const char* v : {"syuryo3", "23:59", "false", "false", "false", "true", "0", "0", "0", "0", "false", "true",
                        "false", "kidojiymd", "970101"}) {
    lines.push_back(v);
  }
  {
    std::ofstream out((dir + L"\\kidodata.dat").c_str(), std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }
  if (!SetCurrentDirectoryW(dir.c_str())) return 1;

  std::vector<long long> direct, via_runner, version;
  for (int i = 0; i < runs + 2; ++i) {
    const long long d = Measure(Quoted(probe) + L" bench", log);
    const long long r = Measure(Quoted(vornakx), log);
    const long long v = MeasureWhole(Quoted(vornakx) + L" --version");
    if (d < 0 || r < 0 || v < 0) {
      std::fprintf(stderr, "bench_runner_start_win32: a start failed (see errormsg.txt in the bench folder)\n");
      return 1;
    }
    if (i >= 2) {  // the first two warm the caches
      direct.push_back(d);
      via_runner.push_back(r);
      version.push_back(v);
    }
  }
  const double d = MedianMs(direct), r = MedianMs(via_runner);
  const double bd = BestMs(direct), br = BestMs(via_runner);
  std::printf("bench_runner_start_win32: %d starts under Windows, from CreateProcess to the program's first instruction\n",
              runs);
  std::printf("                             median       best\n");
  std::printf("  program started directly : %8.3f ms %8.3f ms\n", d, bd);
  std::printf("  started through vornakx  : %8.3f ms %8.3f ms\n", r, br);
  std::printf("  ratio                    : %8.2fx   %8.2fx   (goal <= 2x)\n", d > 0 ? r / d : 0.0,
              bd > 0 ? br / bd : 0.0);
  // The runner is a process of its own before the program's: one start and
  // end of a process is the part of the difference no runner can avoid.
  std::printf("  vornakx --version, whole : %8.3f ms %8.3f ms   (one process started and ended)\n",
              MedianMs(version), BestMs(version));
  for (const wchar_t* name : {L"\\probe.log", L"\\kidodata.dat", L"\\errormsg.txt", L"\\vornakx_history.txt",
                              L"\\vornakx.lock", L"\\vornakx_day.dat"}) {
    DeleteFileW((dir + name).c_str());
  }
  SetCurrentDirectoryW(tmp);
  RemoveDirectoryW(dir.c_str());
  return 0;
}
