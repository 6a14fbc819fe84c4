// The Windows editor's test run with the real vornakx.exe. The editor finds
// its runner beside its own program file, so each case copies this test
// program and vornakx.exe into a program folder of the case's shape and runs
// the copy, which makes the test run from a working folder of the case's
// shape: the editor starts the runner hidden, the runner reads the registered
// settings, starts the probe and writes its report, and the editor's poll
// shows the report's first lines.
#include <windows.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "runner/system.h"
#include "settings/StartupSettings.h"
#include "tests/harness/program_fixture.h"
#include "win32_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::ModalResult;
using runner_test::Line;

const std::string kVornakx = runner_test::WinPath(VORNAKX_EXE);
const std::string kProbe = runner_test::WinPath(RUNNER_PROBE);
// Set only for the copy that a case starts: its working folder.
constexpr const wchar_t* kWorkDirVariable = L"SE_EDITOR_RUN_WORK_DIR";

fs::path FsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

std::wstring Environment(const wchar_t* name) {
  wchar_t buf[4096];
  const DWORD n = GetEnvironmentVariableW(name, buf, 4096);
  return n > 0 && n < 4096 ? std::wstring(buf, n) : std::wstring();
}

// A start date that is not today: the conditions do not hold.
std::string NotToday() {
  const std::time_t later = std::time(nullptr) + 2 * 24 * 3600;
  std::tm tm{};
  localtime_s(&tm, &later);
  char buf[8];
  std::strftime(buf, sizeof buf, "%m/%d", &tm);
  return buf;
}

// Polls a real condition every 50 ms, for at most a minute (generous for a
// loaded machine under Wine): true once it holds.
template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 1200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// The editor of the test harness in the current folder (its working
// folder), whose launches really run through the Windows platform.
class EditorHere {
 public:
  EditorHere() { fake.really_launch = true; }

  // Confirms a test run with `answer`, waits for the runner's report and
  // ticks the poll until it shows it: the report's lines, or none.
  std::vector<std::string> TestRun(ModalResult answer) {
    fake.dialogs.clear();
    fake.answers.push_back(answer);
    program.Form3->test_Btn.Click();
    WaitFor([] { return GetFileAttributesW(L"errormsg.txt") != INVALID_FILE_ATTRIBUTES; });
    for (int i = 0; i < 3 && program.Form3->PollActive; ++i) program.Form3->Timer1.Tick();
    if (fake.dialogs.size() != 2) return {};
    std::vector<std::string> shown;
    for (const auto& l : SplitLines(fake.dialogs[1].text)) shown.push_back(ui::ToUtf8(l));
    return shown;
  }

  testing_support::FakePlatform fake;
  Program program{fake};
};

// Until no runner holds the current folder's lock (bounded).
bool WaitUntilNoRunner() {
  return WaitFor([] {
    runner::DirectoryLock lock;
    std::string why;
    return lock.Acquire("", why) == runner::DirectoryLock::Result::Acquired;
  });
}

// What the copy runs: both answers of the test run, as the Linux editor's
// test checks them, in the working folder its case chose.
TEST(EditorTestRunCopy, DISABLED_BothAnswersInTheCaseFolder) {
  const std::wstring work = Environment(kWorkDirVariable);
  ASSERT_FALSE(work.empty()) << "started by EditorTestRun only";
  ASSERT_TRUE(SetCurrentDirectoryW(work.c_str()));
  const std::string probe_log = runner::win32::Utf8(Environment(L"RUNNER_PROBE_LOG"));
  EditorHere editor;

  // No: the marker skips the conditions and the program is started.
  std::vector<std::string> shown = editor.TestRun(ModalResult::No);
  ASSERT_EQ(shown.size(), 7u) << "no report shown; started:\n" << runner_test::ReadWhole(probe_log);
  EXPECT_EQ(shown[0], "テスト実行しました（起動条件の判定はしていません）");
  EXPECT_NE(shown[1].find("テスト実行の指定"), std::string::npos) << shown[1];
  // Started; whether the report already saw it end depends on how soon the
  // probe exits, so both forms of the row count.
  const std::string row_end = ": " + kProbe + " e2e";
  EXPECT_NE(shown[2].find(" に起動し"), std::string::npos) << shown[2];
  EXPECT_TRUE(shown[2].size() >= row_end.size() &&
              shown[2].compare(shown[2].size() - row_end.size(), row_end.size(), row_end) == 0)
      << shown[2];
  EXPECT_EQ(shown[3], "ＰＧＭ2: 設定なし");
  EXPECT_EQ(GetFileAttributesW(L"tstjikko.dat"), INVALID_FILE_ATTRIBUTES);
  // The report comes as soon as the program was started; the runner ends
  // only after the program has.
  ASSERT_TRUE(WaitUntilNoRunner());
  const auto log = runner_test::ReadProbeLog(probe_log);
  const runner_test::ProbeRecord* started = runner_test::Find(log, "start", "e2e");
  ASSERT_NE(started, nullptr) << runner_test::ReadWhole(probe_log);
  EXPECT_NE(GetFileAttributesW(L"vornakx_history.txt"), INVALID_FILE_ATTRIBUTES)
      << "the runner worked in the editor's working folder";
  EXPECT_EQ(log.size(), 1u) << "only the registered program started, not the one planted here:\n"
                            << runner_test::ReadWhole(probe_log);

  // Yes: the start date does not hold; nothing more is started.
  DeleteFileW(runner::win32::Wide(probe_log).c_str());
  shown = editor.TestRun(ModalResult::Yes);
  ASSERT_EQ(shown.size(), 7u) << "no report shown";
  EXPECT_EQ(shown[0], "実行しませんでした（起動条件を満たしていません）");
  EXPECT_EQ(shown[1].rfind("起動日 " + NotToday() + " ではありません。", 0), 0u) << shown[1];
  EXPECT_TRUE(WaitUntilNoRunner()) << "the runner ends once it has nothing to do";
  EXPECT_EQ(GetFileAttributesW(runner::win32::Wide(probe_log).c_str()), INVALID_FILE_ATTRIBUTES);
}

// The platform's launch asks the system for the show command the editor
// names: the runner is started hidden.
TEST(EditorLaunch, StartsAProgramWithTheShowCommandAsked) {
  testing_support::TempDir dir;
  const std::string log_name = dir.path() + "\\probe.log";
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", runner::win32::Wide(log_name).c_str());
  const struct {
    platform::ShowCommand show;
    const char* tag;
    const char* recorded;
  } cases[] = {{platform::ShowCommand::Hidden, "hidden", "show=0"},  // SW_HIDE
               {platform::ShowCommand::Normal, "normal", "show=1"}};  // SW_SHOWNORMAL
  testing_support::FakePlatform os;
  os.really_launch = true;
  for (const auto& c : cases) {
    os.ShellOpen(kProbe, std::string(c.tag) + " show", "", c.show);
    std::string recorded;
    WaitFor([&] {
      for (const auto& r : runner_test::ReadProbeLog(log_name)) {
        if (r.event.rfind("show=", 0) == 0 && r.args.at(0) == c.tag) recorded = r.event;
      }
      return !recorded.empty();
    });
    EXPECT_EQ(recorded, c.recorded) << c.tag << ": " << runner_test::ReadWhole(log_name);
  }
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", nullptr);
}

struct FolderCase {
  const char* name;
  const char* program_folder;  // where the editor and vornakx.exe lie
  const char* work_folder;     // the editor's working folder
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// Folder shapes of real installations. 表 and ソ end in the byte of "\";
// the last case's runner path is longer than the editor's 79-byte launch
// buffer, which holds only the bare name "vornakx.exe".
const FolderCase kFolderCases[] = {
    {"Plain", "bin", "work"},
    {"Spaces", "Program Files\\schedule editor", "my settings"},
    {"Japanese", "表示 ソフト", "作業 表示"},
    {"LongerThanTheLaunchBuffer", "a program folder whose name alone is longer than the launch buffer of the editor",
     "a working folder whose name alone is longer than the launch buffer of the editor too"},
};

class EditorTestRun : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
      root_ = fs::temp_directory_path() / ("se-editor-run-" + std::to_string(n));
      if (fs::create_directory(root_)) break;
    }
  }
  void TearDown() override {
    SetEnvironmentVariableW(kWorkDirVariable, nullptr);
    SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", nullptr);
    // A runner that has let go of its lock may still be ending, its program
    // file still in use: retried, bounded.
    WaitFor([this] {
      std::error_code ec;
      fs::remove_all(root_, ec);
      return !fs::exists(root_);
    });
  }
  fs::path root_;
};

TEST_P(EditorTestRun, StartsTheRunnerBesideTheEditorAndShowsItsReport) {
  const FolderCase& c = GetParam();
  const fs::path program_folder = root_ / FsPath(c.program_folder);
  const fs::path work = root_ / FsPath(c.work_folder);
  fs::create_directories(program_folder);
  fs::create_directories(work);
  wchar_t own[MAX_PATH * 2];
  ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH * 2), 0u);
  const fs::path editor = program_folder / L"editor_test_run.exe";
  fs::copy_file(own, editor);
  fs::copy_file(FsPath(kVornakx), program_folder / L"vornakx.exe");
  // A runner planted in the working folder must not be the one started: it
  // is the probe, which would record its start.
  fs::copy_file(FsPath(kProbe), work / L"vornakx.exe");

  auto lines = runner_test::FreshLines();
  Line(lines, 1) = "true";
  Line(lines, 2) = NotToday();
  Line(lines, 15) = "0";
  Line(lines, 16) = kProbe;
  Line(lines, 21) = "e2e";
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  std::ofstream(work / L"kidodata.dat", std::ios::binary) << bytes;

  SetEnvironmentVariableW(kWorkDirVariable, work.wstring().c_str());
  SetEnvironmentVariableW(L"RUNNER_PROBE_LOG", (root_ / L"probe.log").wstring().c_str());
  runner_test::Started copy = runner_test::StartProgram(
      "\"" + Utf8(editor) + "\" --gtest_also_run_disabled_tests --gtest_filter=EditorTestRunCopy.*",
      Utf8(root_ / L"copy.out"), Utf8(root_ / L"copy.err"));
  ASSERT_NE(copy.process, nullptr) << Utf8(editor);
  const runner_test::Finished done = runner_test::Finish(copy, 180000);
  EXPECT_EQ(done.status, 0) << done.out << done.err;
  EXPECT_NE(done.out.find("[  PASSED  ] 1 test"), std::string::npos) << done.out;
}

INSTANTIATE_TEST_SUITE_P(Folders, EditorTestRun, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
