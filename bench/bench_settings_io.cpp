// Save and load of a 49-line settings file through StartupSettings and the
// POSIX platform, against the bare system calls that any atomic save and
// any load of the same bytes need. Goal: at most 2x the bare calls.
//
//   bench_settings_io [directory]   (default: a temporary folder in the
//                                     current directory, removed after)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "settings/StartupSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The headless platform: no dialogs are ever asked for here.
class BenchPlatform : public platform::PosixPlatform {
 public:
  platform::ModalResult MessageDialog(const std::string&, platform::MsgType, unsigned) override {
    return platform::ModalResult::OK;
  }
  void ErrorBox(const std::string&, const std::string&) override {}
  void Beep() override {}
};

void Fill(StartupSettings& s) {
  const char* lines[] = {"true", "02/29", "false", "true", "false", "true", "false", "false", "true", "false",
                         "08:30", "17:45", "06:15", "10", "900", "app.exe", "tool.exe", "run.exe", "b.exe", "c.exe",
                         "-x", "yymmdd", "", "/s", "--v", "D:\\Tools", "D:\\Work", "C:\\Bin", "\\\\srv\\share", "C:",
                         "true", "false", "true", "false", "syuryo1", "12:34", "true", "true", "true", "false",
                         "300", "7", "15", "1", "true", "false", "true", "siteiymd", "991231"};
  for (const char* l : lines) s.Append(l);
}

// The least an atomic replace can do: new file, write, fsync, rename, sync
// the directory.
bool BareSave(const std::string& bytes) {
  int fd = ::open("bare.dat.tmp", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename("bare.dat.tmp", "bare.dat") == 0;
  int dfd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && dfd >= 0 && ::fsync(dfd) == 0;
  if (dfd >= 0) ::close(dfd);
  return ok;
}

// The least a load can do: open, read to the end, close.
bool BareLoad(std::string& out) {
  int fd = ::open("bare.dat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  out.clear();
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return true;
}

// Median over rounds of the mean time per call, in microseconds; the two
// contenders alternate round by round so that drift hits both alike.
struct Pair {
  double ours, bare;
};
Pair Measure(int rounds, int per_round, const std::function<void()>& ours, const std::function<void()>& bare) {
  std::vector<double> a, b;
  auto time = [per_round](const std::function<void()>& f) {
    const auto t0 = Clock::now();
    for (int i = 0; i < per_round; ++i) f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / per_round;
  };
  for (int r = 0; r < rounds; ++r) {
    a.push_back(time(ours));
    b.push_back(time(bare));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(a), median(b)};
}

void Report(const char* what, Pair p) {
  std::printf("%-6s StartupSettings %9.2f us   bare calls %9.2f us   ratio %.2f %s\n", what, p.ours, p.bare,
              p.ours / p.bare, p.ours / p.bare <= 2.0 ? "(goal <= 2.00 met)" : "(goal <= 2.00 MISSED)");
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string work;
  bool remove_after = false;
  if (argc > 1) {
    work = argv[1];
  } else {
    std::string tmpl = (fs::current_path() / "bench-settings-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    work = tmpl;
    remove_after = true;
  }
  fs::current_path(work);

  BenchPlatform platform;
  StartupSettings settings(platform);
  Fill(settings);
  const std::string bytes = settings.Text();
  std::printf("settings file: %zu lines, %zu bytes, in %s\n", settings.lines().size(), bytes.size(), work.c_str());

  // Warm up both paths and check that they produce the same file.
  settings.SaveToFile("hozondt1.dat");
  if (!BareSave(bytes)) {
    std::perror("bare save");
    return 1;
  }
  std::string loaded;
  BareLoad(loaded);
  if (loaded != bytes || platform.ReadFile("hozondt1.dat") != bytes) {
    std::fprintf(stderr, "the two saves differ\n");
    return 1;
  }

  Report("save", Measure(15, 20, [&] { settings.SaveToFile("hozondt1.dat"); }, [&] { BareSave(bytes); }));
  StartupSettings reader(platform);
  Report("load", Measure(15, 2000, [&] { reader.LoadFromFile("hozondt1.dat"); }, [&] { BareLoad(loaded); }));
  if (reader.lines() != settings.lines()) {
    std::fprintf(stderr, "load gave other lines\n");
    return 1;
  }

  if (remove_after) {
    fs::current_path(fs::path(work).parent_path());
    fs::remove_all(work);
  }
  return 0;
}
