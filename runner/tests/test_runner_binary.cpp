// The vornakx executable itself: its options, a real run as the editor
// starts it, and that --explain changes nothing.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <thread>

#include "runner/session.h"
#include "runner_test_support.h"

namespace {

using runner_test::Line;

// Outcome of one runner process. `status` is the exit code, -1 when the child did not exit
// normally. `Finish` also uses -2 for a run it had to kill, and 128+N for signal N; `out` and
// `err` hold what the child wrote to stdout and stderr.
struct Result {
  int status = -1;
  std::string out, err;
};

// Each test runs the real executable in a forked child, with the temporary folder as its working
// directory. The child's stdout and stderr go to hidden files in that folder, which are read back
// and deleted. The tests then judge the runner by its exit status, its report, its lock and the
// probe's log.
class BinaryTest : public runner_test::TempDirTest {
 protected:
  // Runs the executable to completion and blocks in `waitpid` with no time limit, so it suits only
  // commands that end at once. `store` owns the strings and must outlive `argv`, whose `char*`
  // pointers point into them until `execv`.
  Result Vornakx(const std::vector<std::string>& args) {
    std::vector<std::string> store{VORNAKX_EXE};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Both capture files are deleted before returning, so a `Snapshot` taken after this call never
    // contains them.
    const std::string out = Path(".out"), err = Path(".err");
    const pid_t pid = ::fork();
    // In the child, `_exit` is used rather than `exit`, so no atexit handlers or stdio buffers
    // copied from the test process run. Exit code 127 marks a failed `execv`.
    if (pid == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // A child killed by a signal has no exit code and is reported as -1 here.
    int st = 0;
    ::waitpid(pid, &st, 0);
    Result r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = ReadText(".out");
    r.err = ReadText(".err");
    ::unlink(out.c_str());
    ::unlink(err.c_str());
    return r;
  }
    // A runner started in the background; Finish() waits for it, bounded.
  struct Launch {
    // Extra arguments, placed after the executable path.
    std::vector<std::string> args;
    std::string exe = VORNAKX_EXE;
    std::vector<std::string> unset;  // environment variables it does not get
    bool as_nobody = false;          // as root: run as the user nobody
  };
  // Starts a runner and returns at once; the caller must pass the pid and the same tag to `Finish`
  // to reap it. The tag keeps capture files apart, so two runners can run side by side, as with
  // "first" and the busy second start.
  pid_t Start(const Launch& l, const std::string& tag) {
    std::vector<std::string> store{l.exe};
    store.insert(store.end(), l.args.begin(), l.args.end());
    const std::string out = Path(".out" + tag), err = Path(".err" + tag);
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv;
      for (auto& a : store) argv.push_back(a.data());
      argv.push_back(nullptr);
      // `unsetenv` runs in the child only, so the test process keeps its environment.
      for (const auto& name : l.unset) ::unsetenv(name.c_str());
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      ::dup2(o, 1);
      ::dup2(e, 2);
      // The capture files are opened before the identity changes, so the child keeps writing to
      // them afterwards. The group is set before the user, because a process that is no longer
      // root could not change its group. Exit code 126 tells a failed switch apart from a failed
      // exec (127).
      if (l.as_nobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  // Waits at most `seconds` for the runner; a runner that hangs is killed
  // and reported as status -2.
  Result Finish(pid_t pid, const std::string& tag, int seconds = 20) {
    Result r;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = pidfd >= 0 && ::poll(&p, 1, seconds * 1000) == 1;
    if (pidfd >= 0) ::close(pidfd);
    // A hung child is killed, but `waitpid` still reaps it, so no zombie is left for later tests.
    if (!ended) ::kill(pid, SIGKILL);
    int st = 0;
    ::waitpid(pid, &st, 0);
    // A child killed here reports -2, not 128+SIGKILL, so a hang is told apart from a signal sent
    // by the test. For example, SIGTERM (15) gives 143, the value the tests compare against 128 +
    // SIGTERM.
    r.status = !ended ? -2 : WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    r.out = ReadText(".out" + tag);
    r.err = ReadText(".err" + tag);
    ::unlink(Path(".out" + tag).c_str());
    ::unlink(Path(".err" + tag).c_str());
    return r;
  }
  // A bounded foreground run: `Start` and `Finish` with the same tag.
  Result Run(const Launch& l) { return Finish(Start(l, "run"), "run"); }
  static Launch Args(std::vector<std::string> args) {
    Launch l;
    l.args = std::move(args);
    return l;
  }
  // Polls a real condition, bounded: true once it holds.
  static bool WaitFor(const std::function<bool()>& condition, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
  }
  // Substring search over every decoded line of errormsg.txt. When there is no report, it returns
  // false.
  bool ReportHas(const std::string& part) const {
    for (const auto& l : ReportLines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Whether some process holds the folder's lock.
  bool LockHeld() const {
    const int fd = ::open(Path("vornakx.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }
  // Names and contents of the files in the directory.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> m;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      m[e.path().filename().string()] = ReadText(e.path().filename().string());
    }
    return m;
  }
};

// Both an unknown option and an `--at` text that cannot be parsed must give status 2 and a
// "vornakx: " message on stderr, and must not write a report.
TEST_F(BinaryTest, UnknownOptionIsExitStatus2) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                               std::vector<std::string>{"--explain", "--at", "tomorrow"}}) {
    const Result r = Vornakx(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("vornakx: "), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("errormsg.txt"));
  }
}

TEST_F(BinaryTest, HelpAndVersion) {
  const Result help = Vornakx({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--install-autostart"), std::string::npos);
  // The version text is compared exactly, trailing newline included.
  EXPECT_EQ(Vornakx({"--version"}).out, "vornakx 1.0\n");
}

TEST_F(BinaryTest, RunsAsTheEditorStartsIt) {
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "0";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "real -x";
  WriteSettings(lines);
  WriteText("tstjikko.dat", "marker\r\n");
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  const Result r = Vornakx({});
  ::unsetenv("RUNNER_PROBE_LOG");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto log = runner_test::ReadProbeLog(Path("probe.log"));
  ASSERT_TRUE(Find(log, "start", "real"));
  // The arguments line is split at the space into two arguments.
  EXPECT_EQ(Find(log, "start", "real")->args, (std::vector<std::string>{"real", "-x"}));
  // A real run consumes the marker file.
  EXPECT_FALSE(Exists("tstjikko.dat"));
  const auto report = ReportLines();
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(report[0], "テスト実行しました（起動条件の判定はしていません）");
}

TEST_F(BinaryTest, CountsDownInAWindowWhenThereIsADisplay) {
  auto lines = runner_test::FreshLines();
  // A one-second countdown; the offscreen Qt platform lets the window open with no display.
  Line(lines, 15) = "1";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "windowed";
  WriteSettings(lines);
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // Qt keeps its caches to the end
  const auto t0 = std::chrono::steady_clock::now();
  const Result r = Vornakx({});
  const auto took = std::chrono::steady_clock::now() - t0;
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("ASAN_OPTIONS");
  ::unsetenv("RUNNER_PROBE_LOG");
  EXPECT_EQ(r.status, 0) << r.err;
  // The runner prints "no window" on stderr when it falls back to running without the window, so
  // its absence shows the window was used.
  EXPECT_EQ(r.err.find("no window"), std::string::npos) << r.err;
  const auto log = runner_test::ReadProbeLog(Path("probe.log"));
  const runner_test::ProbeRecord* start = Find(log, "start", "windowed");
  ASSERT_TRUE(start);
  // The program starts only once the whole second has passed.
  EXPECT_GE(start->ns - std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count(),
            1'000'000'000LL);
  EXPECT_GE(took, std::chrono::seconds(1));
}

TEST_F(BinaryTest, LiesBesideTheEditorThatStartsIt) {
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VORNAKX_EXE).parent_path() / "schedule-editor"));
}

TEST_F(BinaryTest, BadSettingsGiveAReportAndStatus1) {
  auto lines = runner_test::FreshLines();
  Line(lines, 11) = "25:00";
  WriteSettings(lines);
  const Result r = Vornakx({});
  EXPECT_EQ(r.status, 1);
  const auto report = ReportLines();
  ASSERT_GE(report.size(), 7u);
  EXPECT_NE(report[1].find("11 行目"), std::string::npos) << report[1];
}

TEST_F(BinaryTest, ExplainChangesNoFile) {
  auto lines = runner_test::FreshLines();
  Line(lines, 10) = "false";
  Line(lines, 13) = "07:30";
  Line(lines, 16) = "app.exe";
  Line(lines, 26) = "D:\\Tools";
  Line(lines, 38) = "true";
  WriteSettings(lines);
  // The day record holds the day before the `--at` time.
  WriteText("vornakx_day.dat", "2026-12-14\r\n");
  const auto before = Snapshot();

  Result r = Vornakx({"--explain", "--at", "2026-12-15 07:00"});
  EXPECT_EQ(r.status, runner::kExitRowFailed) << "the program with a drive letter cannot be started";
  EXPECT_NE(r.out.find("判定: タイマー起動の時刻 07:30 まで待ってから実行します"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ドライブ名 D:"), std::string::npos) << r.out;

  WriteText("tstjikko.dat", "marker\r\n");
  const auto with_marker = Snapshot();
  // With the marker present, the verdict becomes a test run, yet the marker is not consumed.
  r = Vornakx({"--explain", "--at", "2026-12-15 08:00"});
  EXPECT_NE(r.out.find("判定: テスト実行になります"), std::string::npos) << r.out;
  EXPECT_EQ(Snapshot(), with_marker);
  ::unlink(Path("tstjikko.dat").c_str());
  r = Vornakx({"--explain", "--at", "2026-12-15 08:00"});
  EXPECT_NE(r.out.find("判定: 実行しません"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("07:30 を過ぎています"), std::string::npos) << r.out;
  // Without the marker, at 08:00 the 07:30 start has passed, and the folder equals the first
  // snapshot.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(BinaryTest, InstallAndRemoveAutostartForTheCurrentDirectory) {
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  Result r = Vornakx({"--install-autostart"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string entry = ReadText("cfg/autostart/vornakx.desktop");
  // The Exec value is the quoted executable path, and Path is the folder the runner was started
  // in.
  EXPECT_NE(entry.find("Exec=\"" + std::string(VORNAKX_EXE) + "\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Path=" + dir_ + "\n"), std::string::npos) << entry;
  r = Vornakx({"--remove-autostart"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(Exists("cfg/autostart/vornakx.desktop"));
  ::unsetenv("XDG_CONFIG_HOME");
}

// --dir: the runner works in that folder (report, lock, history there),
// given absolute or relative, whatever the current folder is.
TEST_F(BinaryTest, WorksInTheFolderOfDir) {
  // The space in the folder name is kept through both the absolute and the relative `--dir`.
  std::filesystem::create_directory(Path("work dir"));
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "0";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "there";
  WriteSettings(lines);
  std::filesystem::rename(Path("kidodata.dat"), Path("work dir/kidodata.dat"));
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  // The relative form resolves against the test folder, which is the current directory. Each pass
  // runs --explain, which starts nothing, and then a real run.
  for (const std::string& dir : {Path("work dir"), std::string("work dir")}) {
    const Result r = Vornakx({"--dir", dir, "--explain"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const Result run = Vornakx({"--dir", dir});
    EXPECT_EQ(run.status, 0) << run.err;
  }
  ::unsetenv("RUNNER_PROBE_LOG");
  // One start record per real run; the probe gets no sleep argument, so there is no end record.
  // This makes two records for the two passes.
  EXPECT_EQ(runner_test::ReadProbeLog(Path("probe.log")).size(), 2u);
  EXPECT_TRUE(Exists("work dir/errormsg.txt"));
  EXPECT_TRUE(Exists("work dir/vornakx_history.txt"));
  EXPECT_FALSE(Exists("errormsg.txt"));
  EXPECT_FALSE(Exists("vornakx.lock"));
}

// A folder that is not there or is no folder: a message naming it, status
// 6, and nothing written anywhere (not in the current folder either).
TEST_F(BinaryTest, DirThatCannotBeEnteredIsStatus6) {
  WriteSettings(runner_test::FreshLines());
  WriteText("a file", "x");
  // Every pairing of a missing path and a plain file with a normal run, --explain and
  // --install-autostart must fail alike.
  for (const std::string& dir : {Path("missing"), std::string("a file")}) {
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--explain"}, {"--install-autostart"}}) {
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"--dir", dir});
      const Result r = Vornakx(args);
      // Status 6, the same status a --cancel with no runner at work gives.
      EXPECT_EQ(r.status, runner::kExitNotDone) << dir;
      EXPECT_NE(r.err.find("vornakx: 作業フォルダ " + dir + " に移れません（"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
  // Nothing may appear in the current folder either, since the runner never got to work.
  EXPECT_FALSE(Exists("errormsg.txt"));
  EXPECT_FALSE(Exists("vornakx.lock"));
  // --help needs no folder.
  EXPECT_EQ(Vornakx({"--dir", Path("missing"), "--help"}).status, 0);
}

// --install-autostart with --dir registers that folder, made absolute.
TEST_F(BinaryTest, AutostartForTheFolderOfDir) {
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  std::filesystem::create_directory(Path("data"));
  // The relative "data" must appear in the entry as the absolute path below the test folder.
  const Result r = Vornakx({"--install-autostart", "--dir", "data"});
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The leading newline ensures Path= starts its own line.
  EXPECT_NE(ReadText("cfg/autostart/vornakx.desktop").find("\nPath=" + Path("data") + "\n"), std::string::npos);
}

// The entry names the directory as the file system spells it, also where
// the name holds a character the settings' code page has no place for.
TEST_F(BinaryTest, AutostartKeepsADirectoryNameOutsideTheCodePage) {
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  // UTF-8 bytes for a non-ASCII name, which the settings' code page cannot hold.
  const std::string work = Path("caf\xC3\xA9");  // café
  std::filesystem::create_directory(work);
  // The runner takes its folder from the current directory, so the test enters that folder for the
  // run only and returns to the test folder right after.
  ASSERT_EQ(::chdir(work.c_str()), 0);
  const Result r = Vornakx({"--install-autostart"});
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string entry = ReadText("cfg/autostart/vornakx.desktop");
  EXPECT_NE(entry.find("\nPath=" + work + "\n"), std::string::npos) << entry;
}

}  // namespace

namespace {

using runner_test::Line;

// HH:MM two hours from now: a shutdown time the runner will wait for.
std::string InTwoHours() {
  // Local wall time two hours ahead, as HH:MM. For example, 14:05 gives "16:05"; the buffer of 8
  // holds the 5 characters and the terminator.
  const std::time_t t = std::time(nullptr) + 2 * 3600;
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[8];
  std::strftime(buf, sizeof buf, "%H:%M", &tm);
  return buf;
}

// Declared ahead so that the case's `std::function` can take the fixture by reference.
class NonRegularInput;
struct BadFileCase {
  const char* name;
  std::function<void(NonRegularInput&, std::vector<std::string>&)> make;
  const char* reason_has;
};
// Makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations make `Path` and `WriteText` public, so the case lambdas, which are
// written outside the class, can call them.
class NonRegularInput : public BinaryTest, public ::testing::WithParamInterface<BadFileCase> {
 public:
  // A failed ASSERT inside a void helper leaves only the helper, not the test.
  static void Fifo(NonRegularInput& t, const char* name) { ASSERT_EQ(::mkfifo(t.Path(name).c_str(), 0644), 0); }
  static void DevZero(NonRegularInput& t, const char* name) {
    // A link to a character device. Opening it would read zeros without end.
    ASSERT_EQ(::symlink("/dev/zero", t.Path(name).c_str()), 0);
  }
  using BinaryTest::Path;
  using BinaryTest::WriteText;
};

// A FIFO, a device or a huge file never makes the runner wait or run out of
// memory: a report, nothing started, the lock free again; --explain alike.
TEST_P(NonRegularInput, IsBadInputAndNeverHangs) {
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "0";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "nostart";
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  GetParam().make(*this, lines);
  if (!Exists("kidodata.dat") && !std::filesystem::is_symlink(Path("kidodata.dat"))) WriteSettings(lines);
  // A bounded run, so a runner stuck on a FIFO shows up as status -2 instead of blocking the
  // suite.
  const Result r = Run({});
  EXPECT_EQ(r.status, runner::kExitBadSettings) << r.err;
  // The probe log is created only when the probe runs, so its absence shows that nothing started.
  EXPECT_FALSE(Exists("probe.log")) << "nothing started";
  const auto report = ReportLines();
  ASSERT_GE(report.size(), 7u);
  EXPECT_NE(report[1].find(GetParam().reason_has), std::string::npos) << report[1];
  // Even after refusing the input, the runner must release its lock.
  EXPECT_FALSE(LockHeld());
  const Result e = Run(Args({"--explain", "--at", "2026-12-15 10:00"}));
  EXPECT_EQ(e.status, runner::kExitBadSettings) << e.out;
  EXPECT_NE(e.out.find(GetParam().reason_has), std::string::npos) << e.out;
  ::unsetenv("RUNNER_PROBE_LOG");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NonRegularInput,
    ::testing::Values(
        BadFileCase{"SettingsFifo", [](NonRegularInput& t, auto&) { NonRegularInput::Fifo(t, "kidodata.dat"); },
                    "kidodata.dat が通常のファイルではありません（名前付きパイプ（FIFO））"},
        BadFileCase{"SettingsLinkToDevZero", [](NonRegularInput& t, auto&) { NonRegularInput::DevZero(t, "kidodata.dat"); },
                    "kidodata.dat が通常のファイルではありません（デバイス）"},
        BadFileCase{"SettingsHuge",
                    [](NonRegularInput& t, auto&) {
                      // 2,000,000 bytes, judged too big before it is read as settings.
                      t.WriteText("kidodata.dat", std::string(2'000'000, 'x'));
                    },
                    "kidodata.dat が大きすぎます"},
        BadFileCase{"MarkerFifo", [](NonRegularInput& t, auto&) { NonRegularInput::Fifo(t, "tstjikko.dat"); },
                    "tstjikko.dat が通常のファイルではありません"},
        BadFileCase{"DayRecordFifo",
                    [](NonRegularInput& t, auto& lines) {
                      Line(lines, 38) = "true";
                      NonRegularInput::Fifo(t, "vornakx_day.dat");
                    },
                    "vornakx_day.dat が通常のファイルではありません"},
        BadFileCase{"DayRecordDevZero",
                    [](NonRegularInput& t, auto& lines) {
                      Line(lines, 38) = "true";
                      NonRegularInput::DevZero(t, "vornakx_day.dat");
                    },
                    "vornakx_day.dat が通常のファイルではありません"}),
    [](const auto& info) { return std::string(info.param.name); });

// A planted link never makes the runner create a file outside its folder.
TEST_F(BinaryTest, SymlinkedLockIsNeverFollowed) {
  WriteSettings(runner_test::FreshLines());
  std::filesystem::create_directory(Path("outside"));
  // The lock name is a link to a file that does not exist. Following the link would create
  // outside/created.
  ASSERT_EQ(::symlink(Path("outside/created").c_str(), Path("vornakx.lock").c_str()), 0);
  const Result r = Run({});
  EXPECT_EQ(r.status, runner::kExitBadSettings);
  EXPECT_FALSE(Exists("outside/created"));
  EXPECT_TRUE(ReportHas("vornakx.lock はシンボリックリンクです")) << r.err;
}

// A lock file the user may only read (left by a runner run as another
// user) still locks: a run works, and a second one finds it busy.
TEST_F(BinaryTest, ReadOnlyLockFileStillLocks) {
  // As root, the runner is started as nobody, so the read-only lock belongs to another user. The
  // folder is opened to all so that nobody can write its report there.
  const bool root = ::geteuid() == 0;
  auto lines = runner_test::FreshLines();
  WriteSettings(lines);
  WriteText("vornakx.lock", "");
  ::chmod(Path("vornakx.lock").c_str(), 0444);
  if (root) ::chmod(dir_.c_str(), 0777);  // the runner runs as nobody, the lock stays root's
  Launch l;
  l.as_nobody = root;
  Result r = Run(l);
  // 126 or 127 from `Start`'s child means the identity switch or the exec failed, so the test is
  // skipped rather than failed.
  if (r.status == 126 || r.status == 127) GTEST_SKIP() << "cannot run the runner as nobody here";
  EXPECT_EQ(r.status, runner::kExitOk) << r.err;
  EXPECT_TRUE(ReportHas("実行しました")) << r.err;
  const int fd = ::open(Path("vornakx.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // An exclusive `flock` works through a read-only descriptor, so the test can hold the lock that
  // the second run must find busy.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  r = Run(l);
  ::close(fd);
  EXPECT_EQ(r.status, runner::kExitBusy) << r.err;
}

TEST_F(BinaryTest, AutostartWithoutHomeIsRefused) {
  // The file is checked only when it was absent before, so a leftover from elsewhere does not fail
  // the test.
  const bool existed = std::filesystem::exists("/.config/autostart/vornakx.desktop");
  Launch l;
  l.args = {"--install-autostart"};
  // Both variables are removed, leaving the runner no config folder to write to.
  l.unset = {"HOME", "XDG_CONFIG_HOME"};
  const Result r = Run(l);
  EXPECT_EQ(r.status, runner::kExitNotDone);
  EXPECT_NE(r.out.find("HOME"), std::string::npos) << r.out;
  if (!existed) {
    EXPECT_FALSE(std::filesystem::exists("/.config/autostart/vornakx.desktop"));
  }
}

class WaitingRunnerTest : public BinaryTest {
 protected:
  // A runner (with the recording power) that waits for a shutdown two
  // hours away, with nothing to start.
  pid_t StartWaitingRunner() {
    auto lines = runner_test::FreshLines();
    Line(lines, 35) = "syuryo2";
    Line(lines, 36) = InTwoHours();
    WriteSettings(lines);
    ::setenv("VORNAKX_FAKE_POWER_LOG", Path("power.log").c_str(), 1);
    Launch l;
    l.exe = VORNAKX_FAKE_POWER_EXE;
    const pid_t pid = Start(l, "first");
    // Returns only once the runner has reported and holds the lock, so whatever the test does next
    // meets a runner already in its wait.
    EXPECT_TRUE(WaitFor([&] { return ReportHas("実行しました") && LockHeld(); })) << ReadText(".errfirst");
    return pid;
  }
  // The variable is removed before the base `TearDown` deletes the folder.
  void TearDown() override {
    ::unsetenv("VORNAKX_FAKE_POWER_LOG");
    BinaryTest::TearDown();
  }
};

// The busy start reports the working runner and did nothing; the working
// runner's final report replaces it; a signal in a wait leaves a report.
TEST_F(WaitingRunnerTest, BusyStartThenSignalInTheWait) {
  const pid_t first = StartWaitingRunner();
  Launch second;
  second.exe = VORNAKX_FAKE_POWER_EXE;
  // The second start uses the same executable and must end busy while the first holds the lock.
  const Result busy = Run(second);
  EXPECT_EQ(busy.status, runner::kExitBusy);
  auto report = ReportLines();
  ASSERT_GE(report.size(), 7u);
  EXPECT_NE(report[1].find(" から"), std::string::npos) << report[1];
  EXPECT_NE(report[2].find("今回の起動では何もしていません"), std::string::npos) << report[2];
  ASSERT_EQ(::kill(first, SIGTERM), 0);
  // SIGTERM ends the first runner with 128+15. Its final report replaces the busy one.
  const Result r = Finish(first, "first");
  EXPECT_EQ(r.status, 128 + SIGTERM);
  report = ReportLines();
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(report[0].rfind("停止しました（", 0), 0u) << report[0];
  EXPECT_NE(report[0].find("SIGTERM"), std::string::npos) << report[0];
  EXPECT_FALSE(Exists("power.log"));
}

TEST_F(WaitingRunnerTest, CancelStopsThePendingPowerOff) {
  const pid_t first = StartWaitingRunner();
  const Result cancel = Run(Args({"--cancel"}));
  EXPECT_EQ(cancel.status, runner::kExitOk) << cancel.out;
  const Result r = Finish(first, "first");
  EXPECT_EQ(r.status, runner::kExitOk);
  EXPECT_TRUE(ReportHas("取り消しました")) << ReportLines().at(0);
  EXPECT_TRUE(ReportHas("終了処理: 行いません（取り消しのため）"));
  EXPECT_FALSE(Exists("power.log"));
  // A second --cancel finds no runner at work and gives status 6.
  const Result none = Run(Args({"--cancel"}));
  EXPECT_EQ(none.status, runner::kExitNotDone);
  EXPECT_NE(none.out.find("動いている vornakx はありません"), std::string::npos) << none.out;
}

// A signal while a program runs: the final report says what had started,
// and the program runs on to its end.
TEST_F(BinaryTest, SignalWhileAProgramRunsLeavesItRunning) {
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "0";
  Line(lines, 16) = RUNNER_PROBE;
  // sleep=1500 keeps the probe running for 1.5 s and then makes it write an end record.
  Line(lines, 21) = "long sleep=1500";
  WriteSettings(lines);
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  const pid_t pid = Start({}, "r");
  // The signal is sent only after the report says the program started and the probe has logged its
  // start.
  ASSERT_TRUE(WaitFor([&] { return ReportHas("に起動しました") && Exists("probe.log"); }));
  ASSERT_EQ(::kill(pid, SIGHUP), 0);
  const Result r = Finish(pid, "r");
  EXPECT_EQ(r.status, 128 + SIGHUP);
  const auto report = ReportLines();
  ASSERT_GE(report.size(), 7u);
  EXPECT_NE(report[0].find("SIGHUP"), std::string::npos) << report[0];
  EXPECT_NE(report[2].find("に起動しました"), std::string::npos) << report[2];
  // The eighth report line says the started program keeps running.
  EXPECT_NE(report[7].find("起動済みのプログラムはそのまま動いています"), std::string::npos) << report[7];
  // The probe's end record, written after the runner is gone, shows the program was not killed
  // with it.
  EXPECT_TRUE(WaitFor([&] { return Find(runner_test::ReadProbeLog(Path("probe.log")), "end", "long") != nullptr; }))
      << "the program ran on";
  ::unsetenv("RUNNER_PROBE_LOG");
}

// A signal in a countdown without a display.
TEST_F(BinaryTest, SignalInAHeadlessCountdownStartsNothing) {
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "30";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "never";
  WriteSettings(lines);
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  Launch l;
  // With no Qt platform and no display variables, the 30-second countdown runs without a window.
  l.unset = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  const pid_t pid = Start(l, "c");
  // The lock being held shows the runner is in its countdown, so SIGINT lands there.
  ASSERT_TRUE(WaitFor([&] { return LockHeld(); }));
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  const Result r = Finish(pid, "c");
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_FALSE(Exists("probe.log"));
  EXPECT_TRUE(ReportHas("SIGINT"));
  EXPECT_TRUE(ReportHas("ＰＧＭ1: 停止したため起動しませんでした"));
  ::unsetenv("RUNNER_PROBE_LOG");
}

// `setup` edits the settings lines and may put a keyword in `extra`: "no settings", "report is a
// folder" or "busy". The test reacts to each one.
struct StatusCase {
  const char* name;
  std::function<void(std::vector<std::string>&, std::string& extra)> setup;
  std::vector<std::string> args;
  int status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public BinaryTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatus, TellsWhatHappened) {
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "0";
  std::string extra;
  GetParam().setup(lines, extra);
  if (extra != "no settings") WriteSettings(lines);
  // A folder named errormsg.txt makes writing the report fail, which gives status 5.
  if (extra == "report is a folder") std::filesystem::create_directory(Path("errormsg.txt"));
  int lock = -1;
  if (extra == "busy") {
    // The test holds the lock exclusively for the whole run and releases it by closing the
    // descriptor afterwards.
    lock = ::open(Path("vornakx.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  }
  const Result r = Run(Args(GetParam().args));
  if (lock >= 0) ::close(lock);
  EXPECT_EQ(r.status, GetParam().status) << r.out << r.err;
}

// One case per documented status, 0 through 6, including the --explain and --cancel paths.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    ::testing::Values(
        StatusCase{"StartedEverything", [](auto& l, auto&) { Line(l, 16) = RUNNER_PROBE; }, {}, 0},
        StatusCase{"RightlyNotToday", [](auto& l, auto&) { Line(l, 10) = "false", Line(l, 13) = "00:00"; }, {}, 0},
        StatusCase{"BadSettings", [](auto& l, auto&) { Line(l, 11) = "x"; }, {}, 1},
        StatusCase{"NoSettings", [](auto&, auto& e) { e = "no settings"; }, {}, 1},
        StatusCase{"WrongCommandLine", [](auto&, auto&) {}, {"--nope"}, 2},
        StatusCase{"Busy", [](auto&, auto& e) { e = "busy"; }, {}, 3},
        StatusCase{"ARowCouldNotStart", [](auto& l, auto&) { Line(l, 16) = "/nonexistent/app"; }, {}, 4},
        StatusCase{"ReportNotWritten", [](auto&, auto& e) { e = "report is a folder"; }, {}, 5},
        StatusCase{"ExplainWithoutSettings", [](auto&, auto& e) { e = "no settings"; }, {"--explain"}, 1},
        StatusCase{"ExplainBrokenSettings", [](auto& l, auto&) { Line(l, 12) = "99:99"; }, {"--explain"}, 1},
        StatusCase{"CancelWithNobodyAtWork", [](auto&, auto&) {}, {"--cancel"}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// --help is in Japanese, like the reports, and lists the exit statuses.
TEST_F(BinaryTest, HelpListsOptionsAndExitStatusesInJapanese) {
  const Result r = Run(Args({"--help"}));
  EXPECT_EQ(r.status, 0);
  for (const char* part : {"使い方: vornakx", "--explain", "--history", "--cancel", "終了ステータス:", "  4    起動できなかった",
                           "  5    報告 errormsg.txt を書けなかった", "128+N"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
}

TEST_F(BinaryTest, ExplainTellsTheNextStartTheCountdownAndThePrograms) {
  auto lines = runner_test::FreshLines();
  Line(lines, 11) = "09:00";
  Line(lines, 12) = "17:00";
  Line(lines, 14) = "10";
  Line(lines, 15) = "30";
  // The program line names the probe plus ".exe", with no folder. The probe's folder is put first
  // on PATH, and the expected text shows the real probe path.
  const std::filesystem::path probe(RUNNER_PROBE);
  Line(lines, 16) = probe.filename().string() + ".exe";  // found on PATH
  WriteSettings(lines);
  const char* path = std::getenv("PATH");
  const std::string old_path = path ? path : "";
  ::setenv("PATH", (probe.parent_path().string() + ":" + old_path).c_str(), 1);
  // At 18:00, the 09:00–17:00 window has passed, so the next start is the following day at 09:00.
  const Result r = Run(Args({"--explain", "--at", "2026-12-15 18:00"}));
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("判定: 実行しません\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("次に実行する日時: 2026-12-16（水曜日）09:00 以降"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("開始前の確認画面: 各プログラムの前に 30 秒（最後の 10 秒は毎秒音が鳴ります）"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("      実行ファイル: " + std::string(RUNNER_PROBE) + "\n"), std::string::npos) << r.out;
}

TEST_F(BinaryTest, HistoryShowsTheRecentRuns) {
  auto lines = runner_test::FreshLines();
  Line(lines, 1) = "true";
  Line(lines, 2) = "02/29";
  WriteSettings(lines);
  EXPECT_EQ(Run({}).status, 0);
  // Text that is not a settings file makes the second run fail with status 1.
  WriteText("kidodata.dat", "broken");
  EXPECT_EQ(Run({}).status, 1);
  const Result all = Run(Args({"--history"}));
  EXPECT_EQ(all.status, 0);
  const size_t first = all.out.find("実行しませんでした（起動条件を満たしていません）");
  const size_t second = all.out.find("実行しませんでした（設定ファイル kidodata.dat に誤りがあります）");
  EXPECT_NE(first, std::string::npos) << all.out;
  EXPECT_NE(second, std::string::npos) << all.out;
  EXPECT_LT(first, second) << "oldest first";
  // "--history 1" shows only the latest run, the failed one.
  const Result one = Run(Args({"--history", "1"}));
  EXPECT_EQ(one.out.find("起動条件を満たしていません"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("kidodata.dat に誤りがあります"), std::string::npos) << one.out;
}

}  // namespace

namespace {

using runner_test::Line;

// The countdown window ends on vornakx --cancel and on a signal too, long
// before its 30 seconds; nothing is started.
TEST_F(BinaryTest, WindowCountdownEndsOnCancelAndOnSignal) {
  auto lines = runner_test::FreshLines();
  Line(lines, 15) = "30";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "never";
  WriteSettings(lines);
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // Qt keeps its caches to the end
  // One pass ends the countdown with --cancel and one with SIGTERM, each in a fresh runner.
  for (const bool by_cancel : {true, false}) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = Start({}, "w");
    ASSERT_TRUE(WaitFor([&] { return LockHeld(); }));
    if (by_cancel) {
      EXPECT_EQ(Run(Args({"--cancel"})).status, 0);
    } else {
      ASSERT_EQ(::kill(pid, SIGTERM), 0);
    }
    const Result r = Finish(pid, "w");
    EXPECT_EQ(r.status, by_cancel ? 0 : 128 + SIGTERM) << r.err;
    // Ending in under 25 s shows the 30-second countdown was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(25));
    EXPECT_TRUE(ReportHas(by_cancel ? "取り消しました" : "SIGTERM"));
    EXPECT_TRUE(ReportHas("ＰＧＭ1: 停止したため起動しませんでした"));
  }
  EXPECT_FALSE(Exists("probe.log"));
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("ASAN_OPTIONS");
  ::unsetenv("RUNNER_PROBE_LOG");
}

// A timer start at 23:59 in a zone where it is about noon now: the runner
// shows its waiting window when there is a display (offscreen here), says
// so in the report, and --cancel or a signal ends the wait; without a
// display it waits unseen and says that.
TEST_F(BinaryTest, TimerStartWaitsInAWindowThatCancelAndSignalsEnd) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // Hours to add to UTC to reach about noon: UTC hour 0 gives 12, hour 23 gives -11.
  const int ahead = 12 - utc.tm_hour;  // hours ahead of UTC, -11 .. 12
  // POSIX TZ offsets count west as positive, so the sign is flipped. At UTC 09:xx, `ahead` is 3
  // and the zone is "LOC-3", so local time is 12:xx and 23:59 is about 12 hours away.
  const std::string zone = "LOC" + std::to_string(-ahead);
  auto lines = runner_test::FreshLines();
  Line(lines, 10) = "false";
  Line(lines, 13) = "23:59";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "never";
  WriteSettings(lines);
  // TZ is set in the test process, so each runner started below inherits the zone.
  runner_test::ZoneScope local(zone.c_str());
  ::setenv("RUNNER_PROBE_LOG", Path("probe.log").c_str(), 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // Qt keeps its caches to the end
  struct Case {
    bool display, by_cancel;
    const char* note;
  };
  // With a display, the wait is ended both by --cancel and by SIGTERM. Without one, it is ended by
  // --cancel only.
  for (const Case c : {Case{true, true, "待機画面: 表示して 3 秒後に最小化（40 行目「自動最小化する」）"},
                       Case{true, false, "待機画面: 表示して 3 秒後に最小化（40 行目「自動最小化する」）"},
                       Case{false, true, "待機画面: 画面がないため表示なし"}}) {
    if (c.display) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else ::unsetenv("QT_QPA_PLATFORM");
    Launch l;
    // The display variables are removed in every case, so only QT_QPA_PLATFORM decides whether
    // there is a display.
    l.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    const pid_t pid = Start(l, "w");
    // The action comes only after the report says the runner is waiting for 23:59.
    ASSERT_TRUE(WaitFor([&] { return LockHeld() && ReportHas("タイマー起動の時刻 23:59 まで待っています"); }));
    EXPECT_TRUE(ReportHas(c.note)) << c.note;
    if (c.by_cancel) {
      EXPECT_EQ(Run(Args({"--cancel"})).status, 0);
    } else {
      ASSERT_EQ(::kill(pid, SIGTERM), 0);
    }
    const Result r = Finish(pid, "w");
    EXPECT_EQ(r.status, c.by_cancel ? 0 : 128 + SIGTERM) << r.err;
    EXPECT_EQ(r.err.find("no window"), std::string::npos) << r.err;
    EXPECT_TRUE(ReportHas(c.by_cancel ? "取り消しました" : "SIGTERM"));
    // After the wait ends, the report still carries the line about the waiting window.
    EXPECT_TRUE(ReportHas(c.note)) << c.note;
  }
  // Across every case, the probe never ran.
  EXPECT_FALSE(Exists("probe.log"));
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("ASAN_OPTIONS");
  ::unsetenv("RUNNER_PROBE_LOG");
}

}  // namespace
