// The clocks and the power request on POSIX.
#include <spawn.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/posix/posix_platform.h"
#include "runner/local_time.h"
#include "runner/posix/signals.h"
#include "runner/services.h"

extern char** environ;

namespace runner {
namespace {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int64_t SystemClock::NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void SystemClock::WaitUntil(int64_t deadline_ms) {
  if (deadline_ms == kForever) {
    posix::WaitForWake(-1);
    posix::DrainWake();
    return;
  }
  if (deadline_ms <= NowMs()) return;
  // A timer on the wall clock itself: it fires at the instant also when
  // the machine slept in between, and a setting of the clock ends the wait
  // (TFD_TIMER_CANCEL_ON_SET) so that the caller can look again.
  const int tfd = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  if (tfd < 0) {
    posix::WaitForWake(static_cast<int>(std::min<int64_t>(deadline_ms - NowMs(), 1000)));
    posix::DrainWake();
    return;
  }
  itimerspec alarm{};
  alarm.it_value.tv_sec = static_cast<time_t>(deadline_ms / 1000);
  alarm.it_value.tv_nsec = static_cast<long>(deadline_ms % 1000) * 1000000;
  if (::timerfd_settime(tfd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &alarm, nullptr) == 0) {
    posix::WaitForWake(-1, tfd);
  } else {
    posix::WaitForWake(static_cast<int>(std::min<int64_t>(deadline_ms - NowMs(), 1000)));
  }
  ::close(tfd);
  posix::DrainWake();
}

ScaledClock::ScaledClock(const platform::DateTime& start, double factor)
    : start_ms_(LocalInstant(start)), factor_(factor), real_start_ns_(SteadyNs()) {}

int64_t ScaledClock::NowMs() {
  return start_ms_ + static_cast<int64_t>(static_cast<double>(SteadyNs() - real_start_ns_) * factor_ / 1e6);
}

void ScaledClock::WaitUntil(int64_t deadline_ms) {
  // At most 100 ms of real time at once: without the signal handlers no
  // byte would ever end a wait for a program.
  int64_t real_ms = 100;
  if (deadline_ms != kForever) {
    const int64_t left = deadline_ms - NowMs();
    if (left <= 0) return;
    real_ms = std::min<int64_t>(real_ms, static_cast<int64_t>(std::ceil(static_cast<double>(left) / factor_)));
  }
  posix::WaitForWake(static_cast<int>(std::max<int64_t>(real_ms, 1)));
  posix::DrainWake();
}

std::vector<std::string> PowerCommand(PowerAction action) {
  const char* verb = action == PowerAction::PowerOff ? "poweroff" : "reboot";
  for (const char* tool : {"/usr/bin/systemctl", "/bin/systemctl"}) {
    if (::access(tool, X_OK) == 0) return {tool, verb};
  }
  for (const char* tool : {"/usr/sbin/shutdown", "/sbin/shutdown"}) {
    if (::access(tool, X_OK) == 0) return {tool, action == PowerAction::PowerOff ? "-P" : "-r", "now"};
  }
  return {};
}

std::string SystemctlPower::Request(PowerAction action) {
  std::vector<std::string> args = PowerCommand(action);
  if (args.empty()) return "電源を切る道具（/usr/bin/systemctl、/usr/sbin/shutdown）が見つかりません";
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is fixed, PATH plays no part.
  const int err = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) return args[0] + " を起動できません: " + std::strerror(err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return args[0] + " " + args[1] + " が失敗しました（終了コード " +
           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "）";
  }
  return "";
}

}  // namespace runner
