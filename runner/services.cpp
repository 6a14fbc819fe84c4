#include "runner/services.h"

#include <algorithm>

#include "runner/local_time.h"

namespace runner {

platform::DateTime Clock::Now() { return LocalTime(NowMs()); }

CountdownAnswer HeadlessCountdown::Run(const CountdownRequest& request) {
  // Counted against the clock: every whole second left is one step, and
  // the end never comes before the last millisecond.
  const int64_t end = clock_.NowMs() + int64_t{request.seconds} * 1000;
  int64_t beeped_at = -1;
  while (true) {
    if (interrupts_.StopSignal() != 0) return CountdownAnswer::Interrupted;
    if (interrupts_.CancelRequested()) return CountdownAnswer::Cancel;
    const int64_t left_ms = end - clock_.NowMs();
    if (left_ms <= 0) return CountdownAnswer::Elapsed;
    const int64_t left = (left_ms + 999) / 1000;
    if (left <= request.beep_seconds && left != beeped_at && beep_) {
      beeped_at = left;
      beep_();
    }
    const int64_t to_next = left_ms % 1000 == 0 ? 1000 : left_ms % 1000;
    clock_.WaitUntil(clock_.NowMs() + to_next);
  }
}

WaitAnswer HeadlessWaiting::Wait(const WaitRequest& request) {
  clock_.WaitUntil(request.at_ms);
  return WaitAnswer::Reached;
}

}  // namespace runner
