// vornakx on Windows: runs the registered settings kidodata.dat of the
// current folder or of --dir (see cli.cpp for the options).
//
// The program is of the GUI subsystem, so that no console window flashes
// when it starts at login. The text options still print: standard streams
// that the caller handed over (redirected output, a pipe) are used as they
// are, and otherwise the console of the caller, when there is one, is joined
// (AttachConsole(ATTACH_PARENT_PROCESS)). The texts are UTF-8; a console is
// switched to UTF-8 for the run and switched back at the end. (A console
// shell does not wait for a GUI program: its prompt may come before the text.)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "runner/autostart.h"
#include "runner/cli.h"
#include "runner/entry.h"
#include "runner/runner_platform.h"
#include "runner/session.h"
#include "runner/system.h"
#include "runner/win32/wake.h"
#include "runner/win32/windows_win32.h"
#include "runner/win32/win_text.h"

namespace runner {
namespace {

UINT g_old_console_cp = 0;

bool Usable(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return Usable(which) && GetConsoleMode(GetStdHandle(which), &mode);
}

void RestoreConsoleCp() {
  if (g_old_console_cp) SetConsoleOutputCP(g_old_console_cp);
}

void ConnectStandardStreams() {
  const bool out = Usable(STD_OUTPUT_HANDLE), err = Usable(STD_ERROR_HANDLE);
  if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
  }
  if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE) || (!out && GetConsoleWindow())) {
    g_old_console_cp = GetConsoleOutputCP();
    if (g_old_console_cp && g_old_console_cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      std::atexit(RestoreConsoleCp);
    } else {
      g_old_console_cp = 0;
    }
  }
}

std::string SelfPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return "vornakx.exe";
    if (n < buf.size()) {
      buf.resize(n);
      return win32::Utf8(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

int WideMain(int argc, wchar_t** argv, Power& power) {
  ConnectStandardStreams();
  std::vector<std::string> store;
  for (int i = 0; i < argc; ++i) store.push_back(win32::Utf8(argv[i]));
  std::vector<char*> utf8;
  for (auto& a : store) utf8.push_back(a.data());
  utf8.push_back(nullptr);
  const int status = Main(argc, utf8.data(), power);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

int Main(int argc, char** argv, Power& power) {
  const Options options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto done = AnswerOrEnterFolder(options)) return *done;
  RunnerPlatform files;
  SystemClock clock;
  if (const auto done = AnswerInFolder(options, files, clock, SelfPath())) return *done;
  win32::InterruptScope scope;
  win32::Win32Interrupts interrupts;
  // The countdown and the waiting window as native windows: a login
  // session has a desktop to show them on (where none can be made, they
  // count the same without one; vornakx --cancel cancels them).
  win32::NativeCountdown countdown(clock, interrupts, [&files] { files.Beep(); });
  win32::NativeWaiting waiting(clock, interrupts);
  Services services{files, clock, countdown, power, interrupts, &waiting};
  return RunSession(services);
}

}  // namespace runner
