#include "runner/services.h"

#include "platform/posix/posix_platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

extern char** environ;

namespace runner {
namespace {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

platform::DateTime SystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return platform::ToDateTime(tm);
}

int64_t SystemClock::Millis() { return SteadyNs() / 1000000; }

void SystemClock::SleepMillis(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

platform::DateTime AddSeconds(const platform::DateTime& t, int64_t seconds) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  const std::time_t base = ::timegm(&tm) + static_cast<std::time_t>(seconds);
  std::tm out{};
  ::gmtime_r(&base, &out);
  return platform::ToDateTime(out);
}

ScaledClock::ScaledClock(const platform::DateTime& start, double factor)
    : start_(start), factor_(factor), real_start_ns_(SteadyNs()) {}

int64_t ScaledClock::Millis() {
  return static_cast<int64_t>(static_cast<double>(SteadyNs() - real_start_ns_) * factor_ / 1e6);
}

platform::DateTime ScaledClock::Now() { return AddSeconds(start_, Millis() / 1000); }

void ScaledClock::SleepMillis(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000 / factor_)));
}

int64_t ScaledClock::PollMillis() {
  // About 2 ms of real time, so that fast tests do not spin.
  return std::max<int64_t>(1, static_cast<int64_t>(2 * factor_));
}

CountdownAnswer HeadlessCountdown::Run(const CountdownRequest& request) {
  for (int left = request.seconds; left > 0; --left) {
    if (left <= request.beep_seconds && beep_) beep_();
    clock_.SleepMillis(1000);
  }
  return CountdownAnswer::Elapsed;
}

std::string SystemctlPower::Request(PowerAction action) {
  const char* verb = action == PowerAction::PowerOff ? "poweroff" : "reboot";
  char* argv[] = {const_cast<char*>("systemctl"), const_cast<char*>(verb), nullptr};
  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, "systemctl", nullptr, nullptr, argv, environ);
  if (err != 0) return std::string("systemctl を起動できません: ") + std::strerror(err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "systemctl " + std::string(verb) + " が失敗しました（終了コード " +
           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "）";
  }
  return "";
}

}  // namespace runner
