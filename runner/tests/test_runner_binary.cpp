// The vornakx executable itself: its options, a real run as the editor
// starts it, and that --explain changes nothing.
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>

#include "runner_test_support.h"

namespace {

using runner_test::Line;

struct Result {
  int status = -1;
  std::string out, err;
};

class BinaryTest : public runner_test::TempDirTest {
 protected:
  Result Vornakx(const std::vector<std::string>& args) {
    std::vector<std::string> store{VORNAKX_EXE};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = Path(".out"), err = Path(".err");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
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
  // Names and contents of the files in the directory.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> m;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      m[e.path().filename().string()] = ReadText(e.path().filename().string());
    }
    return m;
  }
};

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
  EXPECT_EQ(Find(log, "start", "real")->args, (std::vector<std::string>{"real", "-x"}));
  EXPECT_FALSE(Exists("tstjikko.dat"));
  const auto report = ReportLines();
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(report[0], "テスト実行しました（起動条件の判定はしていません）");
}

TEST_F(BinaryTest, CountsDownInAWindowWhenThereIsADisplay) {
  auto lines = runner_test::FreshLines();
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
  EXPECT_EQ(r.err.find("no countdown window"), std::string::npos) << r.err;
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
  WriteText("vornakx_day.dat", "2026-12-14\r\n");
  const auto before = Snapshot();

  Result r = Vornakx({"--explain", "--at", "2026-12-15 07:00"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("判定: タイマー起動の時刻 07:30 まで待ってから実行します"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ドライブ名 D:"), std::string::npos) << r.out;

  WriteText("tstjikko.dat", "marker\r\n");
  const auto with_marker = Snapshot();
  r = Vornakx({"--explain", "--at", "2026-12-15 08:00"});
  EXPECT_NE(r.out.find("判定: テスト実行になります"), std::string::npos) << r.out;
  EXPECT_EQ(Snapshot(), with_marker);
  ::unlink(Path("tstjikko.dat").c_str());
  r = Vornakx({"--explain", "--at", "2026-12-15 08:00"});
  EXPECT_NE(r.out.find("判定: 実行しません"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("07:30 を過ぎています"), std::string::npos) << r.out;
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(BinaryTest, InstallAndRemoveAutostartForTheCurrentDirectory) {
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  Result r = Vornakx({"--install-autostart"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string entry = ReadText("cfg/autostart/vornakx.desktop");
  EXPECT_NE(entry.find("Exec=\"" + std::string(VORNAKX_EXE) + "\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Path=" + dir_ + "\n"), std::string::npos) << entry;
  r = Vornakx({"--remove-autostart"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(Exists("cfg/autostart/vornakx.desktop"));
  ::unsetenv("XDG_CONFIG_HOME");
}

// The entry names the directory as the file system spells it, also where
// the name holds a character the settings' code page has no place for.
TEST_F(BinaryTest, AutostartKeepsADirectoryNameOutsideTheCodePage) {
  ::setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
  const std::string work = Path("caf\xC3\xA9");  // café
  std::filesystem::create_directory(work);
  ASSERT_EQ(::chdir(work.c_str()), 0);
  const Result r = Vornakx({"--install-autostart"});
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string entry = ReadText("cfg/autostart/vornakx.desktop");
  EXPECT_NE(entry.find("\nPath=" + work + "\n"), std::string::npos) << entry;
}

}  // namespace
