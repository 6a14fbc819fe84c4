// The Windows platform under Wine: drive letters and the lower-case folder
// rule in the file chooser, a drive without a medium, CP932 names with a
// trail byte like "\", the atomic save on Windows file semantics, the
// launch search, and the text conversion through code page 932.
//
// The Wine prefix (scripts/wine-prefix) gives D: on a folder of the build
// tree and E:, a CD-ROM drive without a medium.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "platform/win32/win32_platform.h"
#include "tests/harness/program_fixture.h"
#include "ui/chooser_controls.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// 表示: the second byte of 表 has the code of "\".
const std::string kHyoji = "\x95\x5C\x8E\xA6";

fs::path W(const std::string& cp932) { return fs::path(platform::WideFromCp932(cp932)); }

void Touch(const std::string& cp932_path, const std::string& bytes = "x") {
  std::ofstream(W(cp932_path), std::ios::binary) << bytes;
}

// --- The file chooser on drive letters ---------------------------------------------

class WindowsChooserTest : public ProgramTest {
 protected:
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(W("D:\\Tools"), ec);
    fs::create_directories(W("D:\\Tools\\Sub"));
    fs::create_directories(W("D:\\Tools\\" + Sj("アプリ")));  // ア = 0x83 0x41: a trail byte like "A"
    fs::create_directories(W("D:\\" + kHyoji));
    Touch("D:\\Tools\\Backup.EXE");
    Touch("D:\\Tools\\readme.txt");
    Touch("D:\\Backup.EXE");
    Touch("D:\\" + kHyoji + "\\a.exe");
    Restart();
  }
  void TearDown() override {
    program.reset();
    fs::current_path(fs::path(dir.path()));
    std::error_code ec;
    for (const char* p : {"D:\\Tools", "D:\\Backup.EXE"}) fs::remove_all(W(p), ec);
    fs::remove_all(W("D:\\" + kHyoji), ec);
  }

  ui::DirectoryOutline& tree() { return chooser().Dirline; }
  ui::FileListBox& files() { return chooser().FileLBox; }
  ui::DriveComboBox& drives() { return chooser().DriveCBox; }
  std::string pass() { return chooser().Pass_Edit.text(); }

  int IndexOf(const std::vector<std::string>& items, const std::string& name) {
    auto it = std::find(items.begin(), items.end(), name);
    EXPECT_NE(it, items.end()) << name;
    return static_cast<int>(it - items.begin());
  }
  void PickDrive(const std::string& drive) { drives().Select(IndexOf(drives().drives(), drive)); }
  void PickFile(const std::string& name) { files().Select(IndexOf(files().items(), name)); }
};

TEST_F(WindowsChooserTest, DrivesAreLowerCaseLettersWithARootSeparator) {
  const auto list = drives().drives();
  for (const char* d : {"c:\\", "d:\\", "e:\\", "z:\\"}) {
    EXPECT_NE(std::find(list.begin(), list.end(), d), list.end()) << d;
  }
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  EXPECT_EQ(drives().drive(), "c:\\");  // the temporary folder's drive
  EXPECT_EQ(tree().drive(), "c:\\");
}

TEST_F(WindowsChooserTest, FolderPartInLowerCaseFileNameAsStoredAndNoDoubledSeparatorAtTheRoot) {
  struct Case { const char* folder; const char* shown; const char* composed; };
  const Case cases[] = {
      {"D:\\Tools", "d:\\tools", "d:\\tools\\Backup.EXE"},
      {"D:\\", "d:\\", "d:\\Backup.EXE"},
  };
  editor().sansyo_Btn1.Click();
  PickDrive("d:\\");
  EXPECT_EQ(tree().directory(), "d:\\");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    tree().Select(c.folder);
    EXPECT_EQ(tree().directory(), c.shown);
    EXPECT_EQ(files().directory(), c.shown);
    PickFile("Backup.EXE");
    EXPECT_EQ(chooser().ChosenFile, "Backup.EXE");
    EXPECT_EQ(pass(), c.composed);
  }
  chooser().oK_Btn.Click();
  EXPECT_EQ(editor().jikko1_Edit.text(), "d:\\Backup.EXE");
}

TEST_F(WindowsChooserTest, TheTreeLowerCasesOnlySingleByteLetters) {
  editor().sansyo_Btn1.Click();
  PickDrive("d:\\");
  tree().Select("d:\\tools");
  std::vector<std::string> names;
  for (const auto& child : tree().Expand(*tree().selected())) names.push_back(child->name);
  EXPECT_EQ(names, (std::vector<std::string>{"sub", Sj("アプリ")}));
  tree().Select("d:\\tools\\" + Sj("アプリ"));
  EXPECT_EQ(pass(), "d:\\tools\\" + Sj("アプリ") + "\\");
}

TEST_F(WindowsChooserTest, AFolderEndingInATrailByteLikeABackslashStillGetsASeparator) {
  editor().sansyo_Btn1.Click();
  PickDrive("d:\\");
  tree().Select("d:\\" + kHyoji.substr(0, 2));  // 表 alone does not exist: nothing happens
  EXPECT_EQ(tree().directory(), "d:\\");
  fs::create_directories(W("D:\\" + kHyoji + "\\" + "\x95\x5C"));
  tree().Select("d:\\" + kHyoji);
  EXPECT_EQ(pass(), "d:\\" + kHyoji + "\\");
  PickFile("a.exe");
  EXPECT_EQ(pass(), "d:\\" + kHyoji + "\\a.exe");
  EXPECT_EQ(fake.GetCurrentDir().substr(fake.GetCurrentDir().size() - 4), kHyoji);
  // 表 as the last folder: its 0x5C is no separator either.
  tree().Select("d:\\" + kHyoji + "\\\x95\x5C");
  EXPECT_EQ(tree().directory(), "d:\\" + kHyoji + "\\\x95\x5C");
  EXPECT_EQ(pass(), "d:\\" + kHyoji + "\\\x95\x5C\\");
}

TEST_F(WindowsChooserTest, ADriveWithoutAMediumShowsTheErrorOnceAndGoesBack) {
  editor().sansyo_Btn1.Click();
  PickDrive("d:\\");
  tree().Select("D:\\Tools");
  const auto items = files().items();
  fake.events.clear();

  PickDrive("e:\\");

  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].text, Sj("無効なドライブが指定されました"));
  EXPECT_EQ(fake.dialogs[0].type, platform::MsgType::Error);
  EXPECT_EQ(fake.dialogs[0].buttons, unsigned{platform::mbOK});
  EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog"}));
  EXPECT_EQ(drives().drive(), "d:\\");
  EXPECT_EQ(tree().drive(), "d:\\");
  EXPECT_EQ(tree().directory(), "d:\\tools");
  EXPECT_EQ(files().items(), items);
  EXPECT_EQ(pass(), "d:\\tools");
  EXPECT_TRUE(fake.error_boxes.empty());
}

TEST(Win32Drives, OnlyADriveWithAReadableRootIsReadable) {
  FakePlatform p;  // the real Win32 services underneath
  EXPECT_TRUE(p.DriveReadable("c:\\"));
  EXPECT_TRUE(p.DriveReadable("d:\\"));
  EXPECT_FALSE(p.DriveReadable("e:\\"));  // no medium
  EXPECT_FALSE(p.DriveReadable("q:\\"));  // no such drive
  EXPECT_FALSE(p.DriveReadable(""));
}

// --- Names in code page 932 ---------------------------------------------------------

TEST(Win32Names, CodePage932IsUsedWhateverTheAnsiCodePage) {
  EXPECT_EQ(platform::WideFromCp932(kHyoji), L"\u8868\u793A");
  EXPECT_EQ(platform::Cp932FromWide(L"\u8868\u793A"), kHyoji);
  EXPECT_EQ(platform::Cp932FromWide(L"a\u20AC"), "a?");  // the euro sign is not in CP932
  EXPECT_EQ(ui::Sj("表示"), kHyoji);
  EXPECT_EQ(ui::Sj("ｷｬﾝｾﾙ"), "\xB7\xAC\xDD\xBE\xD9");
  EXPECT_EQ(ui::Sj("€"), "?");
  EXPECT_EQ(ui::ToUtf8(kHyoji), "表示");
}

TEST(Win32Names, ListingAndCurrentFolderKeepTrailBytesLikeABackslash) {
  TempDir dir;
  FakePlatform p;  // the real Win32 services underneath
  const std::string base = p.GetCurrentDir();
  ASSERT_TRUE(CreateDirectoryW(platform::WideFromCp932(kHyoji).c_str(), nullptr));
  Touch(kHyoji + "\\" + kHyoji + ".txt", "abc");
  auto entries = p.ListDirectory(base);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, kHyoji);
  EXPECT_TRUE((*entries)[0].is_dir);
  ASSERT_TRUE(p.SetCurrentDir(kHyoji));
  EXPECT_EQ(p.GetCurrentDir(), base + "\\" + kHyoji);
  EXPECT_EQ(p.ReadFile(kHyoji + ".txt"), "abc");
  EXPECT_TRUE(p.FileExists(kHyoji + ".txt"));
  EXPECT_FALSE(p.FileExists("..\\" + kHyoji));  // a folder is no file
  ASSERT_TRUE(p.SetCurrentDir(base));
}

TEST(Win32Names, HiddenAndSystemEntriesAreMarked) {
  TempDir dir;
  FakePlatform p;  // the real Win32 services underneath
  Touch("plain.txt");
  Touch("hidden.txt");
  Touch("system.txt");
  SetFileAttributesW(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(L"system.txt", FILE_ATTRIBUTE_SYSTEM);
  auto entries = p.ListDirectory(p.GetCurrentDir());
  ASSERT_TRUE(entries);
  std::map<std::string, bool> hidden;
  for (const auto& e : *entries) hidden[e.name] = e.hidden;
  EXPECT_EQ(hidden, (std::map<std::string, bool>{{"hidden.txt", true}, {"plain.txt", false}, {"system.txt", true}}));
}

// --- The atomic save --------------------------------------------------------------------

std::set<std::string> Entries() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::current_path())) {
    names.insert(platform::Cp932FromWide(e.path().filename().wstring()));
  }
  return names;
}

TEST(Win32Save, ANewFileGetsExactlyTheBytesAndNoTemporaryFileStays) {
  TempDir dir;
  FakePlatform p;  // the real Win32 services underneath
  const std::string bytes = std::string("a\r\nb\0c\r\n", 8) + kHyoji;
  EXPECT_EQ(p.WriteFile("kidodata.dat", bytes), platform::WriteResult::Ok);
  EXPECT_EQ(p.ReadFile("kidodata.dat"), bytes);
  EXPECT_EQ(p.WriteFile("kidodata.dat", "new"), platform::WriteResult::Ok);
  EXPECT_EQ(p.ReadFile("kidodata.dat"), "new");
  EXPECT_EQ(p.WriteFile(kHyoji + ".dat", "x"), platform::WriteResult::Ok);
  EXPECT_EQ(Entries(), (std::set<std::string>{"kidodata.dat", kHyoji + ".dat"}));
}

// Each case: what stands in the way of the save, and what must come of it.
// The old file is never touched by a failed save, and nothing is left over.
TEST(Win32Save, AFailedSaveLeavesTheOldFileAsItWas) {
  struct Case {
    const char* name;
    std::function<HANDLE()> obstruct;  // returns a handle to close afterwards, or null
    std::optional<platform::WriteResult> result;  // nullopt: either, as the file system decides
    const char* content_after;                     // nullptr: "new" exactly when the save went through
  };
  auto open_with = [](DWORD share) {
    return [share] {
      return CreateFileW(L"kidodata.dat", GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    };
  };
  const Case cases[] = {
      {"read-only file", [] { SetFileAttributesW(L"kidodata.dat", FILE_ATTRIBUTE_READONLY); return HANDLE{}; },
       platform::WriteResult::CannotCreate, "old"},
      {"reader that forbids replacing", open_with(FILE_SHARE_READ), platform::WriteResult::CannotCreate, "old"},
      // Replacing a file that is open, even with delete shared, is refused by
      // some file systems (Wine's, older NTFS) and allowed by others: all or
      // nothing either way.
      {"reader that allows it", open_with(FILE_SHARE_READ | FILE_SHARE_DELETE), std::nullopt, nullptr},
      {"hidden file", [] { SetFileAttributesW(L"kidodata.dat", FILE_ATTRIBUTE_HIDDEN); return HANDLE{}; },
       platform::WriteResult::Ok, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakePlatform p;  // the real Win32 services underneath
    Touch("kidodata.dat", "old");
    const DWORD before = GetFileAttributesW(L"kidodata.dat");
    HANDLE h = c.obstruct();
    const DWORD attrs = GetFileAttributesW(L"kidodata.dat");
    const platform::WriteResult result = p.WriteFile("kidodata.dat", "new");
    if (c.result) EXPECT_EQ(result, *c.result);
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    const char* expected = c.content_after ? c.content_after : result == platform::WriteResult::Ok ? "new" : "old";
    EXPECT_EQ(p.ReadFile("kidodata.dat"), expected);
    EXPECT_EQ(GetFileAttributesW(L"kidodata.dat") & ~FILE_ATTRIBUTE_ARCHIVE, attrs & ~FILE_ATTRIBUTE_ARCHIVE)
        << "attributes kept";
    EXPECT_EQ(Entries(), std::set<std::string>{"kidodata.dat"});
    SetFileAttributesW(L"kidodata.dat", before);
  }
}

TEST(Win32Save, AFolderWhereTheFileMustBeIsNotReplaced) {
  TempDir dir;
  FakePlatform p;  // the real Win32 services underneath
  fs::create_directory("hozondt1.dat");
  Touch("hozondt1.dat\\inside");
  EXPECT_EQ(p.WriteFile("hozondt1.dat", "x"), platform::WriteResult::CannotCreate);
  EXPECT_TRUE(fs::is_directory("hozondt1.dat"));
  EXPECT_EQ(Entries(), std::set<std::string>{"hozondt1.dat"});
  EXPECT_FALSE(p.ReadFile("hozondt1.dat"));
  EXPECT_FALSE(p.FileExists("hozondt1.dat"));
  EXPECT_EQ(p.WriteFile("no\\such\\folder.dat", "x"), platform::WriteResult::CannotCreate);
}

// --- The launch ---------------------------------------------------------------------------

std::string OwnFileName() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return platform::Cp932FromWide(std::wstring(buf, n));
}

TEST(Win32Launch, AProgramIsFoundBesideThisProgramAsAnAbsolutePathNeverInTheCurrentFolder) {
  TempDir dir;
  const std::string own = OwnFileName();
  const std::string own_name = own.substr(own.rfind('\\') + 1);
  EXPECT_EQ(platform::ResolveLaunch(own_name), own);
  EXPECT_EQ(platform::OwnDirectory(), own.substr(0, own.rfind('\\')));
  // A same-named program planted in the current folder is not taken.
  Touch("planted.exe");
  EXPECT_EQ(platform::ResolveLaunch("planted.exe"), "");
  // A name with a folder, and a document, are taken as given.
  EXPECT_EQ(platform::ResolveLaunch(".\\planted.exe"), ".\\planted.exe");
  EXPECT_EQ(platform::ResolveLaunch("Quillmar.hlp"), "Quillmar.hlp");
  EXPECT_EQ(platform::ResolveLaunch(""), "");
}

}  // namespace
