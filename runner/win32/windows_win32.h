#pragma once
// The runner's own windows on Windows: the countdown before a program
// starts or the computer is shut down, and the waiting window of a timer
// start. Native, small and plain; each runs its own message loop on the
// calling thread and counts on the session's clock, so a fast or set clock
// shows right. Something from outside (a stop, vornakx --cancel) ends them
// within a fifth of a second.
//
//   runner::win32::NativeCountdown countdown(clock, interrupts, [] { MessageBeep(MB_OK); });
//   runner::win32::NativeWaiting waiting(clock, interrupts);
//   Services services{files, clock, countdown, power, interrupts, &waiting};
#include <windows.h>

#include <functional>

#include "runner/services.h"

namespace runner::win32 {

// Window classes and control ids, also for tests that look for them.
inline constexpr const wchar_t* kCountdownClass = L"vornakx_countdown";
inline constexpr const wchar_t* kWaitingClass = L"vornakx_waiting";
inline constexpr int kIdStartNow = 101;
inline constexpr int kIdCancel = IDCANCEL;  // Escape presses it too
inline constexpr int kIdLeft = 103;         // the time left
inline constexpr int kIdNow = 104;          // the time now (waiting window)
inline constexpr int kIdStart = 105;        // the start time (waiting window)

// Makes the process per-monitor DPI aware, once: every thread calls it
// before its first window, since Windows takes it only before the first.
void DeclareDpiAware();

class NativeCountdown : public Countdown {
 public:
  NativeCountdown(Clock& clock, Interrupts& interrupts, std::function<void()> beep)
      : clock_(clock), interrupts_(interrupts), beep_(std::move(beep)) {}
  // Elapsed after `seconds` on the clock, never earlier; the close box and
  // 取り消し cancel; --cancel cancels; a stop interrupts.
  CountdownAnswer Run(const CountdownRequest& request) override;

 private:
  Clock& clock_;
  Interrupts& interrupts_;
  std::function<void()> beep_;
};

class NativeWaiting : public Waiting {
 public:
  NativeWaiting(Clock& clock, Interrupts& interrupts) : clock_(clock), interrupts_(interrupts) {}
  bool ShowsWindow() override { return true; }
  WaitAnswer Wait(const WaitRequest& request) override;

 private:
  Clock& clock_;
  Interrupts& interrupts_;
};

}  // namespace runner::win32
