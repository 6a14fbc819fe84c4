// The main window's review, cancel, test run and poll work in the editor's
// working folder after the file chooser has browsed elsewhere (browsing
// changes the process's current directory), and leave the chooser's folder
// current afterwards.
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/harness/program_fixture.h"
#include "ui/chooser_controls.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

class WorkDirTest : public ProgramTest {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() + "/elsewhere");
    root = fake.GetCurrentDir();
    Restart();
  }
  // Registers settings whose row 1 holds `path`; the editor is closed after.
  void Register(const std::string& path) {
    main().settei_Btn.Click();
    editor().jikko1_Edit.Type(path);
    editor().hozon_Btn.Click();
    fake.answers.push_back(ModalResult::Yes);
    slots().Button1.Click();
    editor().syuryo_Btn.Click();
  }
  // Browses with the real chooser to the folder "elsewhere" and leaves it
  // there with Cancel: the process's current directory is now that folder.
  void BrowseElsewhere() {
    editor().sansyo_Btn1.Click();
    chooser().Dirline.Select(elsewhere());
    chooser().Button1.Click();  // キャンセル
    ASSERT_EQ(fake.GetCurrentDir(), elsewhere());
  }
  // The folder as the chooser's tree reports it (and makes it current).
#ifdef _WIN32
  std::string elsewhere() const { return ui::LowerCaseLetters(root + kSep + "elsewhere"); }
#else
  std::string elsewhere() const { return root + kSep + "elsewhere"; }
#endif
  void ClearRecords() {
    fake.dialogs.clear();
    fake.error_boxes.clear();
    fake.events.clear();
  }

  std::string root;  // the working folder, CP932
};

TEST_F(WorkDirTest, ReviewCancelAndTestRunActInTheWorkingFolderAfterBrowsing) {
  Register("registered.exe");
  BrowseElsewhere();
  ClearRecords();

  // Review: the registration of the working folder is shown.
  main().kaijo_Btn.Click();
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_EQ(main().EditMode, 2);
  EXPECT_TRUE(editor().visible());
  EXPECT_EQ(editor().jikko1_Edit.text(), "registered.exe");
  EXPECT_EQ(fake.GetCurrentDir(), elsewhere());

  // Test run: marker and runner in the working folder, the old report deleted there.
  dir.Write("errormsg.txt", "old report\r\n");
  dir.Write("elsewhere/errormsg.txt", "someone else's\r\n");
  fake.answers.push_back(ModalResult::No);
  main().test_Btn.Click();
  EXPECT_TRUE(fs::exists(dir.path() + "/tstjikko.dat"));
  EXPECT_FALSE(fs::exists(dir.path() + "/elsewhere/tstjikko.dat"));
  EXPECT_FALSE(fs::exists(dir.path() + "/errormsg.txt"));
  EXPECT_TRUE(fs::exists(dir.path() + "/elsewhere/errormsg.txt"));
  ASSERT_EQ(fake.launches.size(), 1u);
  EXPECT_EQ(fake.launches[0].file, "vornakx.exe");
  EXPECT_EQ(fake.launches[0].current_dir, root);
  EXPECT_EQ(fake.GetCurrentDir(), elsewhere());

  // Poll: a report elsewhere is not the runner's; the one in the working folder is.
  ClearRecords();
  main().Timer1.Tick();
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_TRUE(main().PollActive);
  dir.Write("errormsg.txt", "report line\r\n");
  main().Timer1.Tick();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, "report line");
  EXPECT_FALSE(main().PollActive);
  EXPECT_EQ(fake.GetCurrentDir(), elsewhere());

  // Cancel: the working folder's registration is deleted.
  ClearRecords();
  dir.Write("elsewhere/kidodata.dat", "not the registration\r\n");
  editor().hozon_Btn.Click();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, Sj("登録を解除しました"));
  EXPECT_FALSE(fs::exists(dir.path() + "/kidodata.dat"));
  EXPECT_TRUE(fs::exists(dir.path() + "/elsewhere/kidodata.dat"));
  EXPECT_FALSE(editor().visible());
  EXPECT_EQ(fake.GetCurrentDir(), elsewhere());

  // And now there is nothing registered in the working folder.
  ClearRecords();
  main().kaijo_Btn.Click();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, Sj("現在設定データは登録されていません"));
}

TEST_F(WorkDirTest, ReviewFindsNoRegistrationElsewhere) {
  BrowseElsewhere();
  dir.Write("elsewhere/kidodata.dat", "not the registration\r\n");
  ClearRecords();
  main().kaijo_Btn.Click();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, Sj("現在設定データは登録されていません"));
  EXPECT_FALSE(editor().visible());
}

TEST_F(WorkDirTest, AWorkingFolderThatIsGoneStopsTheOperationWithTheGuardsMessage) {
  const std::string guard = Sj("カレントディレクトリのセットに失敗しました\r\nファイル操作を正常に行えませんでした");
  BrowseElsewhere();
  editor().WorkDir = root + "/gone";
  ClearRecords();
  main().kaijo_Btn.Click();
  fake.answers.push_back(ModalResult::No);
  main().test_Btn.Click();
  ASSERT_EQ(fake.dialogs.size(), 3u);
  EXPECT_EQ(fake.dialogs[0].text, guard);
  EXPECT_EQ(fake.dialogs[2].text, guard);
  EXPECT_TRUE(fake.launches.empty());
  EXPECT_FALSE(main().PollActive);
  EXPECT_FALSE(fs::exists(dir.path() + "/elsewhere/tstjikko.dat"));
  EXPECT_EQ(fake.GetCurrentDir(), elsewhere());
}

#ifndef _WIN32
// The registration cannot be deleted: a read-only file system (as root) or
// a folder without write permission (as an ordinary user).
TEST_F(WorkDirTest, ACancelThatCannotDeleteShowsTheErrorAndTheReviewStaysAsItWas) {
  const bool root_user = ::geteuid() == 0;
  if (root_user) {
    if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "), and root deletes files in any folder";
    }
    fs::create_directories(dir.path() + "/elsewhere");
    Restart();  // the program now works on the mounted folder
  }
  struct Guard {
    std::function<void()> at_end;
    ~Guard() { at_end(); }
  } unmount{[this, root_user] {
    ::chmod(dir.path().c_str(), 0755);
    if (!root_user) return;
    program.reset();
    fs::current_path("/");
    ::umount(dir.path().c_str());
  }};
  Register("registered.exe");
  main().kaijo_Btn.Click();
  ASSERT_EQ(main().EditMode, 2);
  BrowseElsewhere();
  const std::string registered = *dir.Read("kidodata.dat");
  const std::string caption = editor().caption();
  if (root_user) {
    ASSERT_EQ(::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    ::chmod(dir.path().c_str(), 0555);
  }
  ClearRecords();
  editor().hozon_Btn.Click();

  EXPECT_TRUE(fake.dialogs.empty()) << "a failure reported as success";
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, Sj("ﾌｧｲﾙ kidodata.dat を削除できません."));
  EXPECT_EQ(fake.error_boxes[0].caption, "schedule-editor");
  EXPECT_EQ(*dir.Read("kidodata.dat"), registered);
  EXPECT_TRUE(editor().visible());
  EXPECT_EQ(main().EditMode, 2);
  EXPECT_EQ(editor().caption(), caption);
  EXPECT_EQ(editor().jikko1_Edit.text(), "registered.exe");
  EXPECT_EQ(fake.GetCurrentDir(), elsewhere());

}
#else
// The registration cannot be deleted: a read-only file.
TEST_F(WorkDirTest, ACancelThatCannotDeleteShowsTheErrorAndTheReviewStaysAsItWas) {
  Register("registered.exe");
  main().kaijo_Btn.Click();
  ASSERT_EQ(main().EditMode, 2);
  BrowseElsewhere();
  const std::string registered = *dir.Read("kidodata.dat");
  const std::string caption = editor().caption();
  const std::wstring file = std::filesystem::path(dir.path() + "/kidodata.dat").wstring();
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  ClearRecords();
  editor().hozon_Btn.Click();
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_TRUE(fake.dialogs.empty()) << "a failure reported as success";
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, Sj("ﾌｧｲﾙ kidodata.dat を削除できません."));
  EXPECT_EQ(*dir.Read("kidodata.dat"), registered);
  EXPECT_TRUE(editor().visible());
  EXPECT_EQ(main().EditMode, 2);
  EXPECT_EQ(editor().caption(), caption);
  EXPECT_EQ(fake.GetCurrentDir(), elsewhere());
}
#endif

}  // namespace
