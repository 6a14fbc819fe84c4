// vornakx: runs the registered settings kidodata.dat of the current
// directory (see cli.cpp for the options).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/autostart.h"
#include "runner/cli.h"
#include "runner/countdown_module.h"
#include "runner/runner_platform.h"
#include "runner/session.h"

namespace {

std::string SelfPath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("vornakx");
}

// The current directory as the file system spells it: the entry must name
// it exactly, also where the settings' code page has no place for a letter.
std::string CurrentDir() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  const runner::Options options = runner::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  runner::RunnerPlatform files;
  runner::SystemClock clock;
  switch (options.mode) {
    case runner::Options::Mode::Error:
      std::fprintf(stderr, "vornakx: %s\nTry 'vornakx --help'.\n", options.error.c_str());
      return runner::kExitUsage;
    case runner::Options::Mode::Help:
      std::fputs(runner::kUsage, stdout);
      return 0;
    case runner::Options::Mode::Version:
      std::fputs(runner::kVersion, stdout);
      return 0;
    case runner::Options::Mode::Explain:
      for (const auto& line : runner::Explain(files, options.at ? *options.at : clock.Now())) {
        std::printf("%s\n", line.c_str());
      }
      return 0;
    case runner::Options::Mode::InstallAutostart:
    case runner::Options::Mode::RemoveAutostart: {
      std::string message;
      const bool ok = options.mode == runner::Options::Mode::InstallAutostart
                          ? runner::InstallAutostart(SelfPath(), CurrentDir(), message)
                          : runner::RemoveAutostart(message);
      std::printf("%s\n", message.c_str());
      return ok ? 0 : 1;
    }
    case runner::Options::Mode::Run:
      break;
  }
  runner::HeadlessCountdown headless(clock, [&files] { files.Beep(); });
  runner::WindowCountdown window(DirOf(SelfPath()) + "/vornakx-qt.so", headless);
  runner::SystemctlPower power;
  runner::Services services{files, clock,
                            runner::DisplayAvailable() ? static_cast<runner::Countdown&>(window) : headless, power};
  return runner::RunSession(services);
}
