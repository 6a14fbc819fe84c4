// The test run: the question, the marker, the runner's start, the poll for
// its report and the report shown; and the launcher that starts the runner.
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "settings/StartupSettings.h"
#include "tests/harness/program_fixture.h"

using namespace testing_support;
using platform::mbCancel;
using platform::mbNo;
using platform::mbOK;
using platform::mbYes;

namespace {

// "このファイルは条件判定処理を行わない場合に作成されるファイルです" + CR LF, as bytes.
const std::string kMarkerBytes =
    "\x82\xb1\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcd\x8f\xf0\x8c\x8f\x94\xbb\x92\xe8\x8f\x88"
    "\x97\x9d\x82\xf0\x8d\x73\x82\xed\x82\xc8\x82\xa2\x8f\xea\x8d\x87\x82\xc9\x8d\xec\x90\xac\x82\xb3"
    "\x82\xea\x82\xe9\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc5\x82\xb7\r\n";

// The timer period the tests expect once no poll is running; 800 ms is the period while polling.
constexpr int kSlow = 36'000'000;


class TestRunTest : public ProgramTest {
 protected:
  // A confirmed test run, answered `answer`.
  void StartTestRun(ModalResult answer) {
    // The fake dialog takes the queued answer, so the answer must be queued before the click that
    // asks the question.
    fake.answers.push_back(answer);
    main().test_Btn.Click();
  }
  void Ticks(int n) {
    // Each Tick runs the timer handler once, synchronously.
    for (int i = 0; i < n; ++i) main().Timer1.Tick();
  }
};

TEST_F(TestRunTest, AsksTheExactQuestionAfterTheAlertSound) {
  StartTestRun(ModalResult::Yes);
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text,
            "  " + Sj("起動条件の判定を行いますか？") + "\r\n" + Sj("（いいえを選択すると、条件設定判定を行わず") +
                "\r\n" + Sj("即時に登録された作業のステップを実行します）"));
  EXPECT_EQ(fake.dialogs[0].type, MsgType::Confirmation);
  EXPECT_EQ(fake.dialogs[0].buttons, mbYes | mbNo | mbCancel);
  // The beep comes before the question, and the launch after the answer. A Yes answer launches the
  // runner too.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog", "launch"}));
}

// Cancel, Escape (which answers Cancel here) and the close box (Cancel).
TEST_F(TestRunTest, CancelChangesNothingAlsoWhilePolling) {
  ASSERT_EQ(EscapeAnswer(mbYes | mbNo | mbCancel), ModalResult::Cancel);
  // The first run starts a poll. The report is written after five ticks, so no tick has seen it
  // yet.
  StartTestRun(ModalResult::Yes);
  Ticks(5);
  dir.Write("errormsg.txt", "");  // appears after this tick
  StartTestRun(ModalResult::Cancel);
  // Cancel writes no marker, deletes no report, launches nothing and leaves the running poll with
  // its count of 5.
  EXPECT_FALSE(fake.FileExists("tstjikko.dat"));
  EXPECT_TRUE(fake.FileExists("errormsg.txt"));
  EXPECT_EQ(fake.launches.size(), 1u);
  EXPECT_TRUE(main().PollActive);
  EXPECT_EQ(main().PollTicks, 5);
  EXPECT_EQ(main().Timer1.interval_ms(), 800);
}

TEST_F(TestRunTest, NoReplacesTheMarkerWithItsExactLineDeletesTheOldReportAndStartsTheRunnerHidden) {
  // This marker is longer than the exact line, so the content check proves the file is replaced,
  // not written over at its start.
  dir.Write("tstjikko.dat", "an older, longer marker left by someone else\r\nsecond line\r\n");
  dir.Write("errormsg.txt", "old report\r\n");
  main().Timer1.SetInterval(kSlow);  // as after an earlier poll
  StartTestRun(ModalResult::No);
  EXPECT_EQ(dir.Read("tstjikko.dat"), kMarkerBytes);
  // The marker's size is 66 bytes.
  EXPECT_EQ(kMarkerBytes.size(), 66u);
  EXPECT_FALSE(fake.FileExists("errormsg.txt"));
  ASSERT_EQ(fake.launches.size(), 1u);
  EXPECT_EQ(fake.launches[0].file, "vornakx.exe");
  EXPECT_EQ(fake.launches[0].parameters, "");
  EXPECT_EQ(fake.launches[0].directory, "");
  EXPECT_EQ(fake.launches[0].show, ShowCommand::Hidden);
  EXPECT_TRUE(main().PollActive);
  EXPECT_EQ(main().PollTicks, 0);
  // A new poll starts at zero ticks and sets the timer back from the slow period to 800 ms.
  EXPECT_EQ(main().Timer1.interval_ms(), 800);
}

TEST_F(TestRunTest, YesKeepsAnEarlierMarkerAndStartsTheRunnerAlsoWithoutRegisteredSettings) {
  // The first run with No writes the marker. The second, with Yes, must leave that marker, delete
  // the new report and launch without any settings file.
  StartTestRun(ModalResult::No);
  dir.Write("errormsg.txt", "old report\r\n");
  StartTestRun(ModalResult::Yes);
  EXPECT_EQ(dir.Read("tstjikko.dat"), kMarkerBytes);
  EXPECT_FALSE(fake.FileExists("errormsg.txt"));
  EXPECT_FALSE(fake.FileExists("kidodata.dat"));
  EXPECT_EQ(fake.launches.size(), 2u);
}

// The host restarts its clock only when the period really changes: arming a
// poll while the timer already ticks every 800 ms keeps its rhythm.
TEST_F(TestRunTest, ArmingAtTheSamePeriodDoesNotRestartTheTimer) {
  std::vector<int> periods;
  // Records each real change of the timer's period.
  main().Timer1.on_changed = [&](ui::Timer& t) { periods.push_back(t.interval_ms()); };
  StartTestRun(ModalResult::Yes);
  EXPECT_TRUE(periods.empty());
  Ticks(101);
  StartTestRun(ModalResult::Yes);
  StartTestRun(ModalResult::Yes);
  main().Timer1.on_changed = nullptr;
  // The first run finds 800 ms already set, so nothing changes. The 101st tick switches to kSlow,
  // the next run goes back to 800, and the run after that changes nothing.
  EXPECT_EQ(periods, (std::vector<int>{kSlow, 800}));
}

TEST_F(TestRunTest, TicksBeforeATestRunDoNothing) {
  // A report already present is ignored while no run is polling.
  dir.Write("errormsg.txt", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n");
  Ticks(150);
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_TRUE(fake.error_boxes.empty());
  // The label keeps its initial caption until a poll writes "1" or "0" into it.
  EXPECT_EQ(main().msgL.caption(), "msgL");
  EXPECT_EQ(main().Timer1.interval_ms(), 800);
  EXPECT_EQ(main().PollTicks, 0);
  EXPECT_FALSE(main().PollActive);
}

TEST_F(TestRunTest, WithoutAReportThePollGivesUpSilentlyAfter101Ticks) {
  StartTestRun(ModalResult::Yes);
  Ticks(100);
  EXPECT_TRUE(main().PollActive);
  EXPECT_EQ(main().PollTicks, 100);
  EXPECT_EQ(main().msgL.caption(), "1");
  EXPECT_EQ(main().Timer1.interval_ms(), 800);

  // The 101st tick ends a poll that found no report. The count goes back to 0, the label shows "0"
  // and the timer slows.
  Ticks(1);
  EXPECT_FALSE(main().PollActive);
  EXPECT_EQ(main().PollTicks, 0);
  EXPECT_EQ(main().msgL.caption(), "0");
  EXPECT_EQ(main().Timer1.interval_ms(), kSlow);

  dir.Write("errormsg.txt", "late\r\n");
  Ticks(3);
  EXPECT_EQ(fake.dialogs.size(), 1u);  // the question only
  // A report written after the poll ended is never shown; the only beep is the question's.
  EXPECT_EQ(fake.beeps, 1);
  EXPECT_TRUE(fake.error_boxes.empty());
  EXPECT_EQ(main().msgL.caption(), "0");
}

TEST_F(TestRunTest, AReportFirstPresentOnThe101stTickIsShownThenThePollGivesUp) {
  StartTestRun(ModalResult::Yes);
  Ticks(100);
  dir.Write("errormsg.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  // On the last tick the report is read first and shown, then the poll still gives up. The count
  // goes to 0 here, unlike after an earlier find.
  Ticks(1);
  ASSERT_EQ(fake.dialogs.size(), 2u);
  EXPECT_EQ(fake.dialogs[1].text, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
  EXPECT_EQ(main().PollTicks, 0);
  EXPECT_EQ(main().msgL.caption(), "0");
  EXPECT_EQ(main().Timer1.interval_ms(), kSlow);
}

// name labels the case both in failure output (PrintTo) and in the generated test names.
struct ReportCase {
  const char* name;
  std::string file;
  std::string shown;
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

class ReportTest : public TestRunTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, ShowsTheFirstSevenLinesJoinedByCrLf) {
  StartTestRun(ModalResult::Yes);
  // Two empty ticks come first, so the report is found on the third and PollTicks ends at 3.
  Ticks(2);
  dir.Write("errormsg.txt", GetParam().file);
  Ticks(1);
  ASSERT_EQ(fake.dialogs.size(), 2u);
  EXPECT_EQ(fake.dialogs[1].text, GetParam().shown);
  EXPECT_EQ(fake.dialogs[1].type, MsgType::Error);
  EXPECT_EQ(fake.dialogs[1].buttons, unsigned{mbOK});
  EXPECT_EQ(fake.events.back(), "dialog");
  // The report dialog is an error box with only OK, preceded by a beep.
  EXPECT_EQ(fake.events[fake.events.size() - 2], "beep");
  EXPECT_TRUE(fake.error_boxes.empty());
  // The poll has ended; the count stays until the next test run.
  EXPECT_FALSE(main().PollActive);
  EXPECT_EQ(main().PollTicks, 3);
  EXPECT_EQ(main().msgL.caption(), "1");
  EXPECT_EQ(main().Timer1.interval_ms(), kSlow);
  // After the poll ends, further ticks show nothing again and leave the count alone.
  Ticks(200);
  EXPECT_EQ(fake.dialogs.size(), 2u);
  EXPECT_EQ(main().PollTicks, 3);
}

// CR LF, LF and a lone CR each end a line, and the lines shown are joined by CR LF with none after
// the last. In MixedBreaks, "\n\r" is two breaks, so the lines are a, b, c, d, empty, e, f, and g
// is the eighth line and is dropped. Bytes outside ASCII pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportTest,
    ::testing::Values(
        ReportCase{"SevenCrLf", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng"},
        ReportCase{"SevenNoFinalBreak", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng"},
        ReportCase{"MoreThanSeven", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"},
        ReportCase{"LoneCr", "a\rb\rc\rd\re\rf\rg\rh\r", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng"},
        ReportCase{"MixedBreaks", "a\rb\nc\r\nd\n\re\rf\ng", "a\r\nb\r\nc\r\nd\r\n\r\ne\r\nf"},
        ReportCase{"DoubledBreakIsAnEmptyLine", "a\r\n\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n",
                   "a\r\n\r\nc\r\nd\r\ne\r\nf\r\ng"},
        ReportCase{"ShiftJisKeptAsBytes", "\x83\x47\x83\x89\x81\x5b\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
                   "\x83\x47\x83\x89\x81\x5b\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"},
        // A short report is shown with the lines it has.
        ReportCase{"FewerThanSeven", "only\r\ntwo lines\r\n", "only\r\ntwo lines"},
        ReportCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestRunTest, AReportThatCannotBeOpenedEndsThePollWithTheOpenError) {
  StartTestRun(ModalResult::Yes);
  // A report that exists but cannot be opened ends the poll with one error box, captioned with the
  // application title, and shows no report.
  MakeUnopenableFile(dir.path() + "/errormsg.txt");
  Ticks(1);
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, "\xcc\xa7\xb2\xd9 errormsg.txt \x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1.");
  EXPECT_EQ(fake.error_boxes[0].caption, program->Application.title());
  EXPECT_EQ(fake.dialogs.size(), 1u);
  EXPECT_FALSE(main().PollActive);
  EXPECT_EQ(main().Timer1.interval_ms(), kSlow);
  Ticks(5);
  // The poll has ended, so later ticks raise no second box.
  EXPECT_EQ(fake.error_boxes.size(), 1u);
}

TEST_F(TestRunTest, ASecondTestRunWhilePollingRestartsTheCount) {
  StartTestRun(ModalResult::Yes);
  Ticks(60);
  dir.Write("errormsg.txt", "from the first runner\r\n");
  // The poll goes on while the question is open; the report it finds then
  // is shown, and the confirmed second run starts a new poll.
  fake.while_dialog_open = [&](const DialogRecord& d) {
    if (d.type == MsgType::Confirmation) Ticks(1);
  };
  StartTestRun(ModalResult::Yes);
  fake.while_dialog_open = nullptr;
  ASSERT_EQ(fake.dialogs.size(), 3u);
  EXPECT_EQ(fake.dialogs[1].text, "from the first runner");
  EXPECT_EQ(fake.launches.size(), 2u);
  EXPECT_TRUE(main().PollActive);
  // The confirmed second run restarts the count from 0, so its poll again lasts 101 ticks.
  EXPECT_EQ(main().PollTicks, 0);
  EXPECT_EQ(main().Timer1.interval_ms(), 800);
  Ticks(100);
  EXPECT_TRUE(main().PollActive);
  Ticks(1);
  EXPECT_FALSE(main().PollActive);
  EXPECT_EQ(fake.dialogs.size(), 3u);
}

TEST_F(TestRunTest, AMarkerThatCannotBeWrittenStopsTheTestRun) {
  // A directory in the marker's place makes writing the marker fail.
  std::filesystem::create_directory(dir.path() + "/tstjikko.dat");
  dir.Write("errormsg.txt", "old report\r\n");
  StartTestRun(ModalResult::No);
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, "\xcc\xa7\xb2\xd9 tstjikko.dat \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.");
  // The old report survives and nothing launches, so the run stops before the report is deleted
  // and before the launch.
  EXPECT_TRUE(fake.FileExists("errormsg.txt"));
  EXPECT_TRUE(fake.launches.empty());
  EXPECT_FALSE(main().PollActive);
  Ticks(3);
  EXPECT_EQ(fake.dialogs.size(), 1u);
}

TEST_F(TestRunTest, ATickWhileTheReportIsShownDoesNothing) {
  StartTestRun(ModalResult::Yes);
  Ticks(4);
  dir.Write("errormsg.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  int ticks_during_dialog = 0;
  // Three ticks run while the report dialog is open.
  fake.while_dialog_open = [&](const DialogRecord&) {
    ++ticks_during_dialog;
    Ticks(3);
  };
  Ticks(1);
  EXPECT_EQ(ticks_during_dialog, 1);  // no second report dialog from the inner ticks
  EXPECT_EQ(fake.dialogs.size(), 2u);
  // The count is 4 + 1, the tick that found the report. The inner ticks neither count nor poll, so
  // only one report dialog appears.
  EXPECT_EQ(main().PollTicks, 5);
  EXPECT_FALSE(main().PollActive);
}

#ifndef _WIN32
// --- With real processes ---------------------------------------------------

// Puts a directory first on PATH for one test.
class PathGuard {
 public:
  // Puts the directory before the old PATH and restores that value when the guard is destroyed.
  explicit PathGuard(const std::string& first) {
    const char* old = std::getenv("PATH");
    old_ = old ? old : "";
    ::setenv("PATH", (first + ":" + old_).c_str(), 1);
  }
  ~PathGuard() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

// Waits (bounded) until the file exists.
bool WaitForFile(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  // Checks every 20 ms until the limit has passed, and once more after it, so a file that appears
  // at the last moment still counts.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::filesystem::exists(path);
}

void WriteExecutable(const std::string& path, const std::string& script) {
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT in a void function returns from it, and the caller's test goes on marked failed.
    ASSERT_NE(f, nullptr);
    std::fwrite(script.data(), 1, script.size(), f);
    std::fclose(f);
  }
  ::chmod(path.c_str(), 0755);
}

class LaunchTest : public TestRunTest {
 protected:
  // bin is set by its member initializer before this body runs, and dir already exists in the
  // base. SE_FAKE_RUNNER is linked under the name vornakx, which is how the launch of
  // "vornakx.exe" finds it on PATH in these tests.
  LaunchTest() {
    std::filesystem::create_directory(bin);
    std::filesystem::create_symlink(SE_FAKE_RUNNER, bin + "/vornakx");
  }
  const std::string bin = dir.path() + "/bin";
};

TEST_F(LaunchTest, TheRunnerStartedForRealWritesTheReportThatThePollShows) {
  PathGuard path(bin);
  fake.really_launch = true;
  dir.Write("kidodata.dat", "settings\r\n");
  StartTestRun(ModalResult::No);
  // Ticks by hand, a little apart, until the report has been found.
  for (int i = 0; i < 100 && main().PollActive; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Ticks(1);
  }
  ASSERT_EQ(fake.dialogs.size(), 2u) << "no report from the runner";
  // Hidden: the standard streams lead nowhere and the runner is in a
  // session of its own (no terminal of ours); it saw our files.
  const std::vector<std::string> lines = SplitLines(fake.dialogs[1].text);
  // The fake runner writes seven lines: its arguments, where stdin and stdout lead, its session,
  // and whether the marker and the settings file exist.
  ASSERT_EQ(lines.size(), 7u) << fake.dialogs[1].text;
  EXPECT_EQ(lines[0], "runner report");
  EXPECT_EQ(lines[1], "args ");
  EXPECT_EQ(lines[2], "stdin /dev/null");
  EXPECT_EQ(lines[3], "stdout /dev/null");
  EXPECT_EQ(lines[4].rfind("session ", 0), 0u);
  // The runner's session differs from this process's, so it runs in a session of its own.
  EXPECT_NE(lines[4], "session " + std::to_string(::getsid(0)));
  EXPECT_EQ(lines[5], "marker yes");
  EXPECT_EQ(lines[6], "settings yes");
}

// Neither a missing runner nor a missing help file is reported; the poll
// then gives up silently.
TEST_F(LaunchTest, NothingIsReportedWhenTheShellFindsNothingToStart) {
  // Without the link, nothing on PATH answers to the runner's name.
  std::filesystem::remove(bin + "/vornakx");
  PathGuard path(bin);
  fake.really_launch = true;
  main().help_Btn.Click();  // no help document: the help window says so
  StartTestRun(ModalResult::Yes);
  EXPECT_EQ(fake.web_pages.size(), 1u);
  EXPECT_EQ(fake.help_windows.size(), 1u);
  EXPECT_EQ(fake.launches.size(), 1u);
  EXPECT_TRUE(main().PollActive);
  // The launch is recorded, but no runner writes a report, so the poll ends after 101 ticks with
  // no dialog or box.
  Ticks(101);
  EXPECT_FALSE(main().PollActive);
  EXPECT_EQ(fake.dialogs.size(), 1u);  // the question only
  EXPECT_TRUE(fake.error_boxes.empty());
}

TEST_F(LaunchTest, ASameNamedProgramInTheCurrentDirectoryDoesNotRun) {
  PathGuard path(bin);
  WriteExecutable(dir.path() + "/vornakx.exe", "#!/bin/sh\ntouch planted-ran\n");
  WriteExecutable(dir.path() + "/vornakx", "#!/bin/sh\ntouch planted-ran\n");
  // The base PosixPlatform launcher is called directly, bypassing the fake's recording.
  fake.PosixPlatform::ShellOpen("vornakx.exe", "", "", ShowCommand::Hidden);
  // Detached: no child of ours is left behind, running or as a zombie.
  errno = 0;
  // ECHILD from waitpid means this process has no child left, either running or unreaped.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  ASSERT_TRUE(WaitForFile(dir.path() + "/errormsg.txt"));
  // Only the runner in bin ran; neither same-named file in the test directory did.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/planted-ran"));
}

TEST_F(LaunchTest, ParametersAreSplitAtBlanksWithQuotesAndTheDirectoryIsUsed) {
  PathGuard path(bin);
  std::filesystem::create_directory(dir.path() + "/work");
  // The parameters are split at runs of blanks. Quotes group a blank into one argument, an empty
  // pair gives an empty argument, and d"e f" joins into "de f".
  fake.PosixPlatform::ShellOpen("vornakx.exe", " -a  \"b c\" \"\" d\"e f\"", "work", ShowCommand::Hidden);
  // The report lands in work/, so the runner started in the given directory.
  ASSERT_TRUE(WaitForFile(dir.path() + "/work/errormsg.txt"));
  std::optional<std::string> report = dir.Read("work/errormsg.txt");
  ASSERT_TRUE(report);
  EXPECT_NE(report->find("args [-a]|[b c]|[]|[de f]\r\n"), std::string::npos) << *report;
}

// A document goes to the desktop's default handler, here a recording stand-in
// first on PATH; nothing executable and no ".exe" name is handed to it.
TEST_F(LaunchTest, ADocumentIsOpenedByTheDesktopHandlerWithItsAbsolutePath) {
  PathGuard path(bin);
  std::filesystem::remove(bin + "/vornakx");
  WriteExecutable(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> opened.log\n");
  dir.Write("vornakx.exe", "not a program");
  WriteExecutable(dir.path() + "/tool.bin", "#!/bin/sh\ntouch planted-ran\n");
  dir.Write("Quillmar.hlp", "help");
  fake.PosixPlatform::ShellOpen("vornakx.exe", "", "", ShowCommand::Hidden);
  fake.PosixPlatform::ShellOpen("tool.bin", "", "", ShowCommand::Hidden);
  fake.PosixPlatform::ShellOpen("Quillmar.hlp", "", "", ShowCommand::Hidden);
  ASSERT_TRUE(WaitForFile(dir.path() + "/opened.log"));
  // This waits a little longer, so a second, wrong call to the handler would also have been
  // logged.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // any wrong launch would have shown by now
  // Only the help file reached the handler, with its absolute path. The ".exe" name and the
  // executable file were not handed to it.
  EXPECT_EQ(dir.Read("opened.log"), dir.path() + "/Quillmar.hlp\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/planted-ran"));
}

#else
// The launcher tests above start POSIX programs, so on Windows this case only reports a skip.
TEST(LaunchTest, OnlyOnLinux) { GTEST_SKIP() << "these start POSIX programs and scripts; the Windows launch has its own tests"; }
#endif

}  // namespace
