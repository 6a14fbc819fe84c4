// The clocks on Windows.
#include <windows.h>

#include <chrono>
#include <cmath>

#include "runner/local_time.h"
#include "runner/services.h"
#include "runner/win32/wake.h"

namespace runner {
namespace {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// 100 ns steps between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

// The longest single wait for a deadline: the caller looks at the wall
// clock again after it, whatever the timer did across a set clock or a resume.
constexpr DWORD kLookAgainMs = 30000;

}  // namespace

int64_t SystemClock::NowMs() {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  const int64_t ticks = static_cast<int64_t>((uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime);
  return (ticks - kUnixEpochTicks) / 10000;
}

void SystemClock::WaitUntil(int64_t deadline_ms) {
  if (deadline_ms == kForever) {
    win32::WaitForWake(INFINITE);
    return;
  }
  const int64_t left = deadline_ms - NowMs();
  if (left <= 0) return;
  // An absolute timer on the wall clock: it follows a change of the clock
  // and fires at once after a resume past the instant.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_MANUAL_RESET, TIMER_ALL_ACCESS);
  LARGE_INTEGER due{};
  due.QuadPart = deadline_ms * 10000 + kUnixEpochTicks;
  if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    win32::WaitForWake(kLookAgainMs, timer);
  } else {
    win32::WaitForWake(static_cast<DWORD>(std::min<int64_t>(left, 1000)));
  }
  if (timer) CloseHandle(timer);
}

ScaledClock::ScaledClock(const platform::DateTime& start, double factor)
    : start_ms_(LocalInstant(start)), factor_(factor), real_start_ns_(SteadyNs()) {}

int64_t ScaledClock::NowMs() {
  return start_ms_ + static_cast<int64_t>(static_cast<double>(SteadyNs() - real_start_ns_) * factor_ / 1e6);
}

void ScaledClock::WaitUntil(int64_t deadline_ms) {
  // At most 100 ms of real time at once, as on POSIX.
  int64_t real_ms = 100;
  if (deadline_ms != kForever) {
    const int64_t left = deadline_ms - NowMs();
    if (left <= 0) return;
    real_ms = std::min<int64_t>(real_ms, static_cast<int64_t>(std::ceil(static_cast<double>(left) / factor_)));
  }
  win32::WaitForWake(static_cast<DWORD>(std::max<int64_t>(real_ms, 1)));
}

}  // namespace runner
