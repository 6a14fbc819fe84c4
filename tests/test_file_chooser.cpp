// The program file chooser on a real folder tree in the temporary directory:
// drives, folders, files, the composed path, accept and leave, and the
// editor's browse buttons.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/harness/program_fixture.h"
#include "ui/chooser_controls.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Bytes of 表 in CP932: the second byte has the code of "\".
const std::string kHyo = "\x95\x5C";

#ifndef _WIN32
// Fixture that builds a small tree under the temporary directory before the program starts. It
// holds a folder with a subfolder, an upper-case .EXE, a text file and a dot file; a folder named
// by one double-byte character; a hidden folder; and one file at the top.
class FileChooserTest : public ProgramTest {
 protected:
  // The order matters. All entries are created first, then root is read from the fake's current
  // directory, and only then does Restart build the program, so the chooser's first listing sees
  // everything made here.
  void SetUp() override {
    // create_directories makes tools and tools/sub in one call; sub appears only in the tree,
    // never in the file list.
    fs::create_directories(dir.path() + "/tools/sub");
    dir.Write("tools/Backup.EXE", "x");
    dir.Write("tools/readme.txt", "x");
    // A dot file, which the file list is expected to leave out.
    dir.Write("tools/.hidden", "x");
    // The folder name is written here in UTF-8; the tests reach it in CP932 through kHyo, whose
    // second byte equals the backslash code.
    fs::create_directories(dir.path() + "/表");
    dir.Write("表/a.exe", "x");
    // A hidden folder, left out of the tree unless it lies on the way to the current folder.
    fs::create_directories(dir.path() + "/.secret");
    dir.Write("top.exe", "x");
    // root comes from the fake platform rather than dir.path(), so it has the same form the
    // chooser reports and compares equal to the tree's and list's directories.
    root = fake.GetCurrentDir();
    Restart();  // the chooser reads the folder as it now is
  }

  // A path below the temporary directory, CP932 (name given in UTF-8).
  std::string At(std::string_view utf8) const { return root + "/" + Sj(utf8); }

  // Shorthands for the chooser's outline, file list, drive box and the text of its path edit, so
  // the tests read as user actions.
  ui::DirectoryOutline& tree() { return chooser().Dirline; }
  ui::FileListBox& files() { return chooser().FileLBox; }
  ui::DriveComboBox& drives() { return chooser().DriveCBox; }
  std::string pass() { return chooser().Pass_Edit.text(); }

  // Gives the position of a name in the current file list, for Select and DoubleClick. A missing
  // name fails the test but still returns items.size(), which is one past the last item.
  int IndexOf(const std::string& name) {
    const auto& items = files().items();
    auto it = std::find(items.begin(), items.end(), name);
    EXPECT_NE(it, items.end()) << name;
    return static_cast<int>(it - items.begin());
  }

  // Opening always goes through an editor browse button. The click records the row in BrowseRow,
  // shows the chooser and disables the editor.
  void OpenFor(ui::Button& browse) { browse.Click(); }

  // Every program and argument edit of the editor.
  std::vector<std::string> EditorTexts() {
    // Collects the program edit and then the argument edit of each of rows 1 to 5, ten strings in
    // all, so a test can compare every edit before and after an action.
    std::vector<std::string> texts;
    // Rows are numbered from 1; only indexes 1 to 5 of jikko_Edit and sw_Edit are read.
    for (int row = 1; row <= 5; ++row) {
      texts.push_back(editor().jikko_Edit[row]->text());
      texts.push_back(editor().sw_Edit[row]->text());
    }
    return texts;
  }

  std::string root;  // the temporary directory, CP932
};

// Right after start, and before any browsing, the chooser exists but is hidden. It sits on drive
// "/" with the fake's current folder as its folder. With no file chosen, the path edit holds the
// bare folder with no trailing separator. The file list shows only top.exe, because folders, the
// dot file and the hidden folder are all left out.
TEST_F(FileChooserTest, StartsOnTheCurrentFolderWithTheBareFolderInThePathEdit) {
  EXPECT_EQ(chooser().caption(), Sj("ファイル選択画面"));
  EXPECT_EQ(chooser().width(), 471);
  EXPECT_EQ(chooser().height(), 331);
  EXPECT_EQ(chooser().MsgL.caption(), Sj("設定するファイルを選択してください"));
  EXPECT_EQ(tree().directory(), root);
  EXPECT_EQ(tree().drive(), "/");
  EXPECT_EQ(drives().drive(), "/");
  EXPECT_EQ(drives().drives().front(), "/");
  EXPECT_EQ(chooser().ChosenDir, root);
  EXPECT_EQ(chooser().ChosenFile, "");
  EXPECT_EQ(pass(), root);
  EXPECT_EQ(files().directory(), root);
  EXPECT_EQ(files().items(), std::vector<std::string>{"top.exe"});
  // The path edit only displays what the tree and list compose; the user cannot type into it.
  EXPECT_TRUE(chooser().Pass_Edit.read_only());
  EXPECT_FALSE(chooser().visible());
}

// The table keeps each expected rectangle, tab order and font height next to its control. The
// control's name in the failure message tells which row failed.
TEST_F(FileChooserTest, ControlsArePlacedWithTheirCaptionsFontsAndTabOrder) {
  struct Row { ui::Control& c; ui::Rect place; int tab; int font; };
  Row rows[] = {{chooser().MsgL, {13, 8, 179, 12}, -1, 0},
                {chooser().oK_Btn, {291, 5, 75, 20}, 4, 0},
                {chooser().Button1, {371, 5, 75, 20}, 5, 0},
                {chooser().Pass_Edit, {13, 31, 436, 21}, 3, 13},
                {tree(), {13, 56, 212, 209}, 1, 13},
                {files(), {237, 56, 212, 233}, 2, 13},
                {drives(), {13, 272, 212, 18}, 0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.c.rect(), r.place) << r.c.name();
    EXPECT_EQ(r.c.tab_order(), r.tab) << r.c.name();
    EXPECT_EQ(r.c.font_height(), r.font) << r.c.name();
  }
  EXPECT_EQ(chooser().oK_Btn.caption(), Sj("ＯＫ"));
  EXPECT_EQ(chooser().Button1.caption(), Sj("キャンセル"));
  EXPECT_EQ(chooser().font_name(), Sj("ＭＳ Ｐゴシック"));
  EXPECT_EQ(chooser().font_height(), 12);
  EXPECT_EQ(tree().item_height(), 16);
  EXPECT_EQ(files().item_height(), 13);
}

// sansyo_Btn4 records row 4; the editor stays disabled until the chooser is left.
TEST_F(FileChooserTest, BrowseButtonShowsTheChooserAndDisablesTheEditor) {
  editor().Show();
  OpenFor(editor().sansyo_Btn4);
  EXPECT_EQ(editor().BrowseRow, 4);
  EXPECT_TRUE(chooser().visible());
  EXPECT_FALSE(editor().enabled());
}

// After moving, the path edit ends in a separator, unlike the bare folder shown at start. The
// current directory follows the tree, and nothing is selected: item_index is -1 and ChosenFile is
// empty. OK then copies the folder path, trailing "/" included, into row 1's program edit.
TEST_F(FileChooserTest, MovingToAFolderListsItsVisibleFilesWithNothingSelected) {
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  EXPECT_EQ(tree().directory(), At("tools"));
  EXPECT_EQ(chooser().ChosenDir, At("tools"));
  EXPECT_EQ(pass(), At("tools") + "/");
  EXPECT_EQ(files().directory(), At("tools"));
  // Hidden files and folders are left out; names keep their letter case.
  EXPECT_EQ(files().items(), (std::vector<std::string>{"Backup.EXE", "readme.txt"}));
  EXPECT_EQ(files().item_index(), -1);
  EXPECT_EQ(chooser().ChosenFile, "");
  // Selecting a folder in the tree also changes the process's current directory, as the fake
  // records it.
  EXPECT_EQ(fake.GetCurrentDir(), At("tools"));

  chooser().oK_Btn.Click();
  EXPECT_EQ(editor().jikko1_Edit.text(), At("tools") + "/");
  EXPECT_TRUE(editor().enabled());
  EXPECT_FALSE(chooser().visible());
  EXPECT_TRUE(fake.error_boxes.empty());
}

// Expanding the selected root node yields its child folders in order: tools, then the double-byte
// folder by its CP932 bytes. .secret and all files are absent.
TEST_F(FileChooserTest, TheTreeShowsFoldersButNotHiddenOnes) {
  std::vector<std::string> names;
  for (const auto& child : tree().Expand(*tree().selected())) names.push_back(child->name);
  EXPECT_EQ(names, (std::vector<std::string>{"tools", kHyo}));
}

// file_name gives the full path, and the path edit shows folder, one separator and name, for
// example root + "/tools/Backup.EXE". ChosenFile keeps only the name.
TEST_F(FileChooserTest, SelectingAFileComposesFolderSeparatorAndName) {
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  files().Select(IndexOf("Backup.EXE"));
  EXPECT_EQ(files().file_name(), At("tools/Backup.EXE"));
  EXPECT_EQ(chooser().ChosenFile, "Backup.EXE");
  EXPECT_EQ(pass(), At("tools/Backup.EXE"));
}

// With "/" as the separator, a colon is no drive mark, so "a:b.sh" is not cut at the colon.
TEST_F(FileChooserTest, AFileNameWithAColonIsKeptWhole) {
  dir.Write("tools/a:b.sh", "x");
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  files().Select(IndexOf("a:b.sh"));
  EXPECT_EQ(pass(), At("tools/a:b.sh"));
}

// kHyo ends with byte 0x5C, which a byte-wise check would take for a separator and so add none.
// Stepping by whole characters, the chooser still adds "/" after the folder and again before
// a.exe.
TEST_F(FileChooserTest, FolderEndingInADoubleByteCharacterWithATrailByteLikeABackslashGetsASeparator) {
  OpenFor(editor().sansyo_Btn1);
  tree().Select(root + "/" + kHyo);
  EXPECT_EQ(pass(), root + "/" + kHyo + "/");
  files().Select(IndexOf("a.exe"));
  EXPECT_EQ(pass(), root + "/" + kHyo + "/a.exe");
}

// A double click both selects the file and does what OK does for row 2: it copies the full path,
// hides the chooser and enables the editor.
TEST_F(FileChooserTest, DoubleClickSelectsTheFileAndAccepts) {
  editor().Show();
  OpenFor(editor().sansyo_Btn2);
  tree().Select(At("tools"));
  files().DoubleClick(IndexOf("readme.txt"));
  EXPECT_EQ(editor().jikko2_Edit.text(), At("tools/readme.txt"));
  EXPECT_EQ(chooser().ChosenFile, "readme.txt");
  EXPECT_FALSE(chooser().visible());
  EXPECT_TRUE(editor().enabled());
}

TEST_F(FileChooserTest, OkFillsOnlyTheProgramEditOfTheRecordedRow) {
  // Index 0 is nullptr so that the array index equals the row number.
  ui::Button* browse[] = {nullptr, &editor().sansyo_Btn1, &editor().sansyo_Btn2, &editor().sansyoBtn3,
                          &editor().sansyo_Btn4, &editor().sansyo_Btn5};
  // For each row, every edit is reset first. Afterwards only the clicked row's program edit may
  // hold the path, and no argument edit is ever touched.
  for (int row = 1; row <= 5; ++row) {
    for (int r = 1; r <= 5; ++r) {
      editor().jikko_Edit[r]->SetText("old");
      editor().sw_Edit[r]->SetText("args");
    }
    OpenFor(*browse[row]);
    tree().Select(At("tools"));
    files().Select(IndexOf("Backup.EXE"));
    chooser().oK_Btn.Click();
    for (int r = 1; r <= 5; ++r) {
      // The streamed row and r pinpoint which pass and which edit failed.
      EXPECT_EQ(editor().jikko_Edit[r]->text(), r == row ? At("tools/Backup.EXE") : "old") << row << " " << r;
      EXPECT_EQ(editor().sw_Edit[r]->text(), "args") << row << " " << r;
    }
    EXPECT_TRUE(editor().enabled());
    EXPECT_FALSE(chooser().visible());
  }
}

// BrowseRow is set directly to 7, outside 1 to 5, and the chooser is shown without a browse
// button. OK must then change none of the ten edits, yet still re-enable the editor and hide the
// chooser.
TEST_F(FileChooserTest, OkWithAnUnknownRowCopiesNothingButEnablesTheEditor) {
  const auto before = EditorTexts();
  editor().BrowseRow = 7;
  chooser().Show();
  editor().SetEnabled(false);
  chooser().oK_Btn.Click();
  EXPECT_EQ(EditorTexts(), before);
  EXPECT_TRUE(editor().enabled());
  EXPECT_FALSE(chooser().visible());
}

// One pass uses Button1 and one uses the close box. Both must leave every edit as it was, even
// with a file selected.
TEST_F(FileChooserTest, CancelAndTheCloseBoxChangeNoEditAndEnableTheEditor) {
  for (bool close_box : {false, true}) {
    editor().jikko3_Edit.SetText("keep");
    OpenFor(editor().sansyoBtn3);
    tree().Select(At("tools"));
    files().Select(IndexOf("Backup.EXE"));
    const auto before = EditorTexts();
    if (close_box) {
      chooser().CloseBox();
    } else {
      chooser().Button1.Click();
    }
    EXPECT_EQ(EditorTexts(), before) << close_box;
    EXPECT_EQ(editor().jikko3_Edit.text(), "keep");
    EXPECT_TRUE(editor().enabled()) << close_box;
    EXPECT_FALSE(chooser().visible()) << close_box;
    // Going back to root resets the tree, so the second pass starts from the same folder as the
    // first.
    tree().Select(root);
  }
}

// The chooser keeps its folder, selected file and path edit between showings. Opening from row 2
// after accepting for row 5 shows readme.txt still selected, so OK writes it into row 2 as well,
// and row 5 keeps its earlier copy.
TEST_F(FileChooserTest, OpeningForAnotherRowKeepsThePathLastShown) {
  OpenFor(editor().sansyo_Btn5);
  tree().Select(At("tools"));
  files().Select(IndexOf("readme.txt"));
  chooser().oK_Btn.Click();
  OpenFor(editor().sansyo_Btn2);
  EXPECT_EQ(pass(), At("tools/readme.txt"));
  EXPECT_EQ(files().item_index(), IndexOf("readme.txt"));
  chooser().oK_Btn.Click();
  EXPECT_EQ(editor().jikko2_Edit.text(), At("tools/readme.txt"));
  EXPECT_EQ(editor().jikko5_Edit.text(), At("tools/readme.txt"));
}

// FormDestroy alone must re-enable the editor, so the editor is not left disabled when the chooser
// goes away while open.
TEST_F(FileChooserTest, TheChooserGoingAwayAtProgramEndEnablesTheEditor) {
  OpenFor(editor().sansyo_Btn1);
  ASSERT_FALSE(editor().enabled());
  chooser().FormDestroy();
  EXPECT_TRUE(editor().enabled());
}

// Two drives, the second marked unreadable in the fake. Restart is needed so that the drive box is
// built from this list. The events are cleared just before the switch, so only what the switch
// causes is checked.
TEST_F(FileChooserTest, AnUnreadableDriveShowsTheErrorOnceAndReturnsToThePreviousDrive) {
  const std::string cdrom = At("cdrom");
  fake.drives = std::vector<std::string>{"/", cdrom};
  fake.unreadable_drives = {cdrom};
  Restart();
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  files().Select(IndexOf("Backup.EXE"));
  const auto items = files().items();
  fake.events.clear();

  drives().Select(1);

  // Exactly one error dialog with only an OK button, and no error box. Everything returns to "/"
  // and tools with the same items. The path edit, however, shows the bare folder without the
  // separator or the selected file.
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, Sj("無効なドライブが指定されました"));
  EXPECT_EQ(fake.dialogs[0].type, platform::MsgType::Error);
  EXPECT_EQ(fake.dialogs[0].buttons, unsigned{platform::mbOK});
  // One alert: the beep that precedes the dialog.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog"}));
  EXPECT_EQ(drives().drive(), "/");
  EXPECT_EQ(tree().drive(), "/");
  EXPECT_EQ(tree().directory(), At("tools"));
  EXPECT_EQ(files().directory(), At("tools"));
  EXPECT_EQ(files().items(), items);
  EXPECT_EQ(pass(), At("tools"));
  EXPECT_TRUE(fake.error_boxes.empty());
}

// Each drive remembers its own folder. Switching to disk starts at the disk's root and makes it
// the current directory. After moving to disk/bin and back to "/", the tree returns to tools, and
// selecting disk again returns to bin.
TEST_F(FileChooserTest, AnotherDriveStartsOnItsCurrentFolderAndTheFirstDriveKeepsItsOwn) {
  fs::create_directories(dir.path() + "/disk/bin");
  dir.Write("disk/x.exe", "x");
  const std::string disk = At("disk");
  fake.drives = std::vector<std::string>{"/", disk};
  Restart();
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));

  drives().Select(1);
  EXPECT_EQ(tree().drive(), disk);
  EXPECT_EQ(tree().directory(), disk);
  // A drive root also gets a separator in the path edit: disk + "/".
  EXPECT_EQ(pass(), disk + "/");
  EXPECT_EQ(files().items(), std::vector<std::string>{"x.exe"});
  EXPECT_EQ(fake.GetCurrentDir(), disk);
  tree().Select(disk + "/bin");
  EXPECT_EQ(pass(), disk + "/bin/");

  drives().Select(0);
  EXPECT_EQ(tree().drive(), "/");
  EXPECT_EQ(tree().directory(), At("tools"));
  EXPECT_EQ(pass(), At("tools") + "/");

  drives().Select(1);
  EXPECT_EQ(tree().directory(), disk + "/bin");
  EXPECT_TRUE(fake.dialogs.empty());
}

// Expanding root makes gone a node in the tree, and removing it on disk afterwards makes selecting
// it fail. The failure goes to the error box, captioned with the program's name. ChosenDir and the
// bare path edit take the new path, while the file list stays on root with its old items.
TEST_F(FileChooserTest, AFolderRemovedMeanwhileGoesToTheErrorBoxAndTheListStaysWhereItWas) {
  fs::create_directories(dir.path() + "/gone");
  Restart();
  OpenFor(editor().sansyo_Btn1);
  tree().Expand(*tree().selected());  // the user opens the folder: "gone" is shown
  const auto items = files().items();
  fs::remove(dir.path() + "/gone");

  tree().Select(At("gone"));

  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, Sj("フォルダ「") + At("gone") + Sj("」に移動できません."));
  EXPECT_EQ(fake.error_boxes[0].caption, "schedule-editor");
  EXPECT_EQ(chooser().ChosenDir, At("gone"));
  EXPECT_EQ(pass(), At("gone"));
  EXPECT_EQ(files().directory(), root);
  EXPECT_EQ(files().items(), items);
  EXPECT_TRUE(fake.dialogs.empty());
}

// WorkDir holds root from the start; RestoreWorkDir puts the current directory back after browsing
// has moved it.
TEST_F(FileChooserTest, BrowsingChangesTheCurrentDirectoryAndTheEditorRestoresIt) {
  ASSERT_EQ(editor().WorkDir, root);
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  EXPECT_EQ(fake.GetCurrentDir(), At("tools"));
  editor().RestoreWorkDir();
  EXPECT_EQ(fake.GetCurrentDir(), root);
}

// A disabled chooser ignores tree and list gestures: the tree stays on root and nothing becomes
// selected.
TEST_F(FileChooserTest, GesturesOnADisabledChooserDoNothing) {
  chooser().Show();
  chooser().SetEnabled(false);
  tree().Select(At("tools"));
  files().Select(0);
  EXPECT_EQ(tree().directory(), root);
  EXPECT_EQ(files().item_index(), -1);
}

// --- Reading again: each showing and F5 -------------------------------------------

// What the user sees of the tree: every folder read so far, as paths.
std::vector<std::string> ReadFolders(const ui::DirectoryOutline::Node& node) {
  // Walks depth-first, each folder followed by its read subfolders. A folder that was never read
  // has no children, so nothing below it appears.
  std::vector<std::string> paths;
  for (const auto& child : node.children) {
    paths.push_back(child->path);
    for (std::string& p : ReadFolders(*child)) paths.push_back(std::move(p));
  }
  return paths;
}

bool Holds(const std::vector<std::string>& v, const std::string& s) {
  // Linear membership test, used for both file names and folder paths.
  return std::find(v.begin(), v.end(), s) != v.end();
}

// After Cancel, the disk changes while the chooser is hidden, and RestoreWorkDir moves the current
// directory back to root. Showing again from another row rereads both the list and the tree.
// readme.txt stays selected, now at index 2 instead of 1 because Added.exe sorts first, and the
// current directory is not moved to tools.
TEST_F(FileChooserTest, ShowingAgainListsWhatIsThereAndKeepsTheSelectedFile) {
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  tree().Expand(*tree().selected());  // the user opens it
  files().Select(IndexOf("readme.txt"));
  chooser().Button1.Click();
  // While it is closed: a file and a folder come, the tree's open folder gains one.
  dir.Write("tools/Added.exe", "x");
  fs::create_directories(dir.path() + "/tools/newdir");
  fs::create_directories(dir.path() + "/later");
  editor().RestoreWorkDir();

  OpenFor(editor().sansyo_Btn2);
  EXPECT_EQ(files().items(), (std::vector<std::string>{"Added.exe", "Backup.EXE", "readme.txt"}));
  EXPECT_EQ(files().item_index(), IndexOf("readme.txt"));
  EXPECT_EQ(pass(), At("tools/readme.txt"));
  EXPECT_EQ(chooser().ChosenFile, "readme.txt");
  EXPECT_EQ(tree().directory(), At("tools"));
  const auto folders = ReadFolders(tree().root());
  EXPECT_TRUE(Holds(folders, At("tools/newdir")));
  EXPECT_TRUE(Holds(folders, At("later")));
  EXPECT_TRUE(Holds(folders, At("tools/sub")));
  // Reading is not moving: the current directory stays where the editor put it.
  EXPECT_EQ(fake.GetCurrentDir(), root);
  EXPECT_TRUE(fake.error_boxes.empty());
  chooser().oK_Btn.Click();
  EXPECT_EQ(editor().jikko2_Edit.text(), At("tools/readme.txt"));
}

// When the selected file disappears while the chooser is hidden, the selection is cleared and the
// path edit falls back to the folder with its separator.
TEST_F(FileChooserTest, ASelectedFileThatWentLeavesNothingSelectedAndThePathEditOnTheFolder) {
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  files().Select(IndexOf("Backup.EXE"));
  chooser().Button1.Click();
  fs::remove(dir.path() + "/tools/Backup.EXE");

  OpenFor(editor().sansyo_Btn1);
  EXPECT_EQ(files().items(), std::vector<std::string>{"readme.txt"});
  EXPECT_EQ(files().item_index(), -1);
  EXPECT_EQ(chooser().ChosenFile, "");
  EXPECT_EQ(pass(), At("tools") + "/");
}

// The open folder deep and its parent sub are removed while the chooser is hidden. On the next
// showing, the tree drops both and settles on the nearest remaining folder, tools, with its files
// listed. No error box or dialog appears, unlike when the user picks a folder that is gone.
TEST_F(FileChooserTest, ARemovedFolderDisappearsAndTheChooserMovesUpFromIt) {
  fs::create_directories(dir.path() + "/tools/sub/deep");
  dir.Write("tools/sub/deep/x.exe", "x");
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools/sub/deep"));
  ASSERT_EQ(files().items(), std::vector<std::string>{"x.exe"});
  chooser().Button1.Click();
  fs::remove_all(dir.path() + "/tools/sub");

  OpenFor(editor().sansyo_Btn1);
  const auto folders = ReadFolders(tree().root());
  EXPECT_FALSE(Holds(folders, At("tools/sub")));
  EXPECT_FALSE(Holds(folders, At("tools/sub/deep")));
  EXPECT_TRUE(Holds(folders, At("tools")));
  // The nearest folder still there, and the list with it: no error.
  EXPECT_EQ(tree().directory(), At("tools"));
  EXPECT_EQ(chooser().ChosenDir, At("tools"));
  EXPECT_EQ(files().directory(), At("tools"));
  EXPECT_EQ(files().items(), (std::vector<std::string>{"Backup.EXE", "readme.txt"}));
  EXPECT_EQ(pass(), At("tools") + "/");
  EXPECT_TRUE(fake.error_boxes.empty());
  EXPECT_TRUE(fake.dialogs.empty());
}

// F5 on an open, enabled chooser rereads the file list and the expanded tree, and leaves the path
// edit on the folder.
TEST_F(FileChooserTest, F5ReadsAgainWhileTheChooserIsOpen) {
  OpenFor(editor().sansyo_Btn1);
  tree().Select(At("tools"));
  tree().Expand(*tree().selected());
  dir.Write("tools/fresh.sh", "x");
  fs::create_directories(dir.path() + "/tools/made");
  EXPECT_FALSE(Holds(files().items(), "fresh.sh"));

  chooser().KeyDown(ui::Key::F5);
  EXPECT_TRUE(Holds(files().items(), "fresh.sh"));
  EXPECT_TRUE(Holds(ReadFolders(tree().root()), At("tools/made")));
  EXPECT_EQ(pass(), At("tools") + "/");

  // Other keys, and F5 on a hidden or disabled chooser, read nothing.
  dir.Write("tools/later.sh", "x");
  // The Up key, F5 while disabled, and F5 after Cancel has hidden the chooser must each read
  // nothing; the one check at the end covers all three.
  chooser().KeyDown(ui::Key::Up);
  chooser().SetEnabled(false);
  chooser().KeyDown(ui::Key::F5);
  chooser().SetEnabled(true);
  chooser().Button1.Click();
  chooser().KeyDown(ui::Key::F5);
  EXPECT_FALSE(Holds(files().items(), "later.sh"));
}

// Restart with one drive, then the fake gains usb before the first showing. Showing rereads the
// drive list and keeps "/" selected; after usb is removed, the next showing lists "/" alone.
TEST_F(FileChooserTest, ShowingReadsTheDrivesAndKeepsTheDrive) {
  const std::string usb = At("usb");
  fs::create_directories(dir.path() + "/usb");
  fake.drives = std::vector<std::string>{"/"};
  Restart();
  fake.drives = std::vector<std::string>{"/", usb};
  OpenFor(editor().sansyo_Btn1);
  EXPECT_EQ(drives().drives(), (std::vector<std::string>{"/", usb}));
  EXPECT_EQ(drives().drive(), "/");
  chooser().Button1.Click();
  fake.drives = std::vector<std::string>{"/"};  // unplugged
  OpenFor(editor().sansyo_Btn1);
  EXPECT_EQ(drives().drives(), std::vector<std::string>{"/"});
}

// The old program is destroyed before the process moves into .secret/inner, and a new one is built
// there, so the tree starts inside the hidden folder. .secret stays in the tree because it lies on
// that way.
TEST_F(FileChooserTest, AHiddenFolderOnThePathStaysAndUnopenedFoldersStayUnread) {
  fs::create_directories(dir.path() + "/.secret/inner");
  // The program started in a hidden folder: the tree shows the way there.
  program.reset();
  fs::current_path(dir.path() + "/.secret/inner");
  program = std::make_unique<Program>(fake);
  ASSERT_EQ(tree().directory(), At(".secret/inner"));
  OpenFor(editor().sansyo_Btn1);
  EXPECT_EQ(tree().directory(), At(".secret/inner"));
  EXPECT_TRUE(Holds(ReadFolders(tree().root()), At(".secret")));
  // tools was never opened in this tree: it is listed but not read.
  int tools = 0;
  // selected() is inner, its parent is .secret, and that node's parent is the temporary directory.
  // Among its children, tools must appear exactly once and be unread.
  for (const auto& child : tree().selected()->parent->parent->children) {
    if (child->name != "tools") continue;
    ++tools;
    EXPECT_FALSE(child->read);
  }
  EXPECT_EQ(tools, 1);
}
#else
// Built elsewhere than Linux, the chooser tests are skipped.
TEST(FileChooserTest, OnlyOnLinux) {
  GTEST_SKIP() << "built on Linux folders (dot files hidden, ':' in names, '/' paths); "
                  "the Windows chooser has its own tests in tests/win32";
}
#endif

// --- Path rules ----------------------------------------------------------------

TEST(ChooserPaths, TheLastWholeCharacterDecidesWhetherAFolderEndsInASeparator) {
  // EndsWithSeparator judges by the last whole character. "d:\\" + kHyo is false because its 0x5C
  // is the second byte of a pair, while "d:\\a\x5C" is true because there 0x5C follows single-byte
  // 'a'. The empty path is false.
  struct Case { std::string path; char sep; bool ends; };
  const Case cases[] = {
      {"/", '/', true},
      {"/tmp", '/', false},
      {"/tmp/" + kHyo, '/', false},
      {"", '/', false},
      {"d:\\", '\\', true},
      {"d:\\tools", '\\', false},
      {"d:\\" + kHyo, '\\', false},          // 0x5C is the second byte of 表
      {"d:\\" + kHyo + "\\", '\\', true},
      {"d:\\a\x5C", '\\', true},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::EndsWithSeparator(c.path, c.sep), c.ends) << c.path;
}

// NamePart keeps what follows the last separator, or what follows "d:", and stops at 255 bytes
// without splitting a character. For 254 a's + kHyo, 256 bytes, byte 255 is kHyo's lead byte, so
// only the 254 a's stay. For 253 a's + kHyo, exactly 255 bytes, it stays whole.
TEST(ChooserPaths, TheNamePartStepsOverDoubleByteCharactersAndKeeps255Bytes) {
  struct Case { std::string path; char sep; std::string name; };
  const Case cases[] = {
      {"d:\\tools\\Backup.EXE", '\\', "Backup.EXE"},
      {"d:Backup.EXE", '\\', "Backup.EXE"},
      {"d:\\" + kHyo + "x.exe", '\\', kHyo + "x.exe"},
      {"d:\\" + kHyo + "\\a.exe", '\\', "a.exe"},
      {"/usr/bin/a:b", '/', "a:b"},  // ":" is an ordinary character without drive letters
      {"/usr/bin/", '/', ""},
      {"", '/', ""},
      {"/" + std::string(300, 'a'), '/', std::string(255, 'a')},
      // The 255th byte would be the first half of 表: the character goes whole.
      {"/" + std::string(254, 'a') + kHyo, '/', std::string(254, 'a')},
      {"/" + std::string(253, 'a') + kHyo, '/', std::string(253, 'a') + kHyo},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::NamePart(c.path, c.sep), c.name) << c.path.substr(0, 40);
}

// The longest drive counts only when it is the whole path or is followed by a separator.
// "/homework" starts with "/home" but continues with 'w', so it falls to "/".
TEST(ChooserPaths, APathLiesOnTheLongestDriveThatContainsIt) {
  const std::vector<std::string> drives{"/", "/home", "/media/usb"};
  EXPECT_EQ(ui::DriveOf(drives, "/home/user", '/'), "/home");
  EXPECT_EQ(ui::DriveOf(drives, "/home", '/'), "/home");
  EXPECT_EQ(ui::DriveOf(drives, "/homework", '/'), "/");
  EXPECT_EQ(ui::DriveOf(drives, "/media/usb/x", '/'), "/media/usb");
  EXPECT_EQ(ui::DriveOf(drives, "/", '/'), "/");
}

// "*.*" also matches names with no dot, such as "run". "A.EXE" matches "*.exe" regardless of
// letter case, "readme.*" matches a bare "readme", and "?" stands for one character.
TEST(ChooserPaths, TheAllFilesMaskMatchesNamesWithAndWithoutExtension) {
  EXPECT_TRUE(ui::MatchesMask("run", "*.*"));
  EXPECT_TRUE(ui::MatchesMask("a.tar.gz", "*.*"));
  EXPECT_TRUE(ui::MatchesMask("A.EXE", "*.exe"));
  EXPECT_FALSE(ui::MatchesMask("a.txt", "*.exe"));
  EXPECT_TRUE(ui::MatchesMask("readme", "readme.*"));
  EXPECT_TRUE(ui::MatchesMask("a1.c", "a?.c"));
}

#ifndef _WIN32
// --- The drives and folders of Linux ---------------------------------------------

class LinuxDrives : public ::testing::Test {
 protected:
  TempDir dir;
  FakePlatform platform;  // the POSIX listing underneath
};

TEST_F(LinuxDrives, TheRootComesFirstAndKernelFileSystemsAreLeftOut) {
  // The qualified calls PosixPlatform::Drives and DriveReadable bypass virtual dispatch, so the
  // base class's real listing runs instead of any override in the fake.
  platform::PosixPlatform& posix = platform;
  const auto drives = posix.PosixPlatform::Drives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front(), "/");
  for (const std::string& d : drives) {
    for (const char* area : {"/proc", "/sys", "/dev"}) {
      // rfind(area, 0) == 0 is a starts-with test: no drive may lie under /proc, /sys or /dev, and
      // each must be a directory that stat accepts and that is readable.
      EXPECT_NE(d.rfind(area, 0), 0u) << d;
    }
    struct stat st {};
    EXPECT_TRUE(::stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << d;
    EXPECT_TRUE(posix.PosixPlatform::DriveReadable(d)) << d;
  }
  EXPECT_EQ(std::count(drives.begin(), drives.end(), "/"), 1);
  EXPECT_FALSE(posix.PosixPlatform::DriveReadable(dir.path() + "/no-such-medium"));
}

// Sorting by name bytes fixes the order: ".profile", "folder", "link", then the CP932 name, whose
// lead byte is above ASCII. The link to a folder counts as a folder, the dot file is hidden, and a
// missing directory yields an empty result.
TEST_F(LinuxDrives, AListingMarksFoldersAndHiddenEntriesAndGivesCp932Names) {
  fs::create_directories(dir.path() + "/folder");
  dir.Write("表.exe", "x");
  dir.Write(".profile", "x");
  fs::create_directory_symlink(dir.path() + "/folder", dir.path() + "/link");
  auto entries = platform.ListDirectory(Sj(dir.path()));
  ASSERT_TRUE(entries);
  std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries->size(), 4u);
  struct Want { std::string name; bool is_dir, hidden; };
  const Want want[] = {{".profile", false, true}, {"folder", true, false}, {"link", true, false},
                       {kHyo + ".exe", false, false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((*entries)[i].name, want[i].name);
    EXPECT_EQ((*entries)[i].is_dir, want[i].is_dir) << want[i].name;
    EXPECT_EQ((*entries)[i].hidden, want[i].hidden) << want[i].name;
  }
  EXPECT_FALSE(platform.ListDirectory(Sj(dir.path() + "/none")));
}

#else
TEST(LinuxDrives, OnlyOnLinux) { GTEST_SKIP() << "mount points as drives are the Linux adaptation; Windows drive letters have their own tests"; }
#endif

}  // namespace
