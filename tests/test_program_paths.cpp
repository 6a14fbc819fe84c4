// Program paths through the settings file: what the editor saves, what it
// loads back and what the runner starts. Paths from "/" come back
// unchanged whatever their length and bytes; paths of the Windows shape
// keep the bytes of the ":" and "\" rules.
#include <filesystem>
#include <tuple>

#include "runner/command_line.h"
#include "runner/session.h"
#include "settings/StartupSettings.h"
#include "settings/paths.h"
#include "tests/harness/program_fixture.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kHyo = "\x95\x5C";  // 表: second byte is a backslash

class ProgramPathsTest : public ProgramTest {
 protected:
  // Saves the editor to slot 1 and registers it.
  void SaveAndRegister() {
    main().settei_Btn.Click();
    editor().hozon_Btn.Click();
    fake.answers.push_back(ModalResult::Yes);
    slots().Button1.Click();
  }
  // Loads slot 1 back into the editor.
  void LoadSlot() {
    editor().yomidasi.Click();
    slots().Button1.Click();
  }
  // The line `n` (1-based) of the registered file.
  std::string RegisteredLine(int n) {
    return SplitLines(dir.Read("kidodata.dat").value_or("")).at(static_cast<size_t>(n - 1));
  }
  // What the runner starts for row 1 of the registered settings.
  runner::Command RunnerCommand() {
    const runner::Loaded loaded = runner::LoadSettings(fake);
    EXPECT_TRUE(loaded.settings) << loaded.problem.reason;
    if (!loaded.settings) return {};
    return runner::BuildCommand(*loaded.settings, loaded.settings->rows[0], runner::Date{2026, 12, 15});
  }
};

struct Row {
  std::string what;
  std::string path;       // CP932, as in the edit
  std::string directory;  // the expected lines; empty strings: not checked
  std::string file_name;
  std::string started;    // UTF-8, what the runner starts
  bool problem = false;   // the runner refuses it (a drive, a network path)
  bool not_cp932 = false; // the runner refuses the whole file: bytes that are not CP932
};

TEST_F(ProgramPathsTest, EveryPathSurvivesSaveAndLoadAndReachesTheRunner) {
  std::string long1000 = "/";
  for (int i = 0; i < 9; ++i) long1000 += std::string(99, static_cast<char>('a' + i)) + "/";
  long1000 += std::string(1000 - long1000.size(), 'z');
  // 4096 bytes; the last name is 255 bytes with "%" in it, longer than a
  // file-name line once escaped.
  std::string long4096 = "/";
  while (long4096.size() < 4096 - 256) long4096 += std::string(std::min<size_t>(200, 4096 - 256 - long4096.size()), 'd') + "/";
  long4096 += std::string(100, '%') + std::string(155, 'f');
  long4096.resize(4096, 'f');
  std::string all_bytes = "/";
  for (int b = 1; b < 256; ++b) {
    if (b != '/') all_bytes += static_cast<char>(b);
  }

  const Row rows[] = {
      {"colon in a folder", "/opt/a:b/app", "/opt/a:b/", "app", "/opt/a:b/app"},
      {"backslash in names", "/opt/x\\y/a\\b", "/opt/x\\y/", "a\\b", "/opt/x\\y/a\\b"},
      {"1000 bytes", long1000, "", "", long1000},
      {"4096 bytes, escapes past 255", long4096, "", "", long4096},
      {"root file", "/app", "/", "app", "/app"},
      {"double slash", "//x", "//", "x", "//x"},
      {"folder only", "/opt/dir/", "/opt/dir/", "", "/opt/dir/"},
      {"percent and line breaks", "/o%41pt/a\rb\nc", "/o%2541pt/", "a%0Db%0Ac", "/o%41pt/a\rb\nc"},
      {"trail byte like a backslash", "/opt/" + kHyo + "/a:" + kHyo, "/opt/" + kHyo + "/", "a:" + kHyo,
       "/opt/表/a:表"},
      // Bytes such as 0x80 and 0xFF are no CP932: the editor keeps them, the
      // runner starts nothing rather than a program with U+FFFD in its name.
      {"every byte but NUL and /", all_bytes, "", "", "", false, true},
      // Windows shapes: the bytes of the ":" and "\" rules.
      {"drive", "D:\\Tools\\app.exe", "D:\\Tools", "app.exe", "D:\\Tools\\app.exe", true},
      {"network", "\\\\srv\\share\\app.exe", "\\\\srv\\share", "app.exe", "\\\\srv\\share\\app.exe", true},
      {"root backslash", "\\bin\\app", "\\bin", "app", "/bin/app"},
      {"bare name", "app.exe", "", "app.exe", "app.exe"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    editor().jikko1_Edit.Type(r.path);
    SaveAndRegister();
    ASSERT_TRUE(fake.error_boxes.empty()) << fake.error_boxes[0].text;
    const std::string directory = RegisteredLine(26), file_name = RegisteredLine(16);
    EXPECT_LE(file_name.size(), kMaxFileNameBytes);
    if (!r.directory.empty() || !r.file_name.empty()) {
      EXPECT_EQ(directory, r.directory);
      EXPECT_EQ(file_name, r.file_name);
    }
    EXPECT_EQ(SplitLines(*dir.Read("kidodata.dat")).size(), 49u);

    editor().jikko1_Edit.Type("changed");
    LoadSlot();
    EXPECT_EQ(editor().jikko1_Edit.text(), r.path);

    if (r.not_cp932) {
      const runner::Loaded loaded = runner::LoadSettings(fake);
      EXPECT_FALSE(loaded.settings);
      EXPECT_NE(loaded.problem.reason.find("CP932"), std::string::npos) << loaded.problem.reason;
      continue;
    }
    const runner::Command c = RunnerCommand();
    EXPECT_EQ(c.program, r.started.empty() ? ui::ToUtf8(r.path) : r.started);
    EXPECT_EQ(!c.problem.empty(), r.problem) << c.problem;
  }
}

TEST_F(ProgramPathsTest, PathsFromTheChooserWithColonAndBackslashFolders) {
  fs::create_directories(dir.path() + "/a:b/c\\d");
  dir.Write("a:b/c\\d/app.sh", "x");
  const std::string root = fake.GetCurrentDir();
  Restart();
  editor().sansyo_Btn1.Click();
  chooser().Dirline.Select(root + "/a:b/c\\d");
  const auto& items = chooser().FileLBox.items();
  const auto it = std::find(items.begin(), items.end(), "app.sh");
  ASSERT_NE(it, items.end());
  chooser().FileLBox.Select(static_cast<int>(it - items.begin()));
  chooser().oK_Btn.Click();
  const std::string path = root + "/a:b/c\\d/app.sh";
  ASSERT_EQ(editor().jikko1_Edit.text(), path);

  SaveAndRegister();
  editor().jikko1_Edit.Type("changed");
  LoadSlot();
  EXPECT_EQ(editor().jikko1_Edit.text(), path);
  EXPECT_EQ(RunnerCommand().program, ui::ToUtf8(path));
}

// The split and join alone, for paths longer than any file-name line and
// every place of an escape at the 255-byte limit.
TEST(SlashPaths, SplitAndJoinGiveThePathBack) {
  for (size_t name = 250; name <= 260; ++name) {
    for (size_t percent = 0; percent <= 3; ++percent) {
      std::string path = "/dir/" + std::string(name - percent, 'n');
      path.insert(path.size() / 2 + 2, std::string(percent, '%'));
      const std::string d = DirectoryPart(path), f = FileNamePart(path);
      SCOPED_TRACE(path);
      EXPECT_LE(f.size(), kMaxFileNameBytes);
      EXPECT_FALSE(f.empty());
      EXPECT_EQ(d.front(), '/');
      EXPECT_EQ(JoinProgramPath(d, f), path);
    }
  }
  // A double-byte character is never split between the lines.
  std::string path = "/d/";
  for (int i = 0; i < 200; ++i) path += kHyo;
  const std::string f = FileNamePart(path);
  EXPECT_EQ(f.size(), 254u);
  EXPECT_EQ(JoinProgramPath(DirectoryPart(path), f), path);
}

// Lines written by hand or by another program: escapes are read leniently,
// and none turns into a NUL (which would end the edit's text and, saved, cut
// the file).
TEST(SlashPaths, JoinOfLinesFromOtherWriters) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"/a%00b/", "x", "/a%00b/x"},
      {"/x%0a", "y", "/x\ny"},
      {"/x%zz/", "%4", "/x%zz/%4"},
      {"/opt", "app", "/optapp"},
      {"/", "%2F", "//"},
  };
  for (const auto& [d, f, joined] : cases) {
    SCOPED_TRACE(d + " + " + f);
    EXPECT_EQ(JoinProgramPath(d, f), joined);
    // Saved again, the path comes back as it now is.
    EXPECT_EQ(JoinProgramPath(DirectoryPart(joined), FileNamePart(joined)), joined);
  }
}

}  // namespace
