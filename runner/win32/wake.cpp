#include "runner/win32/wake.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include "runner/win32/windows_win32.h"

namespace runner::win32 {
namespace {

std::atomic<int> g_stop{0};
std::atomic<bool> g_cancel{false};
// Set by a stop from outside; reset by the wait that sees it (the flag keeps it).
HANDLE g_wake = nullptr;
// Auto-reset, named after the folder: `vornakx --cancel` sets it.
HANDLE g_cancel_event = nullptr;
// Set when the run is over, so that a handler of the end of the session
// lets the system go on only after the final report is written.
HANDLE g_done = nullptr;
// Set when the run is over: the session window's thread ends.
HANDLE g_session_quit = nullptr;
std::thread g_session_thread;

struct Watched {
  int64_t pid;
  HANDLE process;
};
std::mutex g_watch_mutex;
std::vector<Watched> g_watched;

// How long a handler of the console or of the end of the session holds the
// system back while the final report is written.
constexpr DWORD kFinalReportMs = 5000;

void EnsureWake() {
  if (!g_wake) g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

BOOL WINAPI OnCtrl(DWORD type) {
  RequestStop(StopNumberOfCtrlEvent(type));
  // Closing the console, a logoff or a shutdown ends the process when the
  // handler returns: the final report comes first.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    if (g_done) WaitForSingleObject(g_done, kFinalReportMs);
  }
  return TRUE;
}

// A program of the GUI subsystem learns of the end of the session only
// through a top-level window (a message-only window gets no broadcast).
LRESULT CALLBACK SessionWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wp) {
        RequestStop(SIGTERM);
        if (g_done) WaitForSingleObject(g_done, kFinalReportMs);
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

// Creating a window loads the display driver, which takes longer than
// starting a program under some systems: it happens here, beside the run,
// which never waits for it.
void SessionThread() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SessionWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"vornakx_session";
  RegisterClassW(&wc);
  // The first window of the process: the DPI awareness the runner's own
  // windows ask for must come before it.
  DeclareDpiAware();
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"vornakx", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      wc.hInstance, nullptr);
  if (!window) return;
  // Messages until the run is over (also when it was over before the
  // window was there).
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &g_session_quit, FALSE, INFINITE, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  DestroyWindow(window);
}

uint64_t Fnv1a(const std::wstring& text) {
  uint64_t h = 1469598103934665603ull;
  for (wchar_t c : text) {
    h ^= static_cast<uint16_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

int StopNumberOfCtrlEvent(DWORD ctrl_type) { return ctrl_type == CTRL_C_EVENT ? SIGINT : SIGTERM; }

InterruptScope::InterruptScope() {
  EnsureWake();
  ResetEvent(g_wake);
  g_stop = 0;
  g_cancel = false;
  g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_cancel_event = CreateEventW(nullptr, FALSE, FALSE, CancelEventName().c_str());
  SetConsoleCtrlHandler(OnCtrl, TRUE);
  g_session_quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_session_thread = std::thread(SessionThread);
}

InterruptScope::~InterruptScope() {
  SetEvent(g_done);
  SetEvent(g_session_quit);
  if (g_session_thread.joinable()) g_session_thread.join();
  CloseHandle(g_session_quit);
  g_session_quit = nullptr;
  SetConsoleCtrlHandler(OnCtrl, FALSE);
  if (g_cancel_event) CloseHandle(g_cancel_event);
  g_cancel_event = nullptr;
  CloseHandle(g_done);
  g_done = nullptr;
}

void RequestStop(int number) {
  int expected = 0;
  g_stop.compare_exchange_strong(expected, number);
  EnsureWake();
  SetEvent(g_wake);
}

bool WaitForWake(DWORD timeout_ms, HANDLE other) {
  EnsureWake();
  std::vector<HANDLE> handles{g_wake};
  const size_t cancel_at = g_cancel_event ? handles.size() : SIZE_MAX;
  if (g_cancel_event) handles.push_back(g_cancel_event);
  if (other) handles.push_back(other);
  {
    std::lock_guard<std::mutex> lock(g_watch_mutex);
    for (const auto& w : g_watched) {
      if (handles.size() < MAXIMUM_WAIT_OBJECTS) handles.push_back(w.process);
    }
  }
  const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout_ms);
  if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return false;
  const size_t which = r - WAIT_OBJECT_0;
  // The auto-reset cancel event is spent by this wait: the flag keeps it.
  if (which == cancel_at) g_cancel = true;
  if (which == 0) ResetEvent(g_wake);
  return true;
}

void WatchProgram(int64_t pid, HANDLE process) {
  std::lock_guard<std::mutex> lock(g_watch_mutex);
  g_watched.push_back({pid, process});
}

ProgramState TakeEndedProgram(int64_t pid) {
  std::lock_guard<std::mutex> lock(g_watch_mutex);
  ProgramState state;
  for (auto it = g_watched.begin(); it != g_watched.end(); ++it) {
    if (it->pid != pid) continue;
    if (WaitForSingleObject(it->process, 0) != WAIT_OBJECT_0) {
      state.kind = ProgramState::Kind::Running;
      return state;
    }
    state.kind = ProgramState::Kind::Ended;
    if (!GetExitCodeProcess(it->process, &state.exit_code)) state.kind = ProgramState::Kind::Unknown;
    CloseHandle(it->process);
    g_watched.erase(it);
    return state;
  }
  return state;
}

std::wstring CancelEventName() {
  // The folder's final path, so that "C:\Work", "c:\work\" and a mapped
  // or linked spelling of it meet in one name; case does not count.
  std::wstring path;
  HANDLE h = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    if (n >= buf.size()) {
      buf.resize(n + 1);
      n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    }
    if (n > 0 && n < buf.size()) path.assign(buf.data(), n);
    CloseHandle(h);
  }
  if (path.empty()) {
    const DWORD n = GetFullPathNameW(L".", 0, nullptr, nullptr);
    path.resize(n);
    path.resize(GetFullPathNameW(L".", n, path.data(), nullptr));
  }
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  wchar_t hex[17];
  swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(Fnv1a(path)));
  return std::wstring(L"Local\\vornakx-cancel-") + hex;
}

int Win32Interrupts::StopSignal() { return g_stop; }

bool Win32Interrupts::CancelRequested() {
  if (g_cancel) return true;
  if (g_cancel_event && WaitForSingleObject(g_cancel_event, 0) == WAIT_OBJECT_0) g_cancel = true;
  return g_cancel;
}

}  // namespace runner::win32
