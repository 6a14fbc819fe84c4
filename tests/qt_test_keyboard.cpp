// The program without a mouse and through a screen reader's eyes, on real
// widgets (offscreen): spinner keys, radio arrow keys, and what assistive
// technology is told (role, name, value) through QAccessibleInterface.
// The harness comes before any Qt header: it has a member named like Qt's
// `slots` keyword.
#include "tests/harness/program_fixture.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTreeWidget>
#include <filesystem>
#include <QTest>
#include <functional>
#include <memory>

#include "ui/qt/renderer.h"

using namespace testing_support;

namespace {

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

class KeyboardTest : public ProgramTest {
 protected:
  KeyboardTest() : renderer(std::make_unique<ui::qt::Renderer>(program->Application)) {
    renderer->ShowMainForm();
    main().settei_Btn.Click();
  }
  ~KeyboardTest() override { renderer.reset(); }

  QWidget* W(ui::Control& c) {
    QWidget* w = renderer->Widget(c);
    EXPECT_NE(w, nullptr) << c.name();
    return w;
  }
  QAccessibleInterface* A(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(iface, nullptr);
    return iface;
  }
  // A key pressed on the focused widget; `repeat` marks a held key's repeats.
  static void Press(Qt::Key key, bool repeat = false) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(focus, &press);
  }
  static void Release(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &release);
  }
  // The control's window becomes the active one and the control takes the focus.
  void Focus(ui::Control& c) {
    QWidget* w = W(c);
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::TabFocusReason);
  }

  std::unique_ptr<ui::qt::Renderer> renderer;
};

// --- Spinners from the keyboard ------------------------------------------------

struct StepCase {
  const char* field;     // the spinner's field
  const char* spinner;
  Qt::Key key;
  const char* before;
  const char* after;
};

TEST_F(KeyboardTest, KeysOnTheFieldStepTimesDatesAndCountsAsTheMouseDoes) {
  editor().kidobi_CBox.MouseClick(ui::MouseButton::Left);  // the date is off until the box is on
  const StepCase cases[] = {
      {"kara_Edit", "kara_UD", Qt::Key_Up, "00:00", "00:01"},
      {"kara_Edit", "kara_UD", Qt::Key_Down, "00:00", "23:59"},
      {"kara_Edit", "kara_UD", Qt::Key_PageUp, "23:30", "00:30"},
      {"kara_Edit", "kara_UD", Qt::Key_PageDown, "12:00", "12:00"},  // no big step back
      {"kidobi_Edit", "kidobi_UD", Qt::Key_Up, "12/31", "01/01"},
      {"kidobi_Edit", "kidobi_UD", Qt::Key_Down, "03/01", "02/29"},
      {"kidobi_Edit", "kidobi_UD", Qt::Key_PageUp, "01/31", "02/29"},
      {"kidobi_Edit", "kidobi_UD", Qt::Key_Up, "", "01/01"},  // an empty date is 12/31 first
      {"message_Edit", "message_UD", Qt::Key_Up, "900", "900"},
      {"message_Edit", "message_UD", Qt::Key_Down, "30", "29"},
      {"message_Edit", "message_UD", Qt::Key_PageUp, "871", "3"},
      {"jikansa_Edit2", "jikansa_UD2", Qt::Key_PageUp, "295", "5"},
  };
  editor().dokuritu_CBox2.MouseClick(ui::MouseButton::Left);
  for (const StepCase& c : cases) {
    auto& field = static_cast<ui::Edit&>(*editor().Find(c.field));
    auto& spinner = static_cast<ui::UpDown&>(*editor().Find(c.spinner));
    for (bool on_spinner : {false, true}) {
      field.SetText(c.before);
      // The focus goes to the field, whether the field or its spinner is given it.
      Focus(on_spinner ? static_cast<ui::Control&>(spinner) : field);
      ASSERT_EQ(QApplication::focusWidget(), W(field)) << c.field;
      Press(c.key);
      Release(c.key);
      EXPECT_EQ(field.text(), c.after) << c.field << " " << c.before << " key " << c.key;
      EXPECT_EQ(static_cast<QLineEdit*>(W(field))->text(), QString::fromLatin1(c.after)) << c.field;
    }
  }
  EXPECT_TRUE(fake.error_boxes.empty());
}

TEST_F(KeyboardTest, AClickOnTheArrowsGivesTheFieldTheFocus) {
  QWidget* arrows = W(editor().made_UD);
  QApplication::setActiveWindow(arrows->window());
  QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(arrows->width() / 2, arrows->height() / 4));
  EXPECT_EQ(editor().made_Edit.text(), "00:00");  // 23:59 and one minute up
  EXPECT_EQ(QApplication::focusWidget(), W(editor().made_Edit));
  Press(Qt::Key_Down);
  EXPECT_EQ(editor().made_Edit.text(), "23:59");
  // The field is a tab stop; the arrows are not (they hand on to it).
  EXPECT_TRUE(W(editor().made_Edit)->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(arrows->focusPolicy() & Qt::TabFocus);
}

TEST_F(KeyboardTest, AHeldKeyRepeatsTheStep) {
  editor().kara_Edit.SetText("00:00");
  Focus(editor().kara_Edit);
  Press(Qt::Key_Up);
  for (int i = 0; i < 3; ++i) Press(Qt::Key_Up, /*repeat=*/true);
  Release(Qt::Key_Up);
  EXPECT_EQ(editor().kara_Edit.text(), "00:04");
  Press(Qt::Key_PageUp);
  Press(Qt::Key_PageUp, true);
  EXPECT_EQ(editor().kara_Edit.text(), "02:04");
}

TEST_F(KeyboardTest, AFieldThatCannotBeReadShowsTheErrorBoxAndKeepsItsText) {
  editor().kidobi_CBox.MouseClick(ui::MouseButton::Left);
  struct Case {
    ui::Edit& field;
    const char* text;
    Qt::Key key;
    const char* message;
  };
  const Case cases[] = {
      {editor().kara_Edit, "24:00", Qt::Key_Up, "'24:00' は時刻ではありません."},
      {editor().kara_Edit, "", Qt::Key_PageUp, "'' は時刻ではありません."},
      {editor().kidobi_Edit, "13/01", Qt::Key_Down, "'13/01' は日付ではありません."},
      {editor().kensyutu_Edit, "", Qt::Key_Up, "'' は整数ではありません."},
  };
  for (const Case& c : cases) {
    fake.error_boxes.clear();
    c.field.SetText(c.text);
    Focus(c.field);
    Press(c.key);
    ASSERT_EQ(fake.error_boxes.size(), 1u) << c.text;
    EXPECT_EQ(fake.error_boxes[0].text, Sj(c.message));
    EXPECT_EQ(fake.error_boxes[0].caption, "schedule-editor");
    EXPECT_EQ(c.field.text(), c.text);
  }
}

TEST_F(KeyboardTest, ADisabledSpinnerIgnoresTheKeysAndTypingNeverChangesAField) {
  editor().kara_Edit.SetText("00:00");
  editor().kara_UD.SetEnabled(false);  // the field itself still takes the focus
  Focus(editor().kara_Edit);
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp}) Press(key);
  EXPECT_EQ(editor().kara_Edit.text(), "00:00");
  EXPECT_TRUE(fake.error_boxes.empty());

  editor().kara_UD.SetEnabled(true);
  QTest::keyClicks(W(editor().kara_Edit), "12:34");
  QTest::keyClick(W(editor().kara_Edit), Qt::Key_Backspace);
  EXPECT_EQ(editor().kara_Edit.text(), "00:00");

  // The rules disable field and spinner together: the timer time is off.
  ASSERT_FALSE(editor().timer_UD.enabled());
  editor().timer_UD.KeyDown(ui::Key::Up);
  EXPECT_EQ(editor().timer_Edit.text(), "00:00");
}

// --- Radio buttons from the keyboard --------------------------------------------

TEST_F(KeyboardTest, ArrowKeysInAGroupMoveTheFocusAndChooseWithoutTheRule) {
  editor().PageControl1.SetActivePage(&editor().TabSheet3);
  struct Case {
    ui::RadioButton& from;
    Qt::Key key;
    ui::RadioButton& to;
  };
  TForm1& e = editor();
  const Case cases[] = {
      {e.syuryo3_RBtn, Qt::Key_Down, e.syuryo1_RBtn},  // round the group
      {e.syuryo1_RBtn, Qt::Key_Right, e.syuryo2_RBtn},
      {e.syuryo2_RBtn, Qt::Key_Up, e.syuryo1_RBtn},
      {e.syuryo1_RBtn, Qt::Key_Left, e.syuryo3_RBtn},
      {e.shutdown_RBtn, Qt::Key_Down, e.reboot_RBtn},  // two in the group
  };
  for (const Case& c : cases) {
    c.from.KeyToggle();
    Focus(c.from);
    Press(c.key);
    EXPECT_TRUE(c.to.checked()) << c.from.name() << " " << c.key;
    EXPECT_FALSE(c.from.checked()) << c.from.name();
    EXPECT_TRUE(static_cast<QAbstractButton*>(W(c.to))->isChecked()) << c.to.name();
    EXPECT_EQ(QApplication::focusWidget(), W(c.to)) << c.to.name();
  }
  // No rule ran: the shutdown time stays as the last mouse choice left it.
  ASSERT_TRUE(e.syuryo3_RBtn.checked());
  e.syuryo2_RBtn.MouseClick(ui::MouseButton::Left);
  ASSERT_TRUE(e.syuryo2_Edit.enabled());
  Focus(e.syuryo2_RBtn);
  Press(Qt::Key_Down);
  EXPECT_TRUE(e.syuryo3_RBtn.checked());
  EXPECT_TRUE(e.syuryo2_Edit.enabled());
  EXPECT_TRUE(W(e.syuryo2_UD)->isEnabled());

  // A radio button that takes no input is passed over.
  e.syuryo2_RBtn.SetEnabled(false);
  e.syuryo1_RBtn.KeyToggle();
  Focus(e.syuryo1_RBtn);
  Press(Qt::Key_Down);
  EXPECT_TRUE(e.syuryo3_RBtn.checked());
}

// --- The file chooser: F5 ---------------------------------------------------------

TEST_F(KeyboardTest, F5OnTheChooserReadsAgainAndKeepsOpenFoldersOpen) {
  std::filesystem::create_directories(dir.path() + "/tools/sub");
  dir.Write("tools/a.exe", "x");
  editor().sansyo_Btn1.Click();
  chooser().Dirline.Select(fake.GetCurrentDir() + "/tools");
  auto* tree = static_cast<QTreeWidget*>(W(chooser().Dirline));
  auto* list = static_cast<QListView*>(W(chooser().FileLBox));
  QTreeWidgetItem* tools = tree->currentItem();
  ASSERT_TRUE(tools);
  tools->setExpanded(true);  // the user opens it: its subfolders are read
  ASSERT_EQ(tools->childCount(), 1);
  ASSERT_EQ(list->model()->rowCount(), 1);

  dir.Write("tools/b.exe", "x");
  std::filesystem::create_directories(dir.path() + "/tools/made");
  Focus(chooser().FileLBox);
  Press(Qt::Key_F5);
  EXPECT_EQ(list->model()->rowCount(), 2);
  QTreeWidgetItem* current = tree->currentItem();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->text(0), "tools");
  EXPECT_TRUE(current->isExpanded());
  EXPECT_EQ(current->childCount(), 2);
  EXPECT_TRUE(fake.error_boxes.empty());
}

// --- What assistive technology is told --------------------------------------------

TEST_F(KeyboardTest, ARadioButtonIsARadioButtonNamedByItsCaption) {
  QAccessibleInterface* sokuji = A(W(editor().sokuji_RBtn));
  ASSERT_TRUE(sokuji);
  EXPECT_EQ(sokuji->role(), QAccessible::RadioButton);
  EXPECT_EQ(sokuji->text(QAccessible::Name), U("即時起動"));
  EXPECT_TRUE(sokuji->state().checkable);
  EXPECT_TRUE(sokuji->state().checked);
  QAccessibleInterface* timer = A(W(editor().timer_RBtn));
  EXPECT_FALSE(timer->state().checked);
  // Choosing it through assistive technology is a keyboard choice: no rule.
  ASSERT_TRUE(timer->actionInterface());
  timer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(editor().timer_RBtn.checked());
  EXPECT_TRUE(timer->state().checked);
  EXPECT_FALSE(sokuji->state().checked);
  EXPECT_FALSE(editor().timer_UD.enabled());
  // A check box stays a check box.
  EXPECT_EQ(A(W(editor().ikkai_CBox))->role(), QAccessible::CheckBox);
}

TEST_F(KeyboardTest, AFieldWithItsSpinnerIsOneSpinButtonNamedAsTheFieldWithItsTextAsValue) {
  QAccessibleInterface* spin = A(W(editor().kara_Edit));
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->role(), QAccessible::SpinBox);
  EXPECT_EQ(spin->text(QAccessible::Name), U("開始時刻"));
  EXPECT_EQ(spin->text(QAccessible::Value), "00:00");
  ASSERT_TRUE(spin->textInterface());
  EXPECT_EQ(spin->textInterface()->text(0, spin->textInterface()->characterCount()), "00:00");

  Focus(editor().kara_Edit);
  Press(Qt::Key_Up);
  EXPECT_EQ(spin->text(QAccessible::Value), "00:01");
  ASSERT_TRUE(spin->actionInterface());
  spin->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(editor().kara_Edit.text(), "00:02");
  spin->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  spin->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(spin->text(QAccessible::Value), "00:00");

  // The group holds one spin button per field and no separate arrows.
  QAccessibleInterface* group = A(W(editor().GroupBox3));
  int spin_buttons = 0;
  for (int i = 0; i < group->childCount(); ++i) {
    QAccessibleInterface* child = group->child(i);
    ASSERT_TRUE(child);
    EXPECT_NE(child->object(), W(editor().kara_UD));
    EXPECT_NE(child->object(), W(editor().made_UD));
    if (child->role() == QAccessible::SpinBox) ++spin_buttons;
  }
  EXPECT_EQ(spin_buttons, 3);  // from, until, timer time
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  EXPECT_EQ(group->text(QAccessible::Name), U("起動時間設定"));

  // The count and date fields too; a free edit stays an edit.
  EXPECT_EQ(A(W(editor().message_Edit))->role(), QAccessible::SpinBox);
  EXPECT_EQ(A(W(editor().kidobi_Edit))->text(QAccessible::Name), U("起動日"));
  EXPECT_EQ(A(W(editor().jikko1_Edit))->role(), QAccessible::EditableText);
}

TEST_F(KeyboardTest, NamesUseTheDigitsOfTheVisibleLabels) {
  EXPECT_EQ(static_cast<QLabel*>(W(editor().Label10))->text(), U("ＰＧＭ１"));
  EXPECT_EQ(A(W(editor().jikko1_Edit))->text(QAccessible::Name), U("ＰＧＭ１ 実行ファイル"));
  EXPECT_EQ(A(W(editor().sw1_Edit))->text(QAccessible::Name), U("ＰＧＭ１ 実行時引数"));
  EXPECT_EQ(static_cast<QLabel*>(W(editor().Label13))->text(), U("ＰＧＭ2"));
  EXPECT_EQ(A(W(editor().jikko2_Edit))->text(QAccessible::Name), U("ＰＧＭ2 実行ファイル"));
  EXPECT_EQ(A(W(editor().jikansa_Edit5))->text(QAccessible::Name), U("ＰＧＭ5 時間差（分）"));
}

// Every text of a window's accessible tree, depth first.
void CollectTexts(QAccessibleInterface* iface, std::vector<QString>& out, int depth = 0) {
  if (!iface || depth > 30) return;
  for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
    const QString text = iface->text(t);
    if (!text.isEmpty()) out.push_back(text);
  }
  for (int i = 0; i < iface->childCount(); ++i) CollectTexts(iface->child(i), out, depth + 1);
}

TEST_F(KeyboardTest, WindowsAreFramesAndNoInternalNameReachesAssistiveTechnology) {
  chooser().Show();
  program->Form2->Show();
  for (ui::Form* form : program->Application.forms()) {
    QAccessibleInterface* window = A(renderer->Window(*form));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->role(), QAccessible::Window) << form->name();
    EXPECT_EQ(window->text(QAccessible::Name), QString::fromStdString(ui::ToUtf8(form->caption())));

    std::vector<QString> texts;
    CollectTexts(window, texts);
    EXPECT_GT(texts.size(), 3u) << form->name();
    for (ui::Control* c : form->controls()) {
      const QString name = QString::fromStdString(c->name());
      for (const QString& text : texts) {
        EXPECT_FALSE(text == name || (name.size() > 3 && text.contains(name))) << form->name() << ": " << c->name();
      }
    }
  }
  // The main window's hidden data label: neither its first caption nor a flag.
  QAccessibleInterface* flag = A(W(main().msgL));
  EXPECT_EQ(flag->text(QAccessible::Name), QString());
  main().msgL.SetCaption("1");
  EXPECT_EQ(flag->text(QAccessible::Name), QString());
  // A label that shows is named by what it shows.
  EXPECT_EQ(A(W(editor().kara_Lbl))->text(QAccessible::Name), U("から"));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
