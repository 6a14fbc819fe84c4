// The slot chooser: saving to a slot and registering, loading a slot, and
// the review and cancelling of the registered settings.
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/harness/program_fixture.h"

using namespace testing_support;
using platform::mbNo;
using platform::mbOK;
using platform::mbYes;

namespace {

// Message of the second dialog after a registration succeeds; RegisterTest expects it with an OK
// button only.
const std::string kRegisteredMessage = Sj(
    "この設定を登録しました\r\nテスト実行を行うとこの設定の内容がテストできます\r\n"
    "vornakx.exeをスタートアップに登録すれば、\r\nコンピューター起動時に自動的にこの設定で実行されます");
// Prompt the chooser's msgL takes when the editor's hozon_Btn opens it for a save; kLoadPrompt
// below is the one for yomidasi.
const std::string kSavePrompt = Sj("保存先のファイルを選択してください");
const std::string kLoadPrompt = Sj("読み出すファイルを選択してください");
// Error box text when a slot or registered file has too few lines to read. The period is appended
// outside Sj, so the expected text ends in a plain ASCII period.
const std::string kListIndexError = Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています") + ".";

// Fixture for the chooser: helpers drive the forms by clicks, queue answers on the fake for modal
// questions, and read slot files back from the test directory.
class SlotsTest : public ProgramTest {
 protected:
  // Maps slot numbers 1 to 5 onto Button1 to Button5, so n must stay in that range.
  ui::Button& SlotButton(int n) {
    ui::Button* buttons[] = {&slots().Button1, &slots().Button2, &slots().Button3, &slots().Button4,
                             &slots().Button5};
    return *buttons[n - 1];
  }
  // The editor open in Create mode, its row 1 holding `path`.
  void OpenEditorWith(const std::string& path) {
    // settei_Btn on the main form opens the editor, which the tests then expect in Create mode
    // (EditMode 1).
    main().settei_Btn.Click();
    editor().jikko1_Edit.Type(path);
  }
  // Save and register answered `answer` (after the save, the registration question).
  void SaveToSlot(int n, ModalResult answer) {
    editor().hozon_Btn.Click();
    // The answer is queued before the slot click because the registration question is modal and
    // takes its answer from fake.answers while the click is still running.
    fake.answers.push_back(answer);
    SlotButton(n).Click();
  }
  // Registers settings whose row 1 holds `path`, then closes the editor.
  void Register(const std::string& path) {
    // Saves to slot 1 and answers Yes, so kidodata.dat receives slot 1's bytes.
    OpenEditorWith(path);
    SaveToSlot(1, ModalResult::Yes);
    editor().syuryo_Btn.Click();
    // Clears the records left by the registration so the caller's checks see only its own dialogs
    // and events.
    fake.dialogs.clear();
    fake.events.clear();
  }
  // An absent file reads as "<missing>", so it can never compare equal to real file contents.
  std::string Bytes(const std::string& name) { return dir.Read(name).value_or("<missing>"); }
};

// Checks the chooser's caption, size, font, blank label, the six buttons stacked at x 50 with tab
// order following the listed order, and that it starts hidden.
TEST_F(SlotsTest, ChooserWindowAndControls) {
  EXPECT_EQ(slots().caption(), Sj("保存ファイル番号選択画面"));
  EXPECT_EQ(slots().width(), 234);
  EXPECT_EQ(slots().height(), 289);
  EXPECT_EQ(slots().font_name(), Sj("ＭＳ Ｐゴシック"));
  EXPECT_EQ(slots().font_height(), 12);
  // The label holds 45 spaces until a save or load writes its prompt.
  EXPECT_EQ(slots().msgL.caption(), std::string(45, ' '));
  EXPECT_EQ(slots().msgL.rect(), (ui::Rect{23, 24, 180, 12}));
  struct Row { ui::Button& b; const char* caption; int top; };
  Row rows[] = {{slots().Button1, "ファイル１", 52},  {slots().Button2, "ファイル２", 85},
                {slots().Button3, "ファイル３", 117}, {slots().Button4, "ファイル４", 150},
                {slots().Button5, "ファイル５", 182}, {slots().cancel_Btn, "キャンセル", 215}};
  // Button1 gets tab order 0, and so on up to cancel_Btn with 5.
  int tab = 0;
  for (const Row& r : rows) {
    EXPECT_EQ(r.b.caption(), Sj(r.caption)) << r.b.name();
    EXPECT_EQ(r.b.rect(), (ui::Rect{50, r.top, 125, 25})) << r.b.name();
    EXPECT_EQ(r.b.tab_order(), tab++) << r.b.name();
  }
  // Full-width digits: "１" is 0x82 0x50.
  EXPECT_EQ(slots().Button1.caption().substr(8), "\x82\x50");
  EXPECT_FALSE(slots().visible());
}

// Runs slots 1 to 5 on one open editor. Each pass clears the fake's records first, so the count of
// dialogs and the order of events belong to that slot alone.
TEST_F(SlotsTest, SavingWritesTheChosenSlotBeforeAskingToRegister) {
  // Index 0 is unused so that labels[n] is slot n's label.
  const char* labels[] = {"", "ファイル１", "ファイル２", "ファイル３", "ファイル４", "ファイル５"};
  OpenEditorWith("D:\\Tools\\app.exe");
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    // Slot n is the file hozondt<n>.dat, e.g. 3 gives hozondt3.dat.
    const std::string file = "hozondt" + std::to_string(n) + ".dat";
    fake.dialogs.clear();
    fake.events.clear();

    editor().hozon_Btn.Click();
    EXPECT_TRUE(slots().visible());
    EXPECT_EQ(slots().msgL.caption(), kSavePrompt);
    // A save disables the editor and sets SlotAction to 1; a load sets 2 and leaves the editor
    // enabled.
    EXPECT_FALSE(editor().enabled());
    EXPECT_EQ(editor().SlotAction, 1);

    // The slot is on disk while the question is open.
    std::string on_disk_while_asking;
    // The hook runs while the registration question is open. Comparing its capture at the check
    // below proves the slot is written before the question, not after the answer.
    fake.while_dialog_open = [&](const DialogRecord&) { on_disk_while_asking = Bytes(file); };
    // No declines registration, so kidodata.dat must not appear.
    fake.answers.push_back(ModalResult::No);
    SlotButton(n).Click();
    fake.while_dialog_open = nullptr;

    // The settings are written as 49 lines.
    EXPECT_EQ(editor().Settings->Count(), 49);
    EXPECT_EQ(Bytes(file), editor().Settings->Text());
    EXPECT_EQ(on_disk_while_asking, editor().Settings->Text());
    EXPECT_EQ(editor().SlotFileName, file);
    EXPECT_EQ(slots().SlotLabel, Sj(labels[n]));
    ASSERT_EQ(fake.dialogs.size(), 1u);
    EXPECT_EQ(fake.dialogs[0].text, Sj(labels[n]) + Sj("に保存しました\r\nこの設定を登録しますか？"));
    EXPECT_EQ(fake.dialogs[0].type, MsgType::Information);
    EXPECT_EQ(fake.dialogs[0].buttons, mbYes | mbNo);
    // The beep sounds before the dialog shows.
    EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog"}));
    EXPECT_FALSE(fake.FileExists("kidodata.dat"));
    EXPECT_TRUE(editor().enabled());
    EXPECT_FALSE(slots().visible());
    EXPECT_TRUE(editor().visible());
    // Closing the chooser leaves the main form in Create mode.
    EXPECT_EQ(main().EditMode, 1);
  }
}

// One answer to the registration question, and whether kidodata.dat must then hold the slot's
// bytes; name labels the generated test and its printout.
struct RegisterCase {
  const char* name;
  ModalResult answer;
  bool registers;
  friend void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }
};

class RegisterTest : public SlotsTest, public ::testing::WithParamInterface<RegisterCase> {};

// kidodata.dat is seeded so the cases that don't register can show the earlier registration
// survives byte for byte.
TEST_P(RegisterTest, EveryAnswerButNoRegistersExactlyTheSlotsBytes) {
  dir.Write("kidodata.dat", "registered earlier\r\n");
  OpenEditorWith("C:\\new.exe");
  SaveToSlot(3, GetParam().answer);
  EXPECT_EQ(Bytes("hozondt3.dat"), editor().Settings->Text());
  if (GetParam().registers) {
    // Registration copies the slot file's bytes exactly.
    EXPECT_EQ(Bytes("kidodata.dat"), Bytes("hozondt3.dat"));
    ASSERT_EQ(fake.dialogs.size(), 2u);
    EXPECT_EQ(fake.dialogs[1].text, kRegisteredMessage);
    EXPECT_EQ(fake.dialogs[1].type, MsgType::Information);
    EXPECT_EQ(fake.dialogs[1].buttons, unsigned{mbOK});
    // Two beep and dialog pairs: the question, then the confirmation.
    EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog", "beep", "dialog"}));
  } else {
    EXPECT_EQ(Bytes("kidodata.dat"), "registered earlier\r\n");
    EXPECT_EQ(fake.dialogs.size(), 1u);
  }
  EXPECT_TRUE(editor().enabled());
  EXPECT_FALSE(slots().visible());
}

// Yes and Cancel from the close box register; No and the answer EscapeAnswer gives for a Yes/No
// box do not.
INSTANTIATE_TEST_SUITE_P(
    Answers, RegisterTest,
    ::testing::Values(RegisterCase{"No", ModalResult::No, false}, RegisterCase{"Yes", ModalResult::Yes, true},
                      RegisterCase{"Escape", EscapeAnswer(mbYes | mbNo), false},
                      RegisterCase{"CloseBoxAnswersCancel", ModalResult::Cancel, true}),
    [](const auto& info) { return std::string(info.param.name); });

// SetSlotLabel compares SlotFileName with the slot file names exactly. Anything else, such as
// upper case, a trailing space, the registered file or an empty name, falls through to the fifth
// label.
TEST_F(SlotsTest, SlotLabelComparesTheFileNameExactly) {
  struct Case { const char* file; const char* label; };
  const Case cases[] = {{"hozondt1.dat", "ファイル１"}, {"hozondt4.dat", "ファイル４"},
                        {"HOZONDT1.DAT", "ファイル５"}, {"hozondt2.dat ", "ファイル５"},
                        {"kidodata.dat", "ファイル５"}, {"", "ファイル５"}};
  for (const Case& c : cases) {
    editor().SlotFileName = c.file;
    slots().SetSlotLabel();
    EXPECT_EQ(slots().SlotLabel, Sj(c.label)) << c.file;
  }
}

// Slot 4 has no file. Yes keeps the chooser open with the load prompt for another pick, No closes
// it. Either way the editor keeps its values and stays enabled.
TEST_F(SlotsTest, LoadingAMissingSlotAsksYesKeepsChoosingNoCloses) {
  OpenEditorWith("kept.exe");
  for (ModalResult answer : {ModalResult::Yes, ModalResult::No}) {
    fake.dialogs.clear();
    editor().yomidasi.Click();
    EXPECT_TRUE(slots().visible());
    EXPECT_EQ(slots().msgL.caption(), kLoadPrompt);
    EXPECT_TRUE(editor().enabled());
    fake.answers.push_back(answer);
    slots().Button4.Click();
    ASSERT_EQ(fake.dialogs.size(), 1u);
    EXPECT_EQ(fake.dialogs[0].text,
              Sj("ファイル４にはデータが保存されていません\r\n他のファイルを読み出しますか？"));
    EXPECT_EQ(fake.dialogs[0].type, MsgType::Error);
    EXPECT_EQ(fake.dialogs[0].buttons, mbYes | mbNo);
    EXPECT_EQ(slots().visible(), answer == ModalResult::Yes);
    EXPECT_EQ(slots().msgL.caption(), kLoadPrompt);
    EXPECT_EQ(editor().jikko1_Edit.text(), "kept.exe");
    EXPECT_TRUE(editor().enabled());
  }
}

// A load leaves the editor usable, and values typed after the chooser opens are still replaced by
// the slot's contents when the slot is clicked.
TEST_F(SlotsTest, LoadingReplacesValuesChangedWhileTheChooserWasOpen) {
  OpenEditorWith("D:\\Tools\\saved.exe");
  editor().sw1_Edit.Type("-saved");
  // Slot 2 is saved holding -saved, and registration is declined.
  SaveToSlot(2, ModalResult::No);

  editor().yomidasi.Click();
  editor().jikko1_Edit.Type("changed.exe");  // the editor stays usable
  editor().sw1_Edit.Type("-changed");
  slots().Button2.Click();
  EXPECT_EQ(editor().jikko1_Edit.text(), "D:\\Tools\\saved.exe");
  EXPECT_EQ(editor().sw1_Edit.text(), "-saved");
  EXPECT_FALSE(slots().visible());
  EXPECT_TRUE(editor().enabled());
  // The load itself shows no dialog.
  EXPECT_EQ(fake.dialogs.size(), 1u);  // the registration question of the save only
}

// Slot 5 fails in two ways: it cannot be opened, or it has only two lines. Each gives one error
// box and no dialog, and the chooser stays open until cancel closes it.
TEST_F(SlotsTest, ASlotThatCannotBeReadShowsItsErrorAndKeepsChoosing) {
  struct Case { const char* name; bool unreadable; std::string error; };
  const Case cases[] = {
      {"unreadable", true, "\xcc\xa7\xb2\xd9 hozondt5.dat \x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1."},
      {"short", false, kListIndexError}};
  OpenEditorWith("kept.exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the previous case left so each case starts from its own file.
    RemoveTestFile(dir.path() + "/hozondt5.dat");
    if (c.unreadable) {
      MakeUnopenableFile(dir.path() + "/hozondt5.dat");
    } else {
      // Two lines fall short of what a load reads, giving the list index error.
      dir.Write("hozondt5.dat", "true\r\n12/24\r\n");
    }
    fake.error_boxes.clear();
    editor().yomidasi.Click();
    slots().Button5.Click();
    ASSERT_EQ(fake.error_boxes.size(), 1u);
    EXPECT_EQ(fake.error_boxes[0].text, c.error);
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_TRUE(slots().visible());
    EXPECT_TRUE(editor().enabled());
    // Closes the chooser so the next case opens it afresh.
    slots().cancel_Btn.Click();
  }
}

// Pressing save while a load chooser is open turns it into a save. The slot holds the value typed
// after the load opened, so the settings are collected at the save click.
TEST_F(SlotsTest, SaveButtonWhileChoosingALoadTurnsItIntoASaveWithFreshSettings) {
  OpenEditorWith("first.exe");
  editor().yomidasi.Click();
  editor().jikko1_Edit.Type("fresh.exe");
  editor().hozon_Btn.Click();
  EXPECT_EQ(editor().SlotAction, 1);
  EXPECT_EQ(slots().msgL.caption(), kSavePrompt);
  EXPECT_FALSE(editor().enabled());
  EXPECT_TRUE(slots().visible());
  fake.answers.push_back(ModalResult::No);
  slots().Button1.Click();
  // Finds the value as a whole CRLF-delimited line.
  EXPECT_NE(Bytes("hozondt1.dat").find("\r\nfresh.exe\r\n"), std::string::npos);
  EXPECT_TRUE(editor().enabled());
}

// Four combinations of save or load with cancel or the close box. Each closes the chooser,
// re-enables the editor, shows no dialog and writes no slot.
TEST_F(SlotsTest, CancelAndTheCloseBoxLeaveEitherChoiceWithTheEditorEnabled) {
  OpenEditorWith("x.exe");
  for (bool saving : {true, false}) {
    for (bool close_box : {false, true}) {
      SCOPED_TRACE(std::string(saving ? "save" : "load") + (close_box ? " close box" : " cancel"));
      if (saving) {
        editor().hozon_Btn.Click();
      } else {
        editor().yomidasi.Click();
      }
      ASSERT_TRUE(slots().visible());
      if (close_box) {
        slots().CloseBox();
      } else {
        slots().cancel_Btn.Click();
      }
      EXPECT_FALSE(slots().visible());
      EXPECT_TRUE(editor().enabled());
      // SlotAction keeps the last action after a cancel.
      EXPECT_EQ(editor().SlotAction, saving ? 1 : 2);  // never reset
    }
  }
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_FALSE(fake.FileExists("hozondt1.dat"));
}

// FormDestroy on the chooser re-enables the editor even while a save has it disabled.
TEST_F(SlotsTest, TheChooserGoingAwayAtProgramEndEnablesTheEditor) {
  OpenEditorWith("x.exe");
  editor().hozon_Btn.Click();
  ASSERT_FALSE(editor().enabled());
  slots().FormDestroy();
  EXPECT_TRUE(editor().enabled());
}

// The editor's directory is gone: the message, the editor hidden, and the
// save and load go on in whatever directory is current.
TEST_F(SlotsTest, SaveAndLoadGoOnInTheCurrentDirectoryWhenTheEditorsDirectoryIsGone) {
  // The program is recreated with work as its current directory.
  const std::string work = dir.path() + "/work";
  std::filesystem::create_directory(work);
  program.reset();
  std::filesystem::current_path(work);
  program = std::make_unique<Program>(fake);
  OpenEditorWith("saved.exe");
  // The current directory moves to dir.path(), and work is removed, so the directory the program
  // started in no longer exists.
  ASSERT_TRUE(fake.SetCurrentDir(dir.path()));
  std::filesystem::remove(work);
  const std::string cannot_restore =
      Sj("カレントディレクトリのセットに失敗しました\r\nファイル操作を正常に行えませんでした");

  // The save still builds the 49 lines and opens the chooser after the one failure message, with
  // the editor hidden and disabled.
  editor().hozon_Btn.Click();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, cannot_restore);
  EXPECT_FALSE(editor().visible());
  EXPECT_EQ(editor().Settings->Count(), 49);
  EXPECT_TRUE(slots().visible());
  EXPECT_EQ(slots().msgL.caption(), kSavePrompt);
  EXPECT_FALSE(editor().enabled());
  fake.answers.push_back(ModalResult::No);
  slots().Button2.Click();
  // The slot is written in the current directory, dir.path().
  EXPECT_EQ(Bytes("hozondt2.dat"), editor().Settings->Text());
  EXPECT_TRUE(editor().enabled());

  // The failed save hid the editor, so settei_Btn reopens it; changing row 1 makes the load's
  // effect visible.
  main().settei_Btn.Click();
  editor().jikko1_Edit.Type("changed.exe");
  fake.dialogs.clear();
  editor().yomidasi.Click();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, cannot_restore);
  EXPECT_EQ(slots().msgL.caption(), kLoadPrompt);
  ASSERT_TRUE(slots().visible());
  slots().Button2.Click();
  // The load reads hozondt2.dat back from the current directory. The failure message is the only
  // dialog, and there is no error box.
  EXPECT_EQ(editor().jikko1_Edit.text(), "saved.exe");
  EXPECT_EQ(fake.dialogs.size(), 1u);
  EXPECT_TRUE(fake.error_boxes.empty());
}

// In review mode (EditMode 2) the editor's save button cancels the registration. It deletes
// kidodata.dat without a question, keeps slot 1, hides the editor and shows one OK message. The
// second pass deletes the file first and expects the same result.
TEST_F(SlotsTest, CancellingTheRegistrationDeletesItWithoutAskingAndHidesTheEditor) {
  for (bool file_still_there : {true, false}) {
    SCOPED_TRACE(file_still_there);
    // Each pass registers again, so kidodata.dat exists at the start.
    Register("reg.exe");
    main().kaijo_Btn.Click();
    ASSERT_EQ(main().EditMode, 2);
    fake.dialogs.clear();
    fake.events.clear();
    if (!file_still_there) std::filesystem::remove(dir.path() + "/kidodata.dat");
    editor().hozon_Btn.Click();
    EXPECT_FALSE(fake.FileExists("kidodata.dat"));
    EXPECT_TRUE(fake.FileExists("hozondt1.dat"));
    EXPECT_EQ(editor().SlotFileName, "kidodata.dat");
    ASSERT_EQ(fake.dialogs.size(), 1u);
    EXPECT_EQ(fake.dialogs[0].text, Sj("登録を解除しました"));
    EXPECT_EQ(fake.dialogs[0].type, MsgType::Information);
    EXPECT_EQ(fake.dialogs[0].buttons, unsigned{mbOK});
    EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog"}));
    EXPECT_FALSE(editor().visible());
    EXPECT_FALSE(slots().visible());
    EXPECT_TRUE(editor().enabled());
  }
}

// A review with a Create editor open reloads it from kidodata.dat, switches to TabSheet1, retitles
// the form and the save button, and hides yomidasi.
TEST_F(SlotsTest, AReviewReloadsAnOpenCreateEditorAndDressesItForReview) {
  Register("D:\\reg\\registered.exe");
  OpenEditorWith("unsaved.exe");
  // TabSheet2 is made active so that the switch back to TabSheet1 can be seen.
  editor().PageControl1.SetActivePage(&editor().TabSheet2);
  main().kaijo_Btn.Click();
  EXPECT_EQ(main().EditMode, 2);
  EXPECT_EQ(main().RegisteredFile, "kidodata.dat");
  EXPECT_EQ(editor().jikko1_Edit.text(), "D:\\reg\\registered.exe");
  EXPECT_EQ(editor().PageControl1.active_page(), &editor().TabSheet1);
  EXPECT_EQ(editor().caption(), Sj("登録した設定の表示画面"));
  EXPECT_EQ(editor().hozon_Btn.caption(), Sj("登録した設定の解除"));
  EXPECT_FALSE(editor().yomidasi.visible());
  EXPECT_TRUE(editor().visible());
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_TRUE(fake.error_boxes.empty());
}

// With no kidodata.dat, the review shows an OK error dialog and leaves the mode, the values and
// the caption of the editor unchanged.
TEST_F(SlotsTest, AReviewWithNothingRegisteredLeavesTheEditorAsItWas) {
  OpenEditorWith("unsaved.exe");
  main().kaijo_Btn.Click();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, Sj("現在設定データは登録されていません"));
  EXPECT_EQ(fake.dialogs[0].type, MsgType::Error);
  EXPECT_EQ(fake.dialogs[0].buttons, unsigned{mbOK});
  EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog"}));
  EXPECT_EQ(main().EditMode, 1);
  EXPECT_EQ(editor().jikko1_Edit.text(), "unsaved.exe");
  EXPECT_EQ(editor().caption(), Sj("設定ファイル作成画面"));
  EXPECT_TRUE(editor().visible());
}


// A review that fails leaves the mode where it was, so that an open Create
// editor's save button still saves instead of cancelling the registration.
TEST_F(SlotsTest, AFailedReviewPutsTheModeBackAndNeitherDressesNorShowsTheEditor) {
  // An unreadable or short kidodata.dat, with the editor open or hidden: one error box, EditMode
  // back at 1, visibility unchanged, and no review caption or hidden yomidasi.
  struct Case { const char* name; bool unreadable; std::string error; };
  const Case cases[] = {
      {"unreadable", true, "\xcc\xa7\xb2\xd9 kidodata.dat \x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1."},
      {"short", false, kListIndexError}};
  for (const Case& c : cases) {
    for (bool editor_open : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (editor_open ? " editor open" : " editor hidden"));
      RemoveTestFile(dir.path() + "/kidodata.dat");
      if (c.unreadable) {
        MakeUnopenableFile(dir.path() + "/kidodata.dat");
      } else {
        // Three lines are still too few, giving the list index error.
        dir.Write("kidodata.dat", "false\r\n01/01\r\ntrue\r\n");
      }
      // Closes the editor so every pass starts hidden, then reopens it only when editor_open is
      // set.
      editor().syuryo_Btn.Click();
      if (editor_open) OpenEditorWith("unsaved.exe");
      fake.error_boxes.clear();
      fake.dialogs.clear();

      main().kaijo_Btn.Click();
      ASSERT_EQ(fake.error_boxes.size(), 1u);
      EXPECT_EQ(fake.error_boxes[0].text, c.error);
      EXPECT_EQ(main().EditMode, 1);
      EXPECT_EQ(editor().visible(), editor_open);
      EXPECT_EQ(editor().caption(), Sj("設定ファイル作成画面"));
      EXPECT_TRUE(editor().yomidasi.visible());
      if (editor_open) {
        // The save still goes through the chooser and writes hozondt1.dat, leaving the failing
        // kidodata.dat in place.
        fake.answers.push_back(ModalResult::No);
        editor().hozon_Btn.Click();
        EXPECT_TRUE(slots().visible()) << "the save button must still save";
        slots().Button1.Click();
        EXPECT_TRUE(fake.FileExists("hozondt1.dat"));
        EXPECT_EQ(std::filesystem::exists(dir.path() + "/kidodata.dat"), true);
      }
    }
  }
}

// A directory named hozondt2.dat makes the slot file impossible to create. The result is an error
// box and no dialog; the chooser stays open and the editor stays disabled, and slot 3 still saves
// afterwards.
TEST_F(SlotsTest, ASlotThatCannotBeCreatedKeepsTheChooserOpenAndTheEditorDisabled) {
  std::filesystem::create_directory(dir.path() + "/hozondt2.dat");
  OpenEditorWith("x.exe");
  editor().hozon_Btn.Click();
  slots().Button2.Click();
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text,
            "\xcc\xa7\xb2\xd9 hozondt2.dat \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.");
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_TRUE(slots().visible());
  EXPECT_FALSE(editor().enabled());
  // Another slot still works from the open chooser.
  fake.answers.push_back(ModalResult::No);
  slots().Button3.Click();
  EXPECT_TRUE(fake.FileExists("hozondt3.dat"));
  EXPECT_TRUE(editor().enabled());
  EXPECT_FALSE(slots().visible());
}

#ifndef _WIN32
// A small tmpfs that the program works in and the test fills up.
class FullDiskTest : public SlotsTest {
 protected:
  // Mounts a 64k tmpfs at mount_, which needs privileges, so the test is skipped when the mount
  // fails. The program is then recreated with the mount as its current directory.
  void SetUp() override {
    std::filesystem::create_directory(mount_);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    }
    // Set only after a successful mount, so TearDown detaches only what was mounted.
    mounted_ = true;
    // The program works in the small file system from its start.
    program.reset();
    std::filesystem::current_path(mount_);
    program = std::make_unique<Program>(fake);
  }
  // Releases the program and moves the current directory out of the mount before detaching it.
  void TearDown() override {
    program.reset();
    std::filesystem::current_path(dir.path());
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }
  // Write and Read work directly in mount_, not through dir, which is its parent.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(mount_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(mount_ + "/" + name, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
  }
  // Writes up to 64 blocks of 4096 bytes, which is four times the 64k size, and stops once the
  // stream fails. Each block is flushed so the failure happens where space runs out, leaving the
  // file system full.
  void Fill() {
    std::ofstream out(mount_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && out; ++i) out << block << std::flush;
  }

  // Built from dir, which belongs to the base class and so already exists.
  const std::string mount_ = dir.path() + "/small";
  bool mounted_ = false;
};

// The disk is full before the save. The write fails with a write error box, and slot 1 keeps its
// earlier bytes, so a failed write does not truncate the slot.
TEST_F(FullDiskTest, AFailedSlotWriteKeepsTheEarlierSlotAndTheChooserOpen) {
  Write("hozondt1.dat", "earlier slot\r\n");
  Fill();
  OpenEditorWith("x.exe");
  editor().hozon_Btn.Click();
  slots().Button1.Click();
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, Sj("ｽﾄﾘｰﾑへの書き込みｴﾗｰ") + ".");
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_EQ(Read("hozondt1.dat"), "earlier slot\r\n");
  EXPECT_TRUE(slots().visible());
  EXPECT_FALSE(editor().enabled());
}

// Registering never leaves the user without a registered file: the old
// one is replaced only by a complete new one.
TEST_F(FullDiskTest, AFailedRegistrationKeepsTheEarlierRegisteredFile) {
  Write("kidodata.dat", "registered earlier\r\n");
  OpenEditorWith("x.exe");
  editor().hozon_Btn.Click();
  // The disk fills only while the question is open, so the slot write succeeds and the copy to
  // kidodata.dat meets the full disk.
  fake.while_dialog_open = [&](const DialogRecord&) { Fill(); };  // the disk fills while asking
  fake.answers.push_back(ModalResult::Yes);
  slots().Button1.Click();
  fake.while_dialog_open = nullptr;
  EXPECT_EQ(Read("hozondt1.dat"), editor().Settings->Text());
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, Sj("ｽﾄﾘｰﾑへの書き込みｴﾗｰ") + ".");
  // Only the registration question was shown.
  EXPECT_EQ(fake.dialogs.size(), 1u);  // no "registered" message
  EXPECT_EQ(Read("kidodata.dat"), "registered earlier\r\n");
  EXPECT_TRUE(slots().visible());
  EXPECT_FALSE(editor().enabled());
}

#else
// On _WIN32 builds the suite reports one skipped test.
TEST(FullDiskTest, OnlyOnLinux) { GTEST_SKIP() << "a full disk is a small tmpfs mounted for the test, which needs Linux"; }
#endif

}  // namespace
