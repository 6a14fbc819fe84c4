#pragma once
// The runner's seams: the clock it waits on, the countdown shown before a
// start or a shutdown, and the power request. Production versions here;
// tests pass a fast clock, a recording countdown and a recording power.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace runner {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local wall time.
  virtual platform::DateTime Now() = 0;
  // Monotonic milliseconds in this clock's time.
  virtual int64_t Millis() = 0;
  // Sleeps `ms` of this clock's time.
  virtual void SleepMillis(int64_t ms) = 0;
  // How often a wait looks at the running programs, in this clock's time.
  virtual int64_t PollMillis() { return 200; }
};

class SystemClock : public Clock {
 public:
  platform::DateTime Now() override;
  int64_t Millis() override;
  void SleepMillis(int64_t ms) override;
};

// A clock that starts at `start` and runs `factor` times faster than real
// time: a minute of delay passes in 60/factor seconds.
class ScaledClock : public Clock {
 public:
  ScaledClock(const platform::DateTime& start, double factor);
  platform::DateTime Now() override;
  int64_t Millis() override;
  void SleepMillis(int64_t ms) override;
  int64_t PollMillis() override;

 private:
  platform::DateTime start_;
  double factor_;
  int64_t real_start_ns_;
};

// Adds seconds to a date-time on the civil calendar (weekday included).
platform::DateTime AddSeconds(const platform::DateTime& t, int64_t seconds);

enum class CountdownAnswer { Elapsed, StartNow, Cancel };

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
  virtual CountdownAnswer Run(const CountdownRequest& request) = 0;
};

// No display: the same wait, the same alert, nothing to press.
class HeadlessCountdown : public Countdown {
 public:
  HeadlessCountdown(Clock& clock, std::function<void()> beep) : clock_(clock), beep_(std::move(beep)) {}
  CountdownAnswer Run(const CountdownRequest& request) override;

 private:
  Clock& clock_;
  std::function<void()> beep_;
};

enum class PowerAction { PowerOff, Reboot };

class Power {
 public:
  virtual ~Power() = default;
  // Asks the system to power off or restart; "" or why it failed (UTF-8).
  virtual std::string Request(PowerAction action) = 0;
};

// `systemctl poweroff` / `systemctl reboot`, argument vector, no shell.
class SystemctlPower : public Power {
 public:
  std::string Request(PowerAction action) override;
};

}  // namespace runner
