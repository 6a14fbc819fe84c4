// The file chooser's widgets on real Qt widgets (offscreen): user input
// reaches the models' gestures, and the models' changes reach the screen.
// The harness before Qt: Qt's "slots" keyword would hide the fixture's slots().
#include "tests/harness/program_fixture.h"
#include "ui/qt/chooser_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Each test opens the editor's file chooser on a small tree: top.exe at the top, tools holding
// a.exe and b.exe, an empty zeta, and a second drive, the disk folder, holding d.exe.
class ChooserWidgetsTest : public ProgramTest {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() + "/tools");
    fs::create_directories(dir.path() + "/zeta");
    dir.Write("tools/a.exe", "x");
    dir.Write("tools/b.exe", "x");
    dir.Write("top.exe", "x");
    // root is the current directory as the platform reports it; the tests compare paths against
    // it.
    root = fake.GetCurrentDir();
    disk = root + "/disk";
    fs::create_directories(dir.path() + "/disk");
    dir.Write("disk/d.exe", "x");
    // The drive box lists exactly these two entries: "/" first, then the disk folder.
    fake.drives = std::vector<std::string>{"/", disk};
    // The Program is built again only after the drives and files are in place.
    Restart();
    window = std::make_unique<QWidget>();
    // The list's place checked below, 212 by 233 at 237,56, lies inside this size.
    window->resize(471, 331);
    // qobject_cast gives null when a control's widget is not of the expected Qt class, and the
    // assertion below then stops the test.
    drive = qobject_cast<QComboBox*>(ui::qt::CreateChooserWidget(chooser().DriveCBox, window.get()));
    tree = qobject_cast<QTreeWidget*>(ui::qt::CreateChooserWidget(chooser().Dirline, window.get()));
    list = qobject_cast<QListView*>(ui::qt::CreateChooserWidget(chooser().FileLBox, window.get()));
    ASSERT_TRUE(drive && tree && list);
    window->show();
    // The first browse button opens the chooser in the current directory.
    editor().sansyo_Btn1.Click();
  }
  void TearDown() override { window.reset(); }

  // A click at a row's centre lands on that row.
  QPoint RowCenter(int row) { return list->visualRect(list->model()->index(row, 0)).center(); }

  std::string root, disk;
  std::unique_ptr<QWidget> window;
  QComboBox* drive = nullptr;
  QTreeWidget* tree = nullptr;
  QListView* list = nullptr;
};

TEST_F(ChooserWidgetsTest, WidgetsShowTheModelsAndTheirPlaces) {
  EXPECT_EQ(list->geometry(), QRect(237, 56, 212, 233));
  EXPECT_EQ(list->font().pixelSize(), 13);
  // The folders tools, zeta and disk are not listed; the one file, top.exe, is.
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "top.exe");
  ASSERT_EQ(drive->count(), 2);
  EXPECT_EQ(drive->currentText(), "/");
  ASSERT_TRUE(tree->currentItem());
  // The tree's current item carries the last component of the temporary path, not the whole path.
  EXPECT_EQ(tree->currentItem()->text(0).toStdString(), fs::path(dir.path()).filename().string());
}

TEST_F(ChooserWidgetsTest, AFolderChosenByTheProgramIsShownWithItsFiles) {
  chooser().Dirline.Select(root + "/tools");
  EXPECT_EQ(tree->currentItem()->text(0), "tools");
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->index(1, 0).data().toString(), "b.exe");
  // Choosing a folder from code leaves no file selected in the list.
  EXPECT_FALSE(list->selectionModel()->hasSelection());
}

TEST_F(ChooserWidgetsTest, KeyboardInTheTreeMovesTheFolder) {
  chooser().Dirline.Select(root + "/tools");
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Down);  // the next folder, "zeta"
  EXPECT_EQ(chooser().Dirline.directory(), root + "/zeta");
  // With a folder and no file chosen, the path field ends in a separator.
  EXPECT_EQ(chooser().Pass_Edit.text(), root + "/zeta/");
}

TEST_F(ChooserWidgetsTest, AClickOnAFileSelectsItAndADoubleClickAccepts) {
  chooser().Dirline.Select(root + "/tools");
  // Row 1 is b.exe, row 0 a.exe.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCenter(1));
  EXPECT_EQ(chooser().FileLBox.item_index(), 1);
  EXPECT_EQ(chooser().Pass_Edit.text(), root + "/tools/b.exe");

  // The double click puts a.exe's path into the first program field and closes the chooser, which
  // enables the editor again.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCenter(0));
  EXPECT_EQ(editor().jikko1_Edit.text(), root + "/tools/a.exe");
  EXPECT_FALSE(chooser().visible());
  EXPECT_TRUE(editor().enabled());
}

TEST_F(ChooserWidgetsTest, PickingADriveMovesTreeAndList) {
  drive->setFocus();
  // Down in the combo box moves from "/" to the second entry, the disk folder.
  QTest::keyClick(drive, Qt::Key_Down);
  EXPECT_EQ(chooser().DriveCBox.drive(), disk);
  EXPECT_EQ(chooser().Dirline.directory(), disk);
  // The tree's top item becomes the drive itself.
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), disk);
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "d.exe");
}

TEST_F(ChooserWidgetsTest, AnUnreadableDriveGoesBackOnScreenToo) {
  // Marked unreadable, the disk drive fails its check, and one dialog reports it.
  fake.unreadable_drives = {disk};
  drive->setFocus();
  QTest::keyClick(drive, Qt::Key_Down);
  EXPECT_EQ(fake.dialogs.size(), 1u);
  // The combo box shows "/" again, and the tree stays on the temporary directory.
  EXPECT_EQ(drive->currentText(), "/");
  EXPECT_EQ(tree->currentItem()->text(0).toStdString(), fs::path(dir.path()).filename().string());
}

}  // namespace

int main(int argc, char** argv) {
  // Also when the test runner lists the tests, without the test's environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The QApplication must exist before any fixture makes a widget.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
