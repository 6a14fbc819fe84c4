// vornakx: runs the registered settings kidodata.dat of the current
// directory or of --dir (see cli.cpp for the options).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/autostart.h"
#include "runner/cli.h"
#include "runner/countdown_module.h"
#include "runner/entry.h"
#include "runner/posix/signals.h"
#include "runner/runner_platform.h"
#include "runner/session.h"
#include "runner/system.h"

namespace runner {
namespace {

std::string SelfPath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("vornakx");
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int Main(int argc, char** argv, Power& power) {
  // A --cancel meant for another vornakx in this folder must not end this one.
  posix::IgnoreCancelUntilHandled();
  const Options options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto done = AnswerOrEnterFolder(options)) return *done;
  RunnerPlatform files;
  SystemClock clock;
  if (const auto done = AnswerInFolder(options, files, clock, SelfPath())) return *done;
  posix::SignalScope signals;
  posix::PosixInterrupts interrupts;
  HeadlessCountdown headless(clock, interrupts, [&files] { files.Beep(); });
  const std::string module = DirOf(SelfPath()) + "/vornakx-qt.so";
  WindowCountdown window(module, headless, interrupts);
  HeadlessWaiting unseen(clock);
  WindowWaiting waiting(module, unseen, interrupts, clock);
  const bool display = DisplayAvailable();
  Services services{files, clock, display ? static_cast<Countdown&>(window) : headless, power, interrupts,
                    display ? static_cast<Waiting*>(&waiting) : &unseen};
  return RunSession(services);
}

}  // namespace runner
