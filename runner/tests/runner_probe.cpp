// Records how it was started: one line per event appended to the file
// named by RUNNER_PROBE_LOG:
//   start <monotonic ns> <cwd> <arg1>\x1f<arg2>... <argv[0]>
//   end <monotonic ns> ...
// An argument "sleep=N" makes it run N ms, "exit=N" sets its exit status.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void Record(const char* event, long long ns, int argc, char** argv) {
  const char* log = std::getenv("RUNNER_PROBE_LOG");
  if (!log) return;
  char cwd[4096] = "?";
  if (!getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
  std::string line = std::string(event) + "\t" + std::to_string(ns) + "\t" + cwd + "\t";
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += '\x1f';
    line += argv[i];
  }
  line += '\t';
  line += argv[0];
  line += '\n';
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, line.data(), line.size()) < 0) {
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const long long start = MonotonicNs();
  Record("start", start, argc, argv);
  int sleep_ms = 0, status = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "sleep=", 6) == 0) sleep_ms = std::atoi(argv[i] + 6);
    if (std::strncmp(argv[i], "exit=", 5) == 0) status = std::atoi(argv[i] + 5);
  }
  if (sleep_ms > 0) {
    usleep(static_cast<useconds_t>(sleep_ms) * 1000);
    Record("end", MonotonicNs(), argc, argv);
  }
  return status;
}
