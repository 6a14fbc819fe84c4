#pragma once
// The runner's seams: the clock it waits on, what arrives from outside
// (signals, --cancel), the countdown shown before a start or a shutdown,
// the waiting window of a timer start, and the power request. Tests pass a
// fake or fast clock, a recording countdown, waiting and power; no test
// reaches the real power-off.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace runner {

// A wait with no deadline: it ends only when something arrives.
inline constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

class Clock {
 public:
  virtual ~Clock() = default;
  // The wall clock: milliseconds since 1970-01-01 00:00 UTC.
  virtual int64_t NowMs() = 0;
  // Returns when the wall clock reaches `deadline_ms`, or earlier when the
  // clock was set, a program ended or a signal came: the caller looks at
  // the clock and the world again after every return.
  virtual void WaitUntil(int64_t deadline_ms) = 0;
  // Local wall time now.
  platform::DateTime Now();
};

// What has come from outside while the runner worked.
class Interrupts {
 public:
  virtual ~Interrupts() = default;
  // The signal that asks the runner to stop (SIGTERM, SIGINT, SIGHUP), or 0.
  virtual int StopSignal() = 0;
  // `vornakx --cancel` asked this runner to cancel what is still to come.
  virtual bool CancelRequested() = 0;
};

// Nothing ever arrives.
class NoInterrupts : public Interrupts {
 public:
  int StopSignal() override { return 0; }
  bool CancelRequested() override { return false; }
};

// The wall clock of the system; waits end at the set instant also across a
// change of the clock or a suspend.
class SystemClock : public Clock {
 public:
  int64_t NowMs() override;
  void WaitUntil(int64_t deadline_ms) override;
};

// A clock that starts at the local time `start` and runs `factor` times
// faster than real time: a minute of delay passes in 60/factor seconds.
// Its waits end early when a signal comes, like the system clock's.
class ScaledClock : public Clock {
 public:
  ScaledClock(const platform::DateTime& start, double factor);
  int64_t NowMs() override;
  void WaitUntil(int64_t deadline_ms) override;

 private:
  int64_t start_ms_;
  double factor_;
  int64_t real_start_ns_;
};

enum class CountdownAnswer { Elapsed, StartNow, Cancel, Interrupted };

struct CountdownRequest {
  std::string title;  // UTF-8, e.g. "ＰＧＭ1 を実行します"
  std::string text;   // what will happen
  int seconds = 0;
  int beep_seconds = 0;  // the alert sounds once a second during the last ones
  bool shutdown = false;
};

class Countdown {
 public:
  virtual ~Countdown() = default;
  // Elapsed after `seconds`, never earlier; Cancel also on --cancel;
  // Interrupted when a stop signal came.
  virtual CountdownAnswer Run(const CountdownRequest& request) = 0;
};

// No display: the same wait against the clock, the same alert, and
// nothing to press (vornakx --cancel cancels).
class HeadlessCountdown : public Countdown {
 public:
  HeadlessCountdown(Clock& clock, Interrupts& interrupts, std::function<void()> beep)
      : clock_(clock), interrupts_(interrupts), beep_(std::move(beep)) {}
  CountdownAnswer Run(const CountdownRequest& request) override;

 private:
  Clock& clock_;
  Interrupts& interrupts_;
  std::function<void()> beep_;
};

// How the waiting window of a timer start shows itself (lines 40 and 45 of
// the settings file).
enum class WaitShow {
  Normal,              // shown, and left shown ("自動最小化しない")
  MinimiseOnceShown,   // shown, then minimised after kMinimiseAfterMs ("自動最小化する")
  MinimisedFromStart,  // minimised from the start ("最初から最小化された状態で起動する")
};
// How long the window stays at its size before it minimises itself, in
// clock milliseconds: long enough to be seen.
inline constexpr int64_t kMinimiseAfterMs = 3000;

enum class WaitAnswer {
  Reached,      // the clock reached the start, or left the day: look at the clock again
  StartNow,     // 今すぐ実行 was pressed
  Cancel,       // 中止 was pressed (or the window was closed)
  Interrupted,  // a stop signal or --cancel came: ask Interrupts which
};

struct WaitRequest {
  int64_t at_ms = 0;         // the start, on the clock
  int64_t day_start_ms = 0;  // the start of its day: a clock set back before it ends the wait
  std::string start_text;    // UTF-8, the start as shown, e.g. "12/15 10:03"
  WaitShow show = WaitShow::Normal;
};

// What a timer start shows while it waits for its time.
//
//   WaitAnswer a = waiting.Wait({at, day_start, "12/15 10:03", WaitShow::Normal});
class Waiting {
 public:
  virtual ~Waiting() = default;
  // Whether the wait is shown in a window (false: it waits unseen).
  virtual bool ShowsWindow() = 0;
  // Returns Reached once the clock is at `at_ms` or later, or before
  // `day_start_ms`; also earlier, so the caller looks again after every
  // return. StartNow and Cancel come from the window's buttons.
  virtual WaitAnswer Wait(const WaitRequest& request) = 0;
};

// No display: one wait on the clock, which ends early when something
// arrives; vornakx --cancel cancels.
class HeadlessWaiting : public Waiting {
 public:
  explicit HeadlessWaiting(Clock& clock) : clock_(clock) {}
  bool ShowsWindow() override { return false; }
  WaitAnswer Wait(const WaitRequest& request) override;

 private:
  Clock& clock_;
};

enum class PowerAction { PowerOff, Reboot };

class Power {
 public:
  virtual ~Power() = default;
  // Asks the system to power off or restart; "" or why it failed (UTF-8).
  virtual std::string Request(PowerAction action) = 0;
};

// `systemctl poweroff` / `systemctl reboot` by a fixed absolute path (never
// looked up on PATH), argument vector, no shell.
class SystemctlPower : public Power {
 public:
  std::string Request(PowerAction action) override;
};

// The argument vector that powers off or restarts: the first of the
// system's own tools that exists, by absolute path; empty when none does.
std::vector<std::string> PowerCommand(PowerAction action);

}  // namespace runner
