// The Qt mapping of the controls: real widgets, real Qt input (offscreen),
// the whole program's models behind them; and the Qt message dialogs'
// answers to Escape, Return and the close box.
// The harness comes before any Qt header: it has a member named like Qt's
// `slots` keyword.
#include "tests/harness/program_fixture.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "platform/qt/qt_platform.h"
#include "ui/qt/renderer.h"

using namespace testing_support;
using platform::ModalResult;
using platform::MsgType;
using platform::mbCancel;
using platform::mbNo;
using platform::mbOK;
using platform::mbYes;

namespace {

// Converts model text, held as CP932 bytes, into a QString through ui::ToUtf8, so that model
// strings can be compared with widget strings.
QString U(const std::string& cp932) { return QString::fromStdString(ui::ToUtf8(cp932)); }

// Each test gets a fresh program and a fresh Qt renderer built over its Application, with the main
// form already shown by the constructor.
class RendererTest : public ProgramTest {
 protected:
  RendererTest() : renderer(std::make_unique<ui::qt::Renderer>(program->Application)) {
    renderer->ShowMainForm();
  }
  // Destroys the renderer, and with it every widget it built, before the ProgramTest base and its
  // program go.
  ~RendererTest() override { renderer.reset(); }

  // A missing widget fails the test with the control's name, but the null is still returned to the
  // caller.
  QWidget* W(ui::Control& c) {
    QWidget* w = renderer->Widget(c);
    EXPECT_NE(w, nullptr) << c.name();
    return w;
  }
  // Opens the editor the way the user does: the main window's first button.
  void OpenEditor() {
    QTest::mouseClick(W(main().settei_Btn), Qt::LeftButton);
    ASSERT_TRUE(editor().visible());
    ASSERT_TRUE(renderer->Window(editor())->isVisible());
  }
  // Both points are centred horizontally; the lower one sits at three quarters of the height and
  // the upper one at a quarter, using integer division. For a 17x22 spinner that is (8,16) and
  // (8,5).
  static QPoint LowerArrow(QWidget* w) { return QPoint(w->width() / 2, w->height() * 3 / 4); }
  static QPoint UpperArrow(QWidget* w) { return QPoint(w->width() / 2, w->height() / 4); }

  std::unique_ptr<ui::qt::Renderer> renderer;
};

TEST_F(RendererTest, MainWindowShowsTheModelAndItsButtonsRunTheHandlers) {
  QWidget* window = renderer->Window(main());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), U(main().caption()));
  // The model's size is the outer size: the frame (2 pixels a side on the
  // offscreen platform) comes off the client.
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  // The model's 317x175 is the whole frame; with 2-pixel sides the client comes out at 313x171.
  EXPECT_EQ(window->frameGeometry().size(), QSize(317, 175));
  EXPECT_EQ(window->size(), QSize(317, 175) - frame);
  auto* settei = static_cast<QPushButton*>(W(main().settei_Btn));
  // The button's geometry is in client coordinates and matches the model's left, top, width and
  // height.
  EXPECT_EQ(settei->geometry(), QRect(30, 12, 249, 25));
  EXPECT_EQ(settei->text(), QString::fromUtf8("設定ファイルの作成及び登録"));
  EXPECT_EQ(settei->accessibleName(), settei->text());
  // isVisibleTo(window) checks the label against its window rather than the screen, so the test
  // reads the model's hidden state.
  EXPECT_FALSE(W(main().msgL)->isVisibleTo(window));
  // Hidden forms are not built until shown.
  EXPECT_FALSE(editor().visible());

  OpenEditor();
  EXPECT_EQ(renderer->Window(editor())->windowTitle(), QString::fromUtf8("設定ファイル作成画面"));
}

TEST_F(RendererTest, KeyboardActivatesButtonsThroughTheSameClick) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    // Closing at the start of each pass means the second key must open the editor by itself; on
    // the first pass the editor is not open yet.
    editor().Close();
    ASSERT_FALSE(editor().visible());
    QWidget* b = W(main().settei_Btn);
    b->setFocus();
    QTest::keyClick(b, key);
    EXPECT_TRUE(editor().visible()) << key;
  }
}

TEST_F(RendererTest, LeftReleaseOnCheckBoxTogglesFirstThenRunsTheRule) {
  OpenEditor();
  auto* box = static_cast<QCheckBox*>(W(editor().kidobi_CBox));
  QWidget* date = W(editor().kidobi_Edit);
  ASSERT_FALSE(date->isEnabled());

  // A press and a release are sent separately so that the model can be seen changing only on the
  // release, before any dependant is checked.
  QTest::mousePress(box, Qt::LeftButton);
  EXPECT_FALSE(editor().kidobi_CBox.checked()) << "the press alone changes nothing";
  EXPECT_FALSE(box->isChecked());
  QTest::mouseRelease(box, Qt::LeftButton);
  EXPECT_TRUE(editor().kidobi_CBox.checked());
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(editor().kidobi_Edit.enabled()) << "the rule saw the new state";
  EXPECT_TRUE(date->isEnabled());
  EXPECT_TRUE(W(editor().kidobi_UD)->isEnabled());

  // A full second click toggles the box back, and the rule disables the date field again.
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(date->isEnabled());
}

TEST_F(RendererTest, RightAndMiddleReleaseReRunTheRuleWithoutToggling) {
  OpenEditor();
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    // State and dependants out of step, as after a keyboard toggle.
    editor().kidobi_CBox.SetChecked(true);
    // The box is checked while its field is disabled, so only a run of the rule can enable the
    // field.
    editor().kidobi_Edit.SetEnabled(false);
    auto* box = static_cast<QCheckBox*>(W(editor().kidobi_CBox));
    ASSERT_TRUE(box->isChecked());
    ASSERT_FALSE(W(editor().kidobi_Edit)->isEnabled());

    // Neither button may toggle the box, yet the rule runs and brings the field into step.
    QTest::mouseClick(box, button);
    EXPECT_TRUE(editor().kidobi_CBox.checked()) << button;
    EXPECT_TRUE(box->isChecked()) << button;
    EXPECT_TRUE(W(editor().kidobi_Edit)->isEnabled()) << button;
  }
}

TEST_F(RendererTest, SpaceTogglesWithoutRunningTheRule) {
  OpenEditor();
  auto* box = static_cast<QCheckBox*>(W(editor().kidobi_CBox));
  box->setFocus();
  // Space toggles the box but leaves the rule unrun; this produces the out-of-step state the
  // previous test starts from.
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(editor().kidobi_CBox.checked());
  EXPECT_TRUE(box->isChecked());
  EXPECT_FALSE(editor().kidobi_Edit.enabled());
  EXPECT_FALSE(W(editor().kidobi_Edit)->isEnabled());
}

TEST_F(RendererTest, RadioButtonShowsTheModelsChoiceNotQts) {
  OpenEditor();
  auto* sokuji = static_cast<QAbstractButton*>(W(editor().sokuji_RBtn));
  auto* timer = static_cast<QAbstractButton*>(W(editor().timer_RBtn));
  ASSERT_TRUE(sokuji->isChecked());
  // The widget's checked state follows the model. Choosing timer_RBtn enables timer_UD and
  // disables kara_UD.
  QTest::mouseClick(timer, Qt::LeftButton);
  EXPECT_TRUE(editor().timer_RBtn.checked());
  EXPECT_FALSE(editor().sokuji_RBtn.checked());
  EXPECT_TRUE(timer->isChecked());
  EXPECT_FALSE(sokuji->isChecked());
  EXPECT_TRUE(W(editor().timer_UD)->isEnabled());
  EXPECT_FALSE(W(editor().kara_UD)->isEnabled());
  // A second click on the chosen button keeps it chosen.
  QTest::mouseClick(timer, Qt::LeftButton);
  EXPECT_TRUE(timer->isChecked());
}

TEST_F(RendererTest, SpinnerArrowsAndButtons) {
  OpenEditor();
  struct Case {
    Qt::MouseButton button;
    bool lower;
    const char* expected;
  };
  // Each case starts from 00:00. The upper arrow with the left button adds a minute, and the lower
  // arrow subtracts one, wrapping to 23:59. The right button adds an hour on either arrow, and the
  // middle button changes nothing.
  const Case cases[] = {
      {Qt::RightButton, true, "01:00"},   // a right click takes the big step, on either arrow
      {Qt::RightButton, false, "01:00"},
      {Qt::LeftButton, true, "23:59"},    // lower arrow: one minute back, round the day
      {Qt::LeftButton, false, "00:01"},
      {Qt::MiddleButton, true, "00:00"},  // neither step
  };
  QWidget* spin = W(editor().kara_UD);
  auto* field = static_cast<QLineEdit*>(W(editor().kara_Edit));
  for (const Case& c : cases) {
    editor().kara_Edit.SetText("00:00");
    // The click position alone chooses the arrow, through LowerArrow or UpperArrow.
    QTest::mouseClick(spin, c.button, Qt::NoModifier, c.lower ? LowerArrow(spin) : UpperArrow(spin));
    EXPECT_EQ(editor().kara_Edit.text(), c.expected) << c.button << (c.lower ? " lower" : " upper");
    EXPECT_EQ(field->text(), QString::fromLatin1(c.expected));
  }
  EXPECT_EQ(spin->toolTip(), QString::fromUtf8("右クリックで時間が、左クリックで分が変更できます"));
  // The accessible description mirrors the tooltip, so the hint also reaches screen readers.
  EXPECT_EQ(spin->accessibleDescription(), spin->toolTip());
}

TEST_F(RendererTest, HeldLeftButtonRepeatsTheStepUntilReleased) {
  OpenEditor();
  QWidget* spin = W(editor().kara_UD);
  editor().kara_Edit.SetText("00:00");
  // The press steps once at once, before any repeat.
  QTest::mousePress(spin, Qt::LeftButton, Qt::NoModifier, UpperArrow(spin));
  EXPECT_EQ(editor().kara_Edit.text(), "00:01");
  // The wait is 680 ms. That covers a first repeat at 400 ms and then 80 ms steps, but only two
  // repeats (00:03) are required. The fixed-width "HH:MM" strings compare correctly as text.
  QTest::qWait(400 + 80 * 3 + 40);
  QTest::mouseRelease(spin, Qt::LeftButton, Qt::NoModifier, UpperArrow(spin));
  const std::string held = editor().kara_Edit.text();
  EXPECT_GE(held, "00:03");
  // A further 200 ms with the button up must leave the text unchanged.
  QTest::qWait(200);
  EXPECT_EQ(editor().kara_Edit.text(), held) << "no step after the release";
}

TEST_F(RendererTest, FailingHandlerEndsInTheErrorBoxNotInQt) {
  OpenEditor();
  // The step handler throws on this text. The error must be shown through the platform's error
  // box, recorded by the fake, with the program's caption.
  editor().kara_Edit.SetText("xx");  // not a time: the step cannot read it
  QWidget* spin = W(editor().kara_UD);
  QTest::mouseClick(spin, Qt::RightButton, Qt::NoModifier, UpperArrow(spin));
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].caption, "schedule-editor");
  EXPECT_EQ(editor().kara_Edit.text(), "xx");
  // The window goes on taking input.
  editor().kara_Edit.SetText("00:00");
  // The same click on readable text works afterwards, so the failure left the event handling
  // intact.
  QTest::mouseClick(spin, Qt::RightButton, Qt::NoModifier, UpperArrow(spin));
  EXPECT_EQ(editor().kara_Edit.text(), "01:00");
}

TEST_F(RendererTest, DisabledSpinnerDeliversNothing) {
  OpenEditor();
  QWidget* spin = W(editor().timer_UD);
  ASSERT_FALSE(spin->isEnabled());
  // Neither button reaches the model while the spinner is disabled, so timer_Edit keeps its
  // starting text.
  QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, UpperArrow(spin));
  QTest::mouseClick(spin, Qt::RightButton, Qt::NoModifier, UpperArrow(spin));
  EXPECT_EQ(editor().timer_Edit.text(), "00:00");
}

TEST_F(RendererTest, TypingReachesTheModelAsCp932AndModelTextComesBack) {
  OpenEditor();
  auto* edit = static_cast<QLineEdit*>(W(editor().jikko1_Edit));
  edit->setFocus();
  QTest::keyClicks(edit, "a");
  // Committed input-method text goes through the same path as keys. The model receives the CP932
  // bytes of "a" followed by the committed character.
  QInputMethodEvent ime;  // Japanese arrives committed by the input method
  ime.setCommitString(QString::fromUtf8("表"));
  QApplication::sendEvent(edit, &ime);
  EXPECT_EQ(editor().jikko1_Edit.text(), "a\x95\x5C");
  // The clear button empties both the model and the widget.
  QTest::mouseClick(W(editor().clear_Btn1), Qt::LeftButton);
  EXPECT_EQ(editor().jikko1_Edit.text(), "");
  EXPECT_EQ(edit->text(), QString());
  // Text set on the model is shown in the widget, converted back from CP932.
  editor().jikko1_Edit.SetText(ui::Sj("実行"));
  EXPECT_EQ(edit->text(), QString::fromUtf8("実行"));
  auto* field = static_cast<QLineEdit*>(W(editor().kara_Edit));
  // The time field is read-only, so only the spinner changes it.
  EXPECT_TRUE(field->isReadOnly());
}

TEST_F(RendererTest, TabsFollowTheModelBothWays) {
  OpenEditor();
  auto* tabs = static_cast<QTabWidget*>(W(editor().PageControl1));
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("オプション"));
  QTabBar* bar = tabs->tabBar();
  // Clicking the third tab makes TabSheet2 active. Setting TabSheet3 selects index 1, so tab
  // positions do not follow the sheet numbers.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(2).center());
  EXPECT_EQ(editor().PageControl1.active_page(), &editor().TabSheet2);
  editor().PageControl1.SetActivePage(&editor().TabSheet3);
  EXPECT_EQ(tabs->currentIndex(), 1);
  // The main window's button turns the editor back to its first page.
  QTest::mouseClick(W(main().settei_Btn), Qt::LeftButton);
  // Clicking the main window's button resets the editor to index 0 even while it is open.
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(RendererTest, CloseBoxHidesTheEditorAndEndsTheProgramOnTheMainWindow) {
  OpenEditor();
  QWidget* window = renderer->Window(editor());
  // Closing through the window handle, as a close box does, only hides the editor; the program
  // keeps running.
  window->windowHandle()->close();  // the window manager's close box
  EXPECT_FALSE(editor().visible());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(program->Application.terminated());

  // The same close on the main window ends the program.
  renderer->Window(main())->windowHandle()->close();
  EXPECT_TRUE(program->Application.terminated());
}

TEST_F(RendererTest, WindowsHaveTheirTitleBarButtons) {
  OpenEditor();
  const Qt::WindowFlags main_flags = renderer->Window(main())->windowFlags();
  // The main window must have all four title-bar hints.
  for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                              Qt::WindowCloseButtonHint}) {
    EXPECT_TRUE(main_flags.testFlag(hint)) << hint;
  }
  const Qt::WindowFlags editor_flags = renderer->Window(editor())->windowFlags();
  // Masking leaves the window type: the editor is a plain top-level window, not a dialog or tool
  // window, and still has a close button.
  EXPECT_EQ(editor_flags & Qt::WindowType_Mask, Qt::Window);
  EXPECT_TRUE(editor_flags.testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(RendererTest, AFormIsCentredAtItsFirstShowingAndLaterReappearsWhereItWasLeft) {
  OpenEditor();
  QWidget* window = renderer->Window(editor());
  const QRect area = window->screen()->availableGeometry();
  EXPECT_EQ(window->frameGeometry().size(), QSize(editor().width(), editor().height()));
  // At its first showing, the frame's centre is within 2 pixels (Manhattan distance) of the
  // available area's centre.
  EXPECT_LE((window->frameGeometry().center() - area.center()).manhattanLength(), 2);

  // The window is moved 40 right and 30 down from the area's corner, then closed; reopening must
  // restore that exact position and the model's size.
  window->move(area.topLeft() + QPoint(40, 30));
  window->windowHandle()->close();  // the close box hides it
  ASSERT_FALSE(window->isVisible());
  OpenEditor();
  EXPECT_EQ(window->pos(), area.topLeft() + QPoint(40, 30));
  EXPECT_EQ(window->frameGeometry().size(), QSize(editor().width(), editor().height()));
}

TEST_F(RendererTest, DisabledFormDisablesItsWindow) {
  OpenEditor();
  // Disabling the form model disables its whole window, and enabling it restores the window.
  editor().SetEnabled(false);
  EXPECT_FALSE(renderer->Window(editor())->isEnabled());
  editor().SetEnabled(true);
  EXPECT_TRUE(renderer->Window(editor())->isEnabled());
}

// --- Message dialogs of the Qt platform ------------------------------------

// Acts on the next modal dialog once it is open.
class WhenDialogOpens {
 public:
  // The modal dialog runs its own event loop, so a timer started beforehand keeps firing inside
  // it. Every 5 ms the timer checks whether the active modal widget is a QMessageBox; when one is
  // found, polling stops and the action runs exactly once. The lambda captures this, so the object
  // must stay alive until the dialog call returns.
  explicit WhenDialogOpens(std::function<void(QMessageBox&)> action) : action_(std::move(action)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        poll_.stop();
        action_(*box);
      }
    });
    poll_.start(5);
  }

 private:
  std::function<void(QMessageBox&)> action_;
  QTimer poll_;
};

enum class Gesture { Escape, CloseBox, Return };

void Perform(QMessageBox& box, Gesture g) {
  switch (g) {
    case Gesture::Escape: QTest::keyClick(&box, Qt::Key_Escape); break;
    case Gesture::Return: {
      // Return is sent to the focused widget, normally the default button, or to the box when
      // nothing has focus.
      QWidget* focus = box.focusWidget() ? box.focusWidget() : &box;
      QTest::keyClick(focus, Qt::Key_Return);
      break;
    }
    // Closing the window handle stands in for the window manager's close box.
    case Gesture::CloseBox: box.windowHandle()->close(); break;
  }
}

TEST(QtMessageDialog, EscapeReturnAndCloseBoxAnswers) {
  struct Case {
    unsigned buttons;
    Gesture gesture;
    ModalResult expected;
  };
  // Escape answers Cancel when Cancel is offered, No with Yes/No, and OK with OK alone. The close
  // box always answers Cancel. Return answers Yes, except OK when all four buttons are offered.
  const Case cases[] = {
      {mbYes | mbNo | mbCancel, Gesture::Escape, ModalResult::Cancel},
      {mbYes | mbNo | mbCancel, Gesture::CloseBox, ModalResult::Cancel},
      {mbYes | mbNo | mbCancel, Gesture::Return, ModalResult::Yes},
      {mbYes | mbNo, Gesture::Escape, ModalResult::No},
      {mbYes | mbNo, Gesture::CloseBox, ModalResult::Cancel},
      {mbYes | mbNo, Gesture::Return, ModalResult::Yes},
      {mbOK, Gesture::Escape, ModalResult::OK},
      {mbOK, Gesture::CloseBox, ModalResult::Cancel},
      {mbOK, Gesture::Return, ModalResult::OK},
      {mbYes | mbNo | mbOK | mbCancel, Gesture::Return, ModalResult::OK},
  };
  platform::QtPlatform platform;
  for (const Case& c : cases) {
    // The watcher is created before the call so that it polls inside the dialog's loop; it is
    // destroyed at the end of each pass.
    WhenDialogOpens act([&](QMessageBox& box) { Perform(box, c.gesture); });
    EXPECT_EQ(platform.MessageDialog("x", MsgType::Confirmation, c.buttons), c.expected)
        << "buttons " << c.buttons << " gesture " << static_cast<int>(c.gesture);
  }
}

TEST(QtMessageDialog, TitleIconTextAndButtonsInOrder) {
  struct Case {
    MsgType type;
    const char* title;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {MsgType::Warning, "警告", QMessageBox::Warning},
      {MsgType::Error, "ｴﾗｰ", QMessageBox::Critical},
      {MsgType::Information, "情報", QMessageBox::Information},
      {MsgType::Confirmation, "確認", QMessageBox::Question},
  };
  platform::QtPlatform platform;
  for (const Case& c : cases) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList labels;
    WhenDialogOpens act([&](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      icon = box.icon();
      QList<QAbstractButton*> buttons = box.buttons();
      // The buttons are sorted by x, so labels come out in their on-screen left-to-right order.
      std::sort(buttons.begin(), buttons.end(),
                [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
      for (QAbstractButton* b : buttons) labels << b->text();
      // Escape closes the box so that MessageDialog returns and the loop can go on.
      QTest::keyClick(&box, Qt::Key_Escape);
    });
    // The text has a CR LF between its two lines, which must show as a single line break.
    platform.MessageDialog(ui::Sj("保存しました\r\n登録しますか？"), c.type, mbYes | mbNo | mbOK | mbCancel);
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(text, QString::fromUtf8("保存しました\n登録しますか？"));  // CR LF breaks the line
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("はい(&Y)"), QString::fromUtf8("いいえ(&N)"), "OK",
                                   QString::fromUtf8("ｷｬﾝｾﾙ")}));
  }
}

TEST(QtMessageDialog, ErrorBoxHasStopIconOneOkAndTheCaption) {
  platform::QtPlatform platform;
  // Every gesture must close the error box, which has only OK, so that ErrorBox returns.
  for (Gesture g : {Gesture::Escape, Gesture::CloseBox, Gesture::Return}) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList labels;
    WhenDialogOpens act([&](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      icon = box.icon();
      for (QAbstractButton* b : box.buttons()) labels << b->text();
      Perform(box, g);
    });
    platform.ErrorBox(ui::Sj("ファイルが作成できません."), "schedule-editor");  // returns: the box closed
    EXPECT_EQ(title, "schedule-editor");
    EXPECT_EQ(text, QString::fromUtf8("ファイルが作成できません."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(labels, QStringList{"OK"});
  }
}

TEST_F(RendererTest, TimerTicksReachTheModelWhileADialogIsOpen) {
  // The dialog is closed by the third tick that arrives while it is open,
  // so the test waits for ticks, not for a time; only if none came would
  // the long fallback close it, and the count below fails.
  int ticks = 0;
  int ticks_in_dialog = 0;
  QMessageBox* open_box = nullptr;
  // Ticks are counted always, and counted separately once a box is open. The third tick inside the
  // dialog presses Escape to close it.
  main().Timer1.on_timer = [&] {
    ++ticks;
    if (!open_box) return;
    if (++ticks_in_dialog == 3) QTest::keyClick(open_box, Qt::Key_Escape);
  };
  // A 10 ms interval gives three ticks well within the 30 s fallback.
  main().Timer1.SetInterval(10);
  platform::QtPlatform platform;
  WhenDialogOpens act([&](QMessageBox& box) {
    open_box = &box;
    // The fallback is parented to the box, so it is dropped when the box goes.
    QTimer::singleShot(30000, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
  });
  platform.MessageDialog("x", MsgType::Information, mbOK);
  // Reset after the dialog returns, so later ticks never touch the destroyed box.
  open_box = nullptr;
  EXPECT_GE(ticks_in_dialog, 3);
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is the default, but a QT_QPA_PLATFORM already set in the environment is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The QApplication must exist before any test builds widgets, and it lives until all tests have
  // run.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
