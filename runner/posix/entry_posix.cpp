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

void PrintLines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) std::printf("%s\n", line.c_str());
}

}  // namespace

int Main(int argc, char** argv, Power& power) {
  // A --cancel meant for another vornakx in this folder must not end this one.
  posix::IgnoreCancelUntilHandled();
  const Options options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto done = AnswerOrEnterFolder(options)) return *done;
  RunnerPlatform files;
  SystemClock clock;
  switch (options.mode) {
    case Options::Mode::Error:
    case Options::Mode::Help:
    case Options::Mode::Version:
      return kExitUsage;  // answered by AnswerOrEnterFolder
    case Options::Mode::Explain: {
      const Explanation e = Explain(files, options.at ? *options.at : clock.Now());
      PrintLines(e.lines);
      return e.status;
    }
    case Options::Mode::History:
      PrintLines(History(options.history_runs));
      return kExitOk;
    case Options::Mode::Cancel: {
      std::string message;
      const bool ok = CancelRunnerAtWork(message);
      std::printf("%s\n", message.c_str());
      return ok ? kExitOk : kExitNotDone;
    }
    case Options::Mode::InstallAutostart:
    case Options::Mode::RemoveAutostart: {
      std::string message;
      const bool ok = options.mode == Options::Mode::InstallAutostart
                          ? InstallAutostart(SelfPath(), CurrentDirectory(), message)
                          : RemoveAutostart(message);
      std::printf("%s\n", message.c_str());
      return ok ? kExitOk : kExitNotDone;
    }
    case Options::Mode::Run:
      break;
  }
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
