#include "runner/win32/power_win32.h"

#include <windows.h>

#include "runner/win32/win_text.h"

namespace runner::win32 {

unsigned long SystemShutdownCalls::EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return GetLastError();
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges succeeds also when the account does not hold the
  // privilege; the last error then says ERROR_NOT_ALL_ASSIGNED. So the last
  // error tells in every case.
  SetLastError(ERROR_SUCCESS);
  if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid)) {
    AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
  }
  const DWORD err = GetLastError();
  CloseHandle(token);
  return err;
}

unsigned long SystemShutdownCalls::StartShutdown(unsigned flags, unsigned long reason) {
  return ExitWindowsEx(flags, reason) ? ERROR_SUCCESS : GetLastError();
}

unsigned ShutdownFlags(PowerAction action) {
  // A program that hangs must not hold up an unattended shutdown; one that
  // asks to save its work still may (no EWX_FORCE).
  return (action == PowerAction::PowerOff ? EWX_POWEROFF : EWX_REBOOT) | EWX_FORCEIFHUNG;
}

unsigned long ShutdownReason() {
  return SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED;
}

std::string RequestShutdown(PowerAction action, ShutdownCalls& calls) {
  if (const unsigned long err = calls.EnableShutdownPrivilege(); err != ERROR_SUCCESS) {
    return "シャットダウンの特権（SeShutdownPrivilege）を有効にできません: " + ErrorText(err);
  }
  if (const unsigned long err = calls.StartShutdown(ShutdownFlags(action), ShutdownReason()); err != ERROR_SUCCESS) {
    return std::string(action == PowerAction::PowerOff ? "電源を切る" : "再起動の") +
           "要求を Windows が受け付けません（ExitWindowsEx）: " + ErrorText(err);
  }
  return "";
}

std::string WindowsPower::Request(PowerAction action) {
  SystemShutdownCalls calls;
  return RequestShutdown(action, calls);
}

}  // namespace runner::win32
