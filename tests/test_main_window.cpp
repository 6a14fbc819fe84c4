// The main window: start, the editor's mode dressing, help, exit, and the
// application's dispatch and dialogs.
#include <filesystem>

#include "tests/harness/program_fixture.h"
#include "ui/error.h"

using namespace testing_support;

namespace {

// Adds no members of its own. The main(), editor(), slots(), chooser(), fake, dir, program and
// Restart() used below come from ProgramTest or testing_support.
class MainWindowTest : public ProgramTest {};

TEST_F(MainWindowTest, StartsWithItsTitleButtonsAndOnlyTheMainWindowShown) {
  EXPECT_EQ(main().caption(), Sj("プログラム自動実行　設定登録画面"));
  EXPECT_EQ(main().width(), 317);
  EXPECT_EQ(main().height(), 175);
  EXPECT_EQ(main().font_name(), Sj("ＭＳ Ｐゴシック"));
  EXPECT_EQ(main().font_height(), 12);
  // Row holds a reference to each button so that one loop checks caption, bounds and tab order.
  // All five share left 30, width 249 and height 25. Tops step by 24 (12, 36, 60, 84, 108), and
  // tab order follows the same top-to-bottom order, 0 to 4.
  struct Row { ui::Button& b; const char* caption; int top; int tab; };
  Row rows[] = {{main().settei_Btn, "設定ファイルの作成及び登録", 12, 0},
                {main().test_Btn, "登録した設定のテスト実行", 36, 1},
                {main().kaijo_Btn, "登録した設定の確認と解除", 60, 2},
                {main().help_Btn, "ヘルプ", 84, 3},
                {main().syuryo_Btn2, "終了", 108, 4}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.b.caption(), Sj(r.caption)) << r.b.name();
    EXPECT_EQ(r.b.rect(), (ui::Rect{30, r.top, 249, 25})) << r.b.name();
    EXPECT_EQ(r.b.tab_order(), r.tab) << r.b.name();
  }
  EXPECT_FALSE(main().msgL.visible());
  // EditMode 1 is the Create mode: the tests below see settei_Btn set 1 and kaijo_Btn set 2.
  EXPECT_EQ(main().EditMode, 1);
  EXPECT_EQ(main().Timer1.interval_ms(), 800);
  EXPECT_EQ(main().ReportFile, "errormsg.txt");
  EXPECT_FALSE(editor().visible());
  EXPECT_FALSE(slots().visible());
  EXPECT_FALSE(chooser().visible());
  // ASSERT rather than EXPECT, so the main-form check below only runs once exactly four forms are
  // registered.
  ASSERT_EQ(program->Application.forms().size(), 4u);
  EXPECT_EQ(program->Application.main_form(), &main());
}

// No click is needed: the editor already carries the Create caption, button text and visible load
// button when the program starts.
TEST_F(MainWindowTest, EditorIsDressedForCreateAtStart) {
  EXPECT_EQ(editor().caption(), Sj("設定ファイル作成画面"));
  EXPECT_EQ(editor().hozon_Btn.caption(), Sj("保存と登録"));
  EXPECT_TRUE(editor().yomidasi.visible());
}

// A Create after a Review keeps the reviewed values: the editor is not reset.
TEST_F(MainWindowTest, CreateAfterReviewKeepsTheReviewedValuesWithCreateCaptionsAndFirstPage) {
  main().settei_Btn.Click();
  editor().jikko1_Edit.Type("registered.exe");
  editor().hozon_Btn.Click();
  // The answer is queued before the slot click that asks it. Yes makes the save also register,
  // which writes kidodata.dat.
  fake.answers.push_back(ModalResult::Yes);
  slots().Button1.Click();
  ASSERT_TRUE(fake.FileExists("kidodata.dat"));
  // Typed after the save, so the Review below shows whether the editor is reloaded from the
  // registered file or left as it is.
  editor().jikko1_Edit.Type("unsaved.exe");

  // Review loads the registered file and switches to mode 2: other captions, and the load button
  // hidden.
  main().kaijo_Btn.Click();
  ASSERT_EQ(main().EditMode, 2);
  EXPECT_EQ(editor().caption(), Sj("登録した設定の表示画面"));
  EXPECT_EQ(editor().hozon_Btn.caption(), Sj("登録した設定の解除"));
  EXPECT_FALSE(editor().yomidasi.visible());
  // Moving to the second page lets the next Create show that it returns to TabSheet1.
  editor().PageControl1.SetActivePage(&editor().TabSheet2);

  main().settei_Btn.Click();
  EXPECT_EQ(main().EditMode, 1);
  EXPECT_TRUE(editor().visible());
  // The value Review loaded stays: Create neither clears the edit nor brings back the unsaved
  // text.
  EXPECT_EQ(editor().jikko1_Edit.text(), "registered.exe");
  EXPECT_EQ(editor().PageControl1.active_page(), &editor().TabSheet1);
  EXPECT_EQ(editor().caption(), Sj("設定ファイル作成画面"));
  EXPECT_EQ(editor().hozon_Btn.caption(), Sj("保存と登録"));
  EXPECT_TRUE(editor().yomidasi.visible());
}

// Browsing elsewhere moves the current directory. The editor's save and load
// go back to the editor's own directory; the review, the cancelling of the
// registration and the test run work in it too, and leave the current
// directory where browsing left it.
TEST_F(MainWindowTest, EveryFileOperationWorksInTheEditorsDirectory) {
  // home is the current directory at start, where dir's files live; away is a new directory below
  // it.
  const std::string home = fake.GetCurrentDir();
  const std::string away = dir.path() + kSep + "away";
  std::filesystem::create_directory(away);
  auto browse_away = [&] { ASSERT_TRUE(fake.SetCurrentDir(away)); };
  main().settei_Btn.Click();
  editor().jikko1_Edit.Type("saved.exe");

  browse_away();
  editor().hozon_Btn.Click();
  // No answers the registration question, so only hozondt1.dat is written. It lands in home, and
  // the save leaves the current directory at home.
  fake.answers.push_back(ModalResult::No);
  slots().Button1.Click();
  EXPECT_TRUE(dir.Read("hozondt1.dat"));
  EXPECT_FALSE(std::filesystem::exists(away + "/hozondt1.dat"));
  EXPECT_EQ(fake.GetCurrentDir(), home);

  browse_away();
  editor().jikko1_Edit.Type("changed.exe");
  // The load also reads from home while the current directory is away, bringing back "saved.exe".
  editor().yomidasi.Click();
  slots().Button1.Click();
  EXPECT_EQ(editor().jikko1_Edit.text(), "saved.exe");
  EXPECT_EQ(fake.GetCurrentDir(), home);

  // Registered only where the program now is: that is not the registration.
  std::filesystem::copy_file(dir.path() + "/hozondt1.dat", away + "/kidodata.dat");
  browse_away();
  fake.dialogs.clear();
  // With no kidodata.dat in home, Review shows exactly the one not-registered dialog and keeps
  // mode 1. The current directory is not moved.
  main().kaijo_Btn.Click();
  EXPECT_EQ(main().EditMode, 1);
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, Sj("現在設定データは登録されていません"));
  EXPECT_EQ(fake.GetCurrentDir(), away);

  // The editor's directory holds the registration: reviewed and cancelled
  // there, the other file stays.
  std::filesystem::copy_file(dir.path() + "/hozondt1.dat", dir.path() + "/kidodata.dat");
  fake.dialogs.clear();
  main().kaijo_Btn.Click();
  EXPECT_EQ(main().EditMode, 2);
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_EQ(fake.GetCurrentDir(), away);
  // In Review mode hozon_Btn cancels the registration: it deletes home's kidodata.dat and leaves
  // the copy in away alone.
  editor().hozon_Btn.Click();
  EXPECT_TRUE(std::filesystem::exists(away + "/kidodata.dat"));
  EXPECT_FALSE(dir.Read("kidodata.dat"));
  EXPECT_EQ(fake.GetCurrentDir(), away);

  // No is queued for the question the test run asks. The run's tstjikko.dat is still written in
  // home, with no error box.
  fake.answers.push_back(ModalResult::No);
  main().test_Btn.Click();
  EXPECT_FALSE(std::filesystem::exists(away + "/tstjikko.dat"));
  EXPECT_TRUE(dir.Read("tstjikko.dat"));
  EXPECT_EQ(fake.GetCurrentDir(), away);
  EXPECT_TRUE(fake.error_boxes.empty());
}

TEST_F(MainWindowTest, HelpOpensTheHelpFileWithoutPathAsAWebPage) {
  // The help file is handed over by bare name to the web-page opener; nothing is launched and no
  // dialog appears.
  main().help_Btn.Click();
  EXPECT_EQ(fake.web_pages, std::vector<std::string>{"Quillmar.hlp"});
  EXPECT_TRUE(fake.launches.empty());
  EXPECT_TRUE(fake.dialogs.empty());
}

TEST_F(MainWindowTest, ShellLaunchRefusesTextsThatDoNotFitItsBuffers) {
  const std::string fits(79, 'a');
  const std::string too_long(80, 'a');
  // 79 bytes in each of the three texts passes. 80 bytes in any single one of them is refused, so
  // only this first call reaches fake.launches.
  main().ShellLaunch(fits, fits, fits, ShowCommand::Hidden);
  main().ShellLaunch(too_long, "", "", ShowCommand::Hidden);
  main().ShellLaunch("x", too_long, "", ShowCommand::Hidden);
  main().ShellLaunch("x", "", too_long, ShowCommand::Hidden);
  ASSERT_EQ(fake.launches.size(), 1u);
  EXPECT_EQ(fake.launches[0].file, fits);
}

TEST_F(MainWindowTest, ExitButtonAndCloseBoxEndTheProgram) {
  main().syuryo_Btn2.Click();
  EXPECT_TRUE(program->Application.terminated());
  // Restart builds a fresh program whose Application is not terminated, so the close box can be
  // tested after the exit button.
  Restart();
  EXPECT_FALSE(program->Application.terminated());
  main().CloseBox();
  EXPECT_TRUE(program->Application.terminated());
}

TEST_F(MainWindowTest, AnErrorInAHandlerShowsTheGeneralErrorBoxAndKeepsEarlierChanges) {
  // The handler changes a caption and then throws. The dispatch catches the AppError and shows one
  // error box: the message with "." appended, under the caption "schedule-editor". The caption
  // change is not undone.
  main().help_Btn.on_click = [this] {
    main().msgL.SetCaption("changed");
    throw ui::AppError(Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています"));
  };
  main().help_Btn.Click();
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています."));
  EXPECT_EQ(fake.error_boxes[0].caption, "schedule-editor");
  EXPECT_EQ(main().msgL.caption(), "changed");
  main().settei_Btn.Click();  // the program goes on
  EXPECT_TRUE(editor().visible());
}

TEST_F(MainWindowTest, MessageDialogBeepsFirst) {
  // MessageDlg records a beep before the dialog, exactly two events in that order.
  program->Application.MessageDlg("x", MsgType::Information, platform::mbOK);
  ASSERT_EQ(fake.events.size(), 2u);
  EXPECT_EQ(fake.events[0], "beep");
  EXPECT_EQ(fake.events[1], "dialog");
}

}  // namespace
