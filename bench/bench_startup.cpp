// Start-up cost of the program against the smallest Qt 6 Widgets program
// (minimal_window: one window, one Japanese label, the same font), on the
// offscreen platform. For each, several child processes are started in
// turn; figures are medians:
//   - start to shown: from the spawn of the process to its first painted
//     main window (reported by the child on stdout, read by this process);
//   - in-process: from main() entry to the first paint, measured inside;
//   - peak memory: the child's maximum resident set size (getrusage).
// Goal: at most 1.5x the minimal program on each figure.
//   bench_startup [rounds]          (default 9)
// In the program's child mode (--child) it starts the whole program as
// app/main.cpp does, with the renderer, and reports its first paint.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/qt/qt_platform.h"
#include "ui/qt/renderer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const auto g_start = Clock::now();

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Reports the first paint of a window and ends the event loop.
class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, [] {
        std::printf("shown %.3f\n", MsSince(g_start));
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

int RunProgramChild() {
  int qt_argc = 1;
  char name[] = "schedule-editor";
  char* qt_argv[] = {name, nullptr};
  QApplication qapp(qt_argc, qt_argv);
  QTemporaryDir dir;  // the program's files live in the current directory
  std::filesystem::current_path(dir.path().toStdString());
  platform::QtPlatform platform;
  auto program = std::make_unique<Program>(platform);
  {
    ui::qt::Renderer renderer(program->Application);
    FirstPaint watcher;
    renderer.Window(*program->Application.main_form())->installEventFilter(&watcher);
    renderer.ShowMainForm();
    qapp.exec();
  }
  program.reset();
  return 0;
}

struct Sample {
  double spawn_to_shown_ms = 0;
  double in_process_ms = 0;
  double max_rss_mib = 0;
};

// Starts one child, waits for its "shown" line and its end.
bool RunChild(const std::vector<std::string>& args, Sample& sample) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return false;
  }
  std::string text;
  char buf[256];
  bool shown = false;
  while (!shown) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.find('\n') != std::string::npos) shown = true;
  }
  sample.spawn_to_shown_ms = MsSince(t0);
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  sample.max_rss_mib = usage.ru_maxrss / 1024.0;
  return shown && std::sscanf(text.c_str(), "shown %lf", &sample.in_process_ms) == 1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunProgramChild();

  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string minimal = (self.parent_path() / "minimal_window").string();
  const std::vector<std::string> program_args{self.string(), "--child"};
  const std::vector<std::string> minimal_args{minimal};

  std::vector<double> p_shown, p_inproc, p_rss, m_shown, m_inproc, m_rss;
  Sample s;
  RunChild(minimal_args, s);  // warm the file cache for both
  RunChild(program_args, s);
  for (int i = 0; i < rounds; ++i) {
    if (!RunChild(minimal_args, s)) {
      std::fprintf(stderr, "minimal_window did not show its window (%s)\n", minimal.c_str());
      return 1;
    }
    m_shown.push_back(s.spawn_to_shown_ms);
    m_inproc.push_back(s.in_process_ms);
    m_rss.push_back(s.max_rss_mib);
    if (!RunChild(program_args, s)) {
      std::fprintf(stderr, "the program did not show its main window\n");
      return 1;
    }
    p_shown.push_back(s.spawn_to_shown_ms);
    p_inproc.push_back(s.in_process_ms);
    p_rss.push_back(s.max_rss_mib);
  }

  std::printf("startup (offscreen, median of %d runs)   program   minimal   ratio  (goal <= 1.5)\n", rounds);
  auto row = [](const char* what, const char* unit, double p, double m) {
    std::printf("  %-30s %7.1f %s %7.1f %s %6.2fx%s\n", what, p, unit, m, unit, p / m, p / m <= 1.5 ? "" : "  OVER");
  };
  row("start to main window shown", "ms ", Median(p_shown), Median(m_shown));
  row("main() to first paint", "ms ", Median(p_inproc), Median(m_inproc));
  row("peak memory (max RSS)", "MiB", Median(p_rss), Median(m_rss));
  return 0;
}
