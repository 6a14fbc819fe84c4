// How long the runner takes from its own start to the first program's
// start, against starting the same program directly. The settings ask for
// a message time of 0, so nothing waits on purpose. Goal: at most 2x.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The start time the probe recorded last.
long long LastProbeStart(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  long long last = -1;
  while (std::getline(in, line)) {
    if (line.rfind("start\t", 0) == 0) last = std::atoll(line.c_str() + 6);
  }
  return last;
}

// Starts `argv` and waits for it; the probe's start minus the spawn time.
long long Measure(std::vector<std::string> args, const std::string& log) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const long long t0 = MonotonicNs();
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const long long start = LastProbeStart(log);
  return start < t0 ? -1 : start - t0;
}

double MedianMs(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : static_cast<double>(v[v.size() / 2]) / 1e6;
}

double BestMs(const std::vector<long long>& v) {
  return v.empty() ? 0 : static_cast<double>(*std::min_element(v.begin(), v.end())) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  char tmpl[] = "/tmp/bench_runner_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string log = dir + "/probe.log";
  setenv("RUNNER_PROBE_LOG", log.c_str(), 1);

  // A fresh editor's settings (window 00:00-23:59), message time 0, row 1
  // the probe.
  std::vector<std::string> lines = {"false", "01/01", "false", "false", "false", "false", "false", "false",
                                    "false", "true",  "00:00", "23:59", "00:00", "10",    "0"};
  for (int i = 16; i <= 30; ++i) lines.push_back("");
  lines[15] = RUNNER_PROBE;
  lines[20] = "bench";
  for (int i = 31; i <= 34; ++i) lines.push_back("false");
  for (const char* v : {"syuryo3", "23:59", "false", "false", "false", "true", "0", "0", "0", "0", "false", "true",
                        "false", "kidojiymd", "970101"}) {
    lines.push_back(v);
  }
  {
    std::ofstream out(dir + "/kidodata.dat", std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }
  if (chdir(dir.c_str()) != 0) return 1;
  // No window: the run must not depend on a display.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");

  std::vector<long long> direct, via_runner;
  for (int i = 0; i < runs + 2; ++i) {
    const long long d = Measure({RUNNER_PROBE, "bench"}, log);
    const long long r = Measure({VORNAKX_EXE}, log);
    if (d < 0 || r < 0) {
      std::fprintf(stderr, "bench_runner_start: a start failed (see %s/errormsg.txt)\n", dir.c_str());
      return 1;
    }
    if (i >= 2) {  // the first two warm the caches
      direct.push_back(d);
      via_runner.push_back(r);
    }
  }
  // The median is the figure; the best of the runs shows the cost without
  // the noise of other work on the machine.
  const double d = MedianMs(direct), r = MedianMs(via_runner);
  const double bd = BestMs(direct), br = BestMs(via_runner);
  std::printf("bench_runner_start: %d starts, from spawn to the program's first instruction\n", runs);
  std::printf("                             median       best\n");
  std::printf("  program started directly : %8.3f ms %8.3f ms\n", d, bd);
  std::printf("  started through vornakx  : %8.3f ms %8.3f ms\n", r, br);
  std::printf("  ratio                    : %8.2fx   %8.2fx   (goal <= 2x)\n", d > 0 ? r / d : 0.0,
              bd > 0 ? br / bd : 0.0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
