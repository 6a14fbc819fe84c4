#pragma once
// Shared pieces of the runner tests: the lines a fresh editor writes, a
// temporary working directory, the probe's records.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <deque>

#include "runner/cli.h"
#include "runner/local_time.h"
#include "runner/services.h"
#ifdef _WIN32
#include "runner/win32/wake.h"
#else
#include "runner/posix/signals.h"
#endif
#include "ui/text.h"

namespace runner_test {

// The 49 lines of a freshly created editor, as strings (ASCII, so CP932 = UTF-8).
inline std::vector<std::string> FreshLines() {
  std::vector<std::string> l = {"false", "01/01", "false", "false", "false", "false", "false", "false", "false",
                                "true",  "00:00", "23:59", "00:00", "10",    "30"};
  for (int i = 16; i <= 30; ++i) l.push_back("");
  for (int i = 31; i <= 34; ++i) l.push_back("false");
  for (const char* v : {"syuryo3", "23:59", "false", "false", "false", "true", "0", "0", "0", "0", "false", "true",
                        "false", "kidojiymd", "970101"}) {
    l.push_back(v);
  }
  return l;
}

// Line n (1-based) of a settings line list.
inline std::string& Line(std::vector<std::string>& lines, int n) { return lines[static_cast<size_t>(n - 1)]; }

inline platform::DateTime At(const std::string& text) {
  auto t = runner::ParseAt(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(platform::DateTime{});
}

// A clock that moves only when the runner waits: each wait reaches its
// deadline at once, or the next of `jumps` (a set clock, a resume) when one
// is queued. A wait without a deadline waits for a real signal, bounded.
class FakeClock : public runner::Clock {
 public:
  explicit FakeClock(int64_t start_ms) : now_(start_ms) {}
  int64_t NowMs() override { return now_; }
  void WaitUntil(int64_t deadline) override {
    ++waits;
    if (!jumps.empty()) {
      now_ = jumps.front();
      jumps.pop_front();
      return;
    }
    if (deadline == runner::kForever) {
#ifdef _WIN32
      runner::win32::WaitForWake(100);
#else
      runner::posix::WaitForWake(100);
      runner::posix::DrainWake();
#endif
      return;
    }
    now_ = std::max(now_, deadline);
  }
  void Set(int64_t ms) { now_ = ms; }
  std::deque<int64_t> jumps;
  int waits = 0;

 private:
  int64_t now_;
};

#ifndef _WIN32
// TZ set for the life of the object (a zone with daylight saving).
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};
#endif

// "2026-10-25 00:30" local -> instant.
inline int64_t LocalMs(const std::string& text) { return runner::LocalInstant(At(text)); }
// Instant -> "2026-10-25 03:31:00" local.
inline std::string LocalText(int64_t ms) {
  const platform::DateTime t = runner::LocalTime(ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// A fresh directory that is the current directory for the test's life.
class TempDirTest : public ::testing::Test {
 protected:
#ifdef _WIN32
  // The folder's name as Windows spells it, with "\\" between names.
  void SetUp() override {
    namespace fs = std::filesystem;
    old_ = fs::current_path().string();
    for (unsigned n = GetCurrentProcessId() * 7919u + GetTickCount();; ++n) {
      const fs::path p = fs::temp_directory_path() / ("runner_test_" + std::to_string(n));
      if (fs::create_directory(p)) {
        dir_ = p.string();
        break;
      }
    }
    fs::current_path(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }
#else
  void SetUp() override {
    char tmpl[] = "/tmp/runner_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    old_ = buf;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    if (!old_.empty()) [[maybe_unused]] int rc = ::chdir(old_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
#endif
  void WriteText(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  std::string ReadText(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // kidodata.dat with CR LF, as the editor saves it.
  void WriteSettings(const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    WriteText("kidodata.dat", bytes);
  }
  // The report's lines, decoded to UTF-8 (empty when there is none).
  std::vector<std::string> ReportLines() const {
    std::vector<std::string> out;
    const std::string bytes = ReadText("errormsg.txt");
    size_t pos = 0;
    while (pos < bytes.size()) {
      size_t end = bytes.find("\r\n", pos);
      if (end == std::string::npos) end = bytes.size();
      out.push_back(ui::ToUtf8(bytes.substr(pos, end - pos)));
      pos = end + 2;
    }
    return out;
  }

  std::string dir_, old_;
};

// One record of the probe program.
struct ProbeRecord {
  std::string event;  // "start" or "end"
  long long ns = 0;
  std::string cwd;
  std::vector<std::string> args;
  std::string argv0;
  std::string command_line;  // the whole line (the Windows probe only)
};

inline std::vector<ProbeRecord> ReadProbeLog(const std::string& path) {
  std::vector<ProbeRecord> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    ProbeRecord r;
    std::stringstream ss(line);
    std::string ns, args;
    std::getline(ss, r.event, '\t');
    std::getline(ss, ns, '\t');
    std::getline(ss, r.cwd, '\t');
    std::getline(ss, args, '\t');
    std::getline(ss, r.argv0, '\t');
    std::getline(ss, r.command_line);
    r.ns = std::atoll(ns.c_str());
    size_t pos = 0;
    if (!args.empty()) {
      while (true) {
        const size_t sep = args.find('\x1f', pos);
        r.args.push_back(args.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos));
        if (sep == std::string::npos) break;
        pos = sep + 1;
      }
    }
    out.push_back(r);
  }
  return out;
}

// The record of `event` whose first argument is `tag`; nullptr when none.
inline const ProbeRecord* Find(const std::vector<ProbeRecord>& log, const std::string& event, const std::string& tag) {
  for (const auto& r : log) {
    if (r.event == event && !r.args.empty() && r.args[0] == tag) return &r;
  }
  return nullptr;
}

}  // namespace runner_test
