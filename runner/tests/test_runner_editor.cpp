// The editor's test run with the real vornakx: the editor starts it by
// name, the runner reads the registered settings, starts the program and
// writes its report, and the editor's poll shows the report's first lines.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "runner_test_support.h"
#include "settings/StartupSettings.h"
#include "tests/harness/program_fixture.h"

namespace {

using runner_test::Line;
using testing_support::ProgramTest;

class EditorWithRunner : public ProgramTest {
 protected:
  EditorWithRunner() {
    // The editor finds its runner on PATH (the test executable has none
    // beside it); the link keeps the runner's own directory for its module.
    std::filesystem::create_directory(bin_);
    std::filesystem::create_symlink(VORNAKX_EXE, bin_ + "/vornakx");
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    ::setenv("PATH", (bin_ + ":" + old_path_).c_str(), 1);
    ::setenv("RUNNER_PROBE_LOG", (dir.path() + "/probe.log").c_str(), 1);
    fake.really_launch = true;
  }
  ~EditorWithRunner() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    ::unsetenv("RUNNER_PROBE_LOG");
  }
  // Confirms a test run with `answer` and ticks until the report is shown.
  // The ticks wait for the runner's report rather than passing at a set
  // pace: the editor's poll gives up after a number of ticks, and a busy
  // machine may take longer than that many ticks to start the runner.
  std::vector<std::string> TestRun(platform::ModalResult answer) {
    fake.answers.push_back(answer);
    main().test_Btn.Click();
    const std::string report = dir.path() + "/errormsg.txt";
    for (int i = 0; i < 1200 && !std::filesystem::exists(report); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int i = 0; i < 3 && main().PollActive; ++i) main().Timer1.Tick();
    if (fake.dialogs.size() != 2) return {};
    std::vector<std::string> shown;
    for (const auto& l : SplitLines(fake.dialogs[1].text)) shown.push_back(ui::ToUtf8(l));
    return shown;
  }

  // Waits (bounded, generously for a loaded machine) until no runner holds
  // the directory's lock.
  bool WaitUntilNoRunner() {
    for (int i = 0; i < 1200; ++i) {
      const int fd = ::open((dir.path() + "/vornakx.lock").c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) return false;
      const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      ::close(fd);
      if (free) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  const std::string bin_ = dir.path() + "/bin";
  std::string old_path_;
};

// A start date that is not today: the conditions do not hold.
std::string NotToday() {
  const std::time_t tomorrow = std::time(nullptr) + 2 * 24 * 3600;
  std::tm tm{};
  ::localtime_r(&tomorrow, &tm);
  char buf[8];
  std::strftime(buf, sizeof buf, "%m/%d", &tm);
  return buf;
}

TEST_F(EditorWithRunner, ShowsTheReportOfTheRealRunner) {
  auto lines = runner_test::FreshLines();
  Line(lines, 1) = "true";
  Line(lines, 2) = NotToday();
  Line(lines, 15) = "0";
  Line(lines, 16) = RUNNER_PROBE;
  Line(lines, 21) = "e2e";
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  dir.Write("kidodata.dat", bytes);

  // No: the marker skips the conditions and the program is started.
  std::vector<std::string> shown = TestRun(platform::ModalResult::No);
  ASSERT_EQ(shown.size(), 7u) << "no report shown";
  EXPECT_EQ(shown[0], "テスト実行しました（起動条件の判定はしていません）");
  EXPECT_NE(shown[1].find("テスト実行の指定"), std::string::npos) << shown[1];
  EXPECT_NE(shown[2].find("に起動しました: " + std::string(RUNNER_PROBE) + " e2e"), std::string::npos) << shown[2];
  EXPECT_EQ(shown[3], "ＰＧＭ2: 設定なし");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tstjikko.dat"));
  // The report comes as soon as the program was started, maybe before it
  // has run at all; the runner ends only after the program has.
  ASSERT_TRUE(WaitUntilNoRunner());
  EXPECT_TRUE(Find(runner_test::ReadProbeLog(dir.path() + "/probe.log"), "start", "e2e"));

  // Yes: the start date does not hold; nothing more is started.
  fake.dialogs.clear();
  std::filesystem::remove(dir.path() + "/probe.log");
  shown = TestRun(platform::ModalResult::Yes);
  ASSERT_EQ(shown.size(), 7u) << "no report shown";
  EXPECT_EQ(shown[0], "実行しませんでした（起動条件を満たしていません）");
  EXPECT_EQ(shown[1].rfind("起動日 " + NotToday() + " ではありません。", 0), 0u) << shown[1];
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/probe.log"));
  EXPECT_TRUE(WaitUntilNoRunner()) << "the runner ends once it has nothing to do";
}

}  // namespace
