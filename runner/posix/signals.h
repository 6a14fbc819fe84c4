#pragma once
// Signals as the runner sees them on POSIX. While a SignalScope lives,
// SIGTERM, SIGINT and SIGHUP ask the run to stop (it writes its final
// report and ends), SIGUSR1 is `vornakx --cancel`, and SIGCHLD, like the
// others, makes the wake descriptor readable so that a wait returns at once
// when a program ends. Nothing is lost between a look and a wait: a signal
// that comes before the wait leaves its byte in the pipe.
//
//   runner::posix::SignalScope signals;
//   runner::posix::PosixInterrupts interrupts;
//   ... interrupts.StopSignal() ...
#include <csignal>

#include "runner/services.h"

namespace runner::posix {

class SignalScope {
 public:
  SignalScope();
  ~SignalScope();
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

 private:
  struct sigaction old_[5];
};

// Readable when a signal has arrived since the last drain.
int WakeFd();
// Empties the wake pipe.
void DrainWake();
// Waits up to `timeout_ms` (-1: no limit) for the wake descriptor, and for
// `other_fd` too when it is not -1. True when something became readable.
bool WaitForWake(int timeout_ms, int other_fd = -1);

// From the first moment on, a later --cancel (SIGUSR1) must not end any
// vornakx process that has not yet set up its handlers: ignored until then.
void IgnoreCancelUntilHandled();

class PosixInterrupts : public Interrupts {
 public:
  int StopSignal() override;
  bool CancelRequested() override;
};

}  // namespace runner::posix
