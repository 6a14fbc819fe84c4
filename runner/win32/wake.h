#pragma once
// What reaches the runner from outside on Windows, and the one wait that
// sees all of it. While an InterruptScope lives, a console Ctrl event or the
// end of the session asks the run to stop (it writes its final report and
// ends), and `vornakx --cancel` in the same folder sets a named event of that
// folder. A program that ends, the wake event and the cancel event all end
// WaitForWake at once. Nothing is lost between a look and a wait: the state
// is kept in flags and in events that stay set until they are looked at.
//
//   runner::win32::InterruptScope scope;
//   runner::win32::Win32Interrupts interrupts;
//   runner::win32::WaitForWake(1000);   // returns early when something came
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "runner/services.h"

namespace runner::win32 {

// Stop numbers as the report names them (the C runtime's own numbers):
// Ctrl+C is SIGINT, Ctrl+Break, closing the console and the end of the
// session are SIGTERM.
int StopNumberOfCtrlEvent(DWORD ctrl_type);

class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
};

// Marks a stop as if it came from outside and wakes the wait.
void RequestStop(int number);

// Waits up to `timeout_ms` (INFINITE: no limit) for the wake event, the
// folder's cancel event, the end of a started program, or `other` when it
// is not null. True when something arrived.
bool WaitForWake(DWORD timeout_ms, HANDLE other = nullptr);

// A started program whose end is to end a wait. The handle is owned here
// from now on.
void WatchProgram(int64_t pid, HANDLE process);
// How a watched program is: still running, ended (its exit code, given
// once, and then forgotten) or not watched at all.
struct ProgramState {
  enum class Kind { Running, Ended, Unknown } kind = Kind::Unknown;
  DWORD exit_code = 0;
};
ProgramState TakeEndedProgram(int64_t pid);

// The name of the cancel event of the current folder (one per folder,
// whatever spelling of its path).
std::wstring CancelEventName();

class Win32Interrupts : public Interrupts {
 public:
  int StopSignal() override;
  bool CancelRequested() override;
};

}  // namespace runner::win32
