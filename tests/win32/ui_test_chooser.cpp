// The file chooser's native controls under Wine, driven by real messages:
// the drive combo box (C: and Z:), the folder tree (expanding, choosing, a
// double click on a folder) and the virtual file list (choosing a file, the
// rows the list asks for, and a folder of 100,000 files, whose listing is
// given rather than made on disk).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/program_fixture.h"
#include "ui/win32/renderer.h"
#include "ui/win32/win32_ui.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::wstring ComboText(HWND combo, int i) {
  wchar_t buf[MAX_PATH] = {};
  SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
  return buf;
}

std::wstring TreeText(HWND tree, HTREEITEM item) {
  wchar_t buf[MAX_PATH] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = buf;
  tv.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return buf;
}

// The child of `parent` shown with this text; null when there is none.
HTREEITEM TreeChild(HWND tree, HTREEITEM parent, const std::wstring& text) {
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                             reinterpret_cast<LPARAM>(parent)));
       item; item = reinterpret_cast<HTREEITEM>(
                 SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    if (TreeText(tree, item) == text) return item;
  }
  return nullptr;
}

// The tree's item of a folder path, walked from the root ("c:\" then "users"...).
HTREEITEM TreeItemOf(HWND tree, const fs::path& folder) {
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  bool first = true;
  for (const fs::path& part : folder) {
    if (first) {  // the drive
      first = false;
      continue;
    }
    if (part.wstring() == L"\\" || part.empty()) continue;
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    std::wstring name = part.wstring();
    for (wchar_t& ch : name) ch = static_cast<wchar_t>(towlower(ch));
    item = TreeChild(tree, item, name);
    if (!item) return nullptr;
  }
  return item;
}

// What the list shows in a row: the text it asks its parent for.
std::wstring ListText(HWND list, int row) {
  wchar_t buf[MAX_PATH] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = buf;
  item.cchTextMax = MAX_PATH;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return buf;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A press and release of the left button: the release is queued first, as
// the controls wait for it in their own loop (drag detection) after a press.
void Click(HWND h, LPARAM at) {
  PostMessageW(h, WM_LBUTTONUP, 0, at);
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  MSG msg;
  while (PeekMessageW(&msg, h, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) DispatchMessageW(&msg);
}

void DoubleClick(HWND h, LPARAM at) {
  Click(h, at);
  SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(h, WM_LBUTTONUP, 0, at);
}

void Touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

class ChooserRendererTest : public ProgramTest {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    fs::create_directories(fs::current_path() / L"alpha" / L"inner");
    fs::create_directories(fs::current_path() / L"beta");
    Touch(fs::current_path() / L"alpha" / L"one.exe");
    Touch(fs::current_path() / L"alpha" / L"two.exe");
    Touch(fs::current_path() / L"top.exe");
    Restart();  // the chooser starts in the folder made above
    renderer = std::make_unique<ui::win32::Renderer>(program->Application);
    renderer->ShowMainForm();
    editor().Show();
    editor().sansyo_Btn1.Click();  // the chooser, for row 1
    ASSERT_TRUE(chooser().visible());
    window = renderer->Window(chooser());
    combo = renderer->Handle(chooser().DriveCBox);
    tree = renderer->Handle(chooser().Dirline);
    list = renderer->Handle(chooser().FileLBox);
  }
  void TearDown() override { renderer.reset(); }

  // The notification a tree or list sends its parent, as the native control does.
  void SelectTreeItem(HTREEITEM item) {
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }

  std::unique_ptr<ui::win32::Renderer> renderer;
  HWND window = nullptr, combo = nullptr, tree = nullptr, list = nullptr;
};

TEST_F(ChooserRendererTest, TheDriveBoxListsTheDrivesAndChoosesZAndC) {
  const auto& drives = chooser().DriveCBox.drives();
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(drives.size()));
  int c = -1, z = -1;
  for (size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(ComboText(combo, static_cast<int>(i)), ui::win32::Wide(drives[i]));
    if (drives[i] == "c:\\") c = static_cast<int>(i);
    if (drives[i] == "z:\\") z = static_cast<int>(i);
  }
  ASSERT_GE(c, 0);
  ASSERT_GE(z, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c) << "on the drive of the current folder";
  struct Step { int index; const char* drive; };
  for (const Step& s : {Step{z, "z:\\"}, Step{c, "c:\\"}}) {
    SCOPED_TRACE(s.drive);
    // The user picks the entry: the box changes its selection and tells its parent.
    SendMessageW(combo, CB_SETCURSEL, s.index, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(chooser().DriveCBox.drive(), s.drive);
    EXPECT_EQ(chooser().Dirline.drive(), s.drive);
    auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    EXPECT_EQ(TreeText(tree, root), ui::win32::Wide(s.drive)) << "the tree shows the drive";
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), s.index);
  }
}

TEST_F(ChooserRendererTest, TheTreeOpensAndChoosesFolders) {
  const fs::path here = fs::current_path();
  HTREEITEM item = TreeItemOf(tree, here);
  ASSERT_NE(item, nullptr) << "the current folder is in the tree";
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), item)
      << "and selected";
  // Expanding reads the subfolders (lower case, as the tree reports them).
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  HTREEITEM alpha = TreeChild(tree, item, L"alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_NE(TreeChild(tree, item, L"beta"), nullptr);
  // Choosing a folder: the model moves there and the list shows its files.
  SelectTreeItem(alpha);
  EXPECT_EQ(chooser().Dirline.selected()->name, "alpha");
  EXPECT_TRUE(EndsWith(chooser().Dirline.directory(), "\\alpha"));
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(ListText(list, 0), L"one.exe");
  EXPECT_EQ(ListText(list, 1), L"two.exe");
}

TEST_F(ChooserRendererTest, ADoubleClickOnAFolderOpensIt) {
  const fs::path here = fs::current_path();  // the chooser moves the current folder
  HTREEITEM item = TreeItemOf(tree, here);
  ASSERT_NE(item, nullptr);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  HTREEITEM alpha = TreeChild(tree, item, L"alpha");
  ASSERT_NE(alpha, nullptr);
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(alpha));
  // The middle of the folder's label, in the tree's client coordinates.
  auto middle = [this](HTREEITEM item) {
    RECT r{};
    std::memcpy(&r, &item, sizeof item);  // the item goes in, its rectangle comes out
    EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // The first click chooses the folder; choosing rebuilds the tree (and may
  // scroll it), so the second click goes to the folder's new item.
  Click(tree, middle(alpha));
  EXPECT_EQ(chooser().Dirline.selected()->name, "alpha") << "the folder is chosen";
  alpha = TreeItemOf(tree, here / L"alpha");
  ASSERT_NE(alpha, nullptr);
  const LPARAM at = middle(alpha);
  SendMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(tree, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(chooser().Dirline.selected()->name, "alpha") << "and stays chosen";
  EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(alpha), TVIS_EXPANDED) & TVIS_EXPANDED,
            TVIS_EXPANDED)
      << "and open";
  EXPECT_NE(TreeChild(tree, alpha, L"inner"), nullptr) << "its subfolder shows";
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2) << "its files show";
}

TEST_F(ChooserRendererTest, ChoosingAFileAndADoubleClickOnItFillTheRow) {
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(ListText(list, 0), L"top.exe");
  // A click on the row: the list selects it and tells its parent.
  RECT r{};
  r.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  const LPARAM at = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
  Click(list, at);
  EXPECT_EQ(chooser().FileLBox.item_index(), 0);
  const std::string path = chooser().Pass_Edit.text();
  EXPECT_TRUE(EndsWith(path, "\\top.exe")) << path;
  DoubleClick(list, at);
  EXPECT_FALSE(chooser().visible()) << "a double click is OK";
  EXPECT_EQ(editor().jikko1_Edit.text(), path);
  EXPECT_TRUE(editor().enabled());
}

TEST_F(ChooserRendererTest, AFolderOf100000FilesIsAVirtualList) {
  const fs::path many = fs::current_path() / L"many";
  fs::create_directories(many);
  constexpr int kFiles = 100000;
  auto name = [](int i) {
    wchar_t buf[32];
    swprintf(buf, 32, L"f%06d.exe", i);
    return std::wstring(buf);
  };
  // Making 100,000 files under Wine takes minutes; the folder is real, its
  // listing is given (the list only needs the names), in reverse order, with a
  // subfolder and a hidden file that the list leaves out.
  std::vector<platform::DirEntry> entries;
  for (int i = kFiles - 1; i >= 0; --i) entries.push_back({ui::win32::Narrow(name(i)), false, false});
  entries.push_back({"sub", true, false});
  entries.push_back({"hidden.exe", false, true});
  fake.listing = [entries = std::move(entries)](
                     const std::string& dir) -> std::optional<std::vector<platform::DirEntry>> {
    if (EndsWith(dir, "\\many") || EndsWith(dir, "\\many\\")) return entries;
    return std::nullopt;
  };
  HTREEITEM item = TreeItemOf(tree, many);
  ASSERT_NE(item, nullptr);
  SelectTreeItem(item);
  ASSERT_TRUE(EndsWith(chooser().Dirline.directory(), "\\many")) << chooser().Dirline.directory();
  ASSERT_EQ(chooser().FileLBox.items().size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kFiles) << "the whole count, no rows copied";
  for (int row : {0, 1, 49999, 99998, 99999}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ListText(list, row), name(row)) << "the row's name, from the model";
  }
  // The last row, chosen from the keyboard (End), scrolled into view.
  SetFocus(list);
  SendMessageW(list, WM_KEYDOWN, VK_END, 0);
  SendMessageW(list, WM_KEYUP, VK_END, 0);
  EXPECT_EQ(chooser().FileLBox.item_index(), kFiles - 1);
  EXPECT_TRUE(EndsWith(chooser().Pass_Edit.text(), "\\f099999.exe")) << chooser().Pass_Edit.text();
  const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  const int per_page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_GE(top + per_page, kFiles - 1) << "the last row is in view";
}

}  // namespace
