// The settings file: the line list and its file operations, the path
// split and join, the writer and reader of the editor's 49 lines, and real
// write faults.
#include <dirent.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "settings/StartupSettings.h"
#include "settings/paths.h"
#include "tests/harness/program_fixture.h"
#include "ui/error.h"

using namespace testing_support;

namespace {

const std::string kListIndexError = Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています");
// Because the trail byte 0x5C equals '\', the path split must keep it inside the character rather
// than treat it as a separator.
const std::string kHyo = "\x95\x5C";  // 表: second byte is a backslash
const std::string kJi = "\x8E\xA6";   // 示

// Reads a fixture from the source tree named by SE_SOURCE_DIR. Binary mode keeps CR LF bytes exact
// for byte comparisons. It throws runtime_error when the variable is unset or the file cannot be
// opened, which fails the calling test.
std::string ReadSourceFile(const std::string& relative) {
  const char* root = std::getenv("SE_SOURCE_DIR");
  if (!root) throw std::runtime_error("SE_SOURCE_DIR is not set");
  std::ifstream in(std::string(root) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The break follows every line, the last included: {"a","b"} gives "a\r\nb\r\n", and an empty list
// gives "".
std::string Join(const std::vector<std::string>& lines, const std::string& brk = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + brk;
  return out;
}

// File names only, sorted, so a test can assert that no other file is left beside the target.
std::set<std::string> DirEntries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// What the user can see of every editor control.
struct ControlState {
  // caption() of the control.
  std::string text;
  // Meaningful only for check boxes and radio buttons; false for every other kind.
  bool checked;
  bool enabled;
  bool operator==(const ControlState&) const = default;
};
using Snapshot = std::map<std::string, ControlState>;

// Keyed by control name. The static_cast is reached only after kind() has shown the control is a
// check box or radio button.
Snapshot Snap(const TForm1& editor) {
  Snapshot s;
  for (const ui::Control* c : editor.controls()) {
    const bool toggle = c->kind() == ui::Kind::CheckBox || c->kind() == ui::Kind::RadioButton;
    s[c->name()] = {c->caption(), toggle && static_cast<const ui::ToggleControl*>(c)->checked(), c->enabled()};
  }
  return s;
}

void ExpectSameControls(const Snapshot& want, const Snapshot& got) {
  // Sizes are compared first, so a missing control fails here instead of making at() throw.
  ASSERT_EQ(want.size(), got.size());
  for (const auto& [name, w] : want) {
    const ControlState& g = got.at(name);
    EXPECT_EQ(w.text, g.text) << name;
    EXPECT_EQ(w.checked, g.checked) << name;
    EXPECT_EQ(w.enabled, g.enabled) << name;
  }
}

class SettingsFileTest : public ProgramTest {
 protected:
  // The line list the writer appends to and the reader takes lines from.
  StartupSettings& list() { return *editor().Settings; }

  // The save flow's part that belongs to the settings file.
  void SaveEditor(const std::string& name) {
    // Clear comes first because WriteSettingsLines appends. Without it, a second save would write
    // 98 lines.
    list().Clear();
    editor().WriteSettingsLines();
    list().SaveToFile(name);
  }
  // The load flow's part that belongs to the settings file.
  void LoadEditor(const std::string& name) {
    // LoadFromFile replaces the list's lines; ReadSettingsLines then moves them into the controls.
    list().LoadFromFile(name);
    editor().ReadSettingsLines();
  }
  // A missing file reads as "<missing>", so it never matches expected bytes, not even empty ones.
  std::string Bytes(const std::string& name) { return dir.Read(name).value_or("<missing>"); }
};

// --- The fresh file ---------------------------------------------------------

TEST_F(SettingsFileTest, FreshEditorSavedUntouchedGivesTheFreshFile) {
  const std::string fixture = ReadSourceFile("tests/data/fresh.dat");
  // 49 lines with CR LF each: 98 bytes of breaks and 152 of text.
  ASSERT_EQ(fixture.size(), 250u);
  // An older, longer file leaves no trace.
  dir.Write("hozondt1.dat", std::string(1000, 'x'));
  const Snapshot before = Snap(editor());

  SaveEditor("hozondt1.dat");

  EXPECT_EQ(Bytes("hozondt1.dat"), fixture);
  EXPECT_EQ(list().Count(), 49);
  ExpectSameControls(before, Snap(editor()));  // reading the controls changes nothing
  // The writer shows no dialog and makes no beep.
  EXPECT_TRUE(fake.events.empty());
  SaveEditor("hozondt2.dat");
  EXPECT_EQ(Bytes("hozondt2.dat"), fixture);
}

TEST_F(SettingsFileTest, WriterAppendsToWhatTheListHolds) {
  // With one line already held, the writer's 49 lines follow it: 1 + 49 = 50, and index 49 holds
  // the writer's last line.
  list().Append("keep");
  editor().WriteSettingsLines();
  ASSERT_EQ(list().Count(), 50);
  EXPECT_EQ(list().LineAt(0), "keep");
  EXPECT_EQ(list().LineAt(49), "970101");
}

// --- Paths ------------------------------------------------------------------

struct PathCase {
  // The input path, the expected DirectoryPart and FileNamePart results, and what JoinProgramPath
  // makes of those two.
  std::string path, directory, file_name, joined;
};

TEST(PathSplit, DirectoryLineFileNameLineAndJoinedBack) {
  // 300 bytes, cut to the 255-byte file-name limit, so the joined path is shorter than the input.
  const std::string name300(300, 'n');
  // A name whose 255th byte starts a double-byte character: cut before it.
  const std::string lead_at_255 = std::string(254, 'a') + kHyo + std::string(44, 'b');
  // A double-byte character ending exactly at byte 255 stays whole.
  const std::string ends_at_255 = std::string(253, 'a') + kHyo + std::string(45, 'b');
  // In lead_at_255, 254 'a' put kHyo's lead byte at position 255, so the name is cut to 254 bytes.
  // In ends_at_255, 253 'a' plus two bytes end exactly at 255, so the name is kept whole.
  const PathCase cases[] = {
      {"D:\\Tools\\app.exe", "D:\\Tools", "app.exe", "D:\\Tools\\app.exe"},
      {"D:\\app.exe", "D:\\", "app.exe", "D:\\app.exe"},
      {"D:app.exe", "D:", "app.exe", "D:app.exe"},
      {"\\app.exe", "\\", "app.exe", "\\app.exe"},
      {"\\\\app.exe", "\\\\", "app.exe", "\\\\app.exe"},
      {"\\\\srv\\share\\app.exe", "\\\\srv\\share", "app.exe", "\\\\srv\\share\\app.exe"},
      {"app.exe", "", "app.exe", "app.exe"},
      {"", "", "", ""},
      {"D:\\Tools\\", "D:\\Tools", "", "D:\\Tools\\"},
      {"C:\\", "C:\\", "", "C:\\"},
      {"D:\\" + kHyo + kJi + "\\a.exe", "D:\\" + kHyo + kJi, "a.exe", "D:\\" + kHyo + kJi + "\\a.exe"},
      {"D:\\" + kHyo, "D:\\", kHyo, "D:\\" + kHyo},
      {kHyo + "\\a.exe", kHyo, "a.exe", kHyo + "\\a.exe"},
      // Short relative directories come back as typed.
      {".\\a.exe", ".", "a.exe", ".\\a.exe"},
      {"..\\a.exe", "..", "a.exe", "..\\a.exe"},
      {"ab\\a.exe", "ab", "a.exe", "ab\\a.exe"},
      {"abc\\a.exe", "abc", "a.exe", "abc\\a.exe"},
      {"1:a.exe", "1:", "a.exe", "1:a.exe"},
      // A doubled backslash inside a long directory gains one more.
      {"D:\\a\\\\b.exe", "D:\\a\\\\", "b.exe", "D:\\a\\\\\\b.exe"},
      {"D:\\" + name300, "D:\\", name300.substr(0, 255), "D:\\" + name300.substr(0, 255)},
      {"D:\\x\\" + lead_at_255, "D:\\x", lead_at_255.substr(0, 254), "D:\\x\\" + lead_at_255.substr(0, 254)},
      {ends_at_255, "", ends_at_255.substr(0, 255), ends_at_255.substr(0, 255)},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE("path: " + c.path);
    const std::string d = DirectoryPart(c.path);
    const std::string f = FileNamePart(c.path);
    EXPECT_EQ(d, c.directory);
    EXPECT_EQ(f, c.file_name);
    // Each file-name line stays within 255 bytes, whatever the input length.
    EXPECT_LE(f.size(), 255u);
    EXPECT_EQ(JoinProgramPath(d, f), c.joined);
  }
}

TEST(PathSplit, JoinOfLinesFromOtherWriters) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"D:\\", "app.exe", "D:\\app.exe"},
      {"D:\\Tools", "app.exe", "D:\\Tools\\app.exe"},
      {"", "app.exe", "app.exe"},
      {"D:", "app.exe", "D:app.exe"},
      {".", "app.exe", ".\\app.exe"},
      {"D:\\Tools\\", "app.exe", "D:\\Tools\\\\app.exe"},
  };
  // As the cases show, no separator is added after an empty directory, after "D:", or after the
  // root "D:\". Every other directory gets one, even one already ending in "\".
  for (const auto& [d, f, joined] : cases) EXPECT_EQ(JoinProgramPath(d, f), joined) << d;
}

// --- Line splitting ---------------------------------------------------------

TEST(SplitLines, BreaksNulAndTheEnd) {
  using V = std::vector<std::string>;
  // CR, LF and CR LF each end a line, and a final break adds no empty line. "a\r\r\n" is a CR,
  // then a CR LF: two lines. "a\n\rb" is an LF, then a CR: three lines. The first NUL ends the
  // text, so "\0abc" gives none. kHyo's backslash byte is not a break.
  const std::pair<std::string, V> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r", {"a"}},
      {"a\n", {"a"}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\r\r\n", {"a", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {std::string("\0abc", 4), {}},
      {"\x95\x5C\r\n", {"\x95\x5C"}},
  };
  // PrintToString makes the NULs and breaks visible in a failure message.
  for (const auto& [bytes, lines] : cases) EXPECT_EQ(SplitLines(bytes), lines) << testing::PrintToString(bytes);
}

// --- Writer: every line from its control --------------------------------------

// Every group away from its initial state; enabling rules applied.
void SetEverythingElse(TForm1& e) {
  e.kidobi_CBox.SetChecked(true);
  e.kidobi_Edit.SetText("02/29");
  e.yobi_CBox.SetChecked(true);
  e.getu_CBox.SetChecked(true);
  e.sui_CBox.SetChecked(true);
  e.do_CBox.SetChecked(true);
  e.timer_RBtn.SetChecked(true);
  e.kara_Edit.SetText("08:30");
  e.made_Edit.SetText("17:45");
  e.timer_Edit.SetText("06:15");
  e.ikkai_CBox.SetChecked(true);
  e.kensyutu_Edit.SetText("0");
  e.message_Edit.SetText("900");
  e.jikko1_Edit.SetText("D:\\Tools\\app.exe");
  e.sw1_Edit.SetText("-x");
  e.jikko2_Edit.SetText("D:\\" + kHyo + kJi + "\\a.exe");
  e.sw2_Edit.SetText("yymmdd \"q\"");
  e.jikko3_Edit.SetText(".\\rel.exe");
  e.jikko4_Edit.SetText("\\\\srv\\share\\b.exe");
  e.sw4_Edit.SetText("/s");
  e.jikko5_Edit.SetText("C:c.exe");
  e.sw5_Edit.SetText("--v");
  e.dokuritu_CBox2.SetChecked(true);
  e.dokuritu_CBox4.SetChecked(true);
  e.jikansa_Edit2.SetText("300");
  e.jikansa_Edit3.SetText("7");  // disabled, still written
  e.jikansa_Edit4.SetText("15");
  e.jikansa_Edit5.SetText("1");
  e.syuryo1_RBtn.SetChecked(true);
  e.syuryo2_Edit.SetText("12:34");
  e.syosai_RBtn2.SetChecked(true);
  e.nominimize_RBtn.SetChecked(true);
  e.smallstart_CBox.SetChecked(true);  // disabled by the choice above, still written
  e.reboot_RBtn.SetChecked(true);
  e.yoyakugo1_CBox.SetChecked(true);
  e.siteiymd_RBtn.SetChecked(true);
  e.siteiymd_Edit.SetText("991231");
  // Enabled states are settled last, so a snapshot reflects what a user would see.
  e.ApplyAllRules();
}

const std::vector<std::string> kEverythingElseLines = {
    "true", "02/29",                                                    // 1-2
    "false", "true", "false", "true", "false", "false", "true",         // 3-9
    "false", "08:30", "17:45", "06:15", "0", "900",                     // 10-15
    "app.exe", "a.exe", "rel.exe", "b.exe", "c.exe",                    // 16-20
    "-x", "yymmdd \"q\"", "", "/s", "--v",                              // 21-25
    "D:\\Tools", "D:\\" + kHyo + kJi, ".", "\\\\srv\\share", "C:",      // 26-30
    "true", "false", "true", "false",                                   // 31-34
    "syuryo1", "12:34", "true", "true", "true", "false",                // 35-40
    "300", "7", "15", "1",                                              // 41-44
    "true", "false", "true", "siteiymd", "991231",                      // 45-49
};

TEST_F(SettingsFileTest, EveryLineComesFromItsControl) {
  SetEverythingElse(editor());
  SaveEditor("hozondt1.dat");
  EXPECT_EQ(list().lines(), kEverythingElseLines);
  // On disk each of the 49 lines ends in CR LF.
  EXPECT_EQ(Bytes("hozondt1.dat"), Join(kEverythingElseLines));
}

// One control away from the fresh editor moves exactly its own line, and
// that line read into a fresh editor moves exactly that control back: no
// two lines can trade places unnoticed, even where their words are equal.
TEST_F(SettingsFileTest, EachControlOwnsExactlyItsLine) {
  // line is 1-based, set moves one control, and value is the word expected on that line.
  struct LineCase {
    int line;
    std::function<void(TForm1&)> set;
    std::string value;
  };
  std::vector<LineCase> cases = {
      {1, [](TForm1& e) { e.kidobi_CBox.SetChecked(true); }, "true"},
      {2, [](TForm1& e) { e.kidobi_Edit.SetText("03/04"); }, "03/04"},
      {10, [](TForm1& e) { e.timer_RBtn.SetChecked(true); }, "false"},
      {11, [](TForm1& e) { e.kara_Edit.SetText("01:11"); }, "01:11"},
      {12, [](TForm1& e) { e.made_Edit.SetText("02:22"); }, "02:22"},
      {13, [](TForm1& e) { e.timer_Edit.SetText("03:33"); }, "03:33"},
      {14, [](TForm1& e) { e.kensyutu_Edit.SetText("44"); }, "44"},
      {15, [](TForm1& e) { e.message_Edit.SetText("55"); }, "55"},
      {35, [](TForm1& e) { e.syuryo1_RBtn.SetChecked(true); }, "syuryo1"},
      {35, [](TForm1& e) { e.syuryo2_RBtn.SetChecked(true); }, "syuryo2"},
      {36, [](TForm1& e) { e.syuryo2_Edit.SetText("05:06"); }, "05:06"},
      {37, [](TForm1& e) { e.yobi_CBox.SetChecked(true); }, "true"},
      {38, [](TForm1& e) { e.ikkai_CBox.SetChecked(true); }, "true"},
      {39, [](TForm1& e) { e.syosai_RBtn2.SetChecked(true); }, "true"},
      {40, [](TForm1& e) { e.nominimize_RBtn.SetChecked(true); }, "false"},
      {45, [](TForm1& e) { e.smallstart_CBox.SetChecked(true); }, "true"},
      {46, [](TForm1& e) { e.reboot_RBtn.SetChecked(true); }, "false"},
      {47, [](TForm1& e) { e.yoyakugo1_CBox.SetChecked(true); }, "true"},
      {48, [](TForm1& e) { e.siteiymd_RBtn.SetChecked(true); }, "siteiymd"},
      {49, [](TForm1& e) { e.siteiymd_Edit.SetText("991231"); }, "991231"},
  };
  const char* days[] = {"niti_CBox", "getu_CBox", "ka_CBox", "sui_CBox", "moku_CBox", "kin_CBox", "do_CBox"};
  for (int d = 0; d < 7; ++d) {
    const std::string name = days[d];
    cases.push_back({3 + d, [name](TForm1& e) { static_cast<ui::CheckBox*>(e.Find(name))->SetChecked(true); }, "true"});
  }
  for (int r = 1; r <= 5; ++r) {
    const std::string n = std::to_string(r);
    cases.push_back({15 + r, [r, n](TForm1& e) { e.jikko_Edit[r]->SetText("p" + n + ".exe"); }, "p" + n + ".exe"});
    cases.push_back({20 + r, [r, n](TForm1& e) { e.sw_Edit[r]->SetText("-a" + n); }, "-a" + n});
    // A directory with an empty file name moves the directory line only.
    cases.push_back({25 + r, [r, n](TForm1& e) { e.jikko_Edit[r]->SetText("D:\\d" + n + "\\"); }, "D:\\d" + n});
  }
  for (int r = 2; r <= 5; ++r) {
    cases.push_back({29 + r, [r](TForm1& e) { e.dokuritu_CBox[r]->SetChecked(true); }, "true"});
    cases.push_back({39 + r, [r](TForm1& e) { e.jikansa_Edit[r]->SetText(std::to_string(r * 11)); },
                     std::to_string(r * 11)});
  }
  const std::vector<std::string> fresh = SplitLines(ReadSourceFile("tests/data/fresh.dat"));
  ASSERT_EQ(fresh.size(), 49u);
  for (const LineCase& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " = " + c.value);
    // A fresh program per case, so no earlier case leaves a control changed.
    Restart();
    c.set(editor());
    // The rules run before the snapshot, so the enabled states are part of what the load must
    // reproduce.
    editor().ApplyAllRules();
    const Snapshot changed = Snap(editor());
    SaveEditor("hozondt1.dat");
    std::vector<std::string> expected = fresh;
    expected[c.line - 1] = c.value;
    EXPECT_EQ(list().lines(), expected);

    Restart();
    LoadEditor("hozondt1.dat");
    // The load into another fresh editor must bring back the same texts, checks and enabled
    // states, so reading also applies the rules.
    ExpectSameControls(changed, Snap(editor()));
  }
}

TEST_F(SettingsFileTest, RuleWordsForNoneOrSeveralButtonsOn) {
  TForm1& e = editor();
  // Each group's only checked button is turned off, leaving no button on in that group.
  e.sokuji_RBtn.SetChecked(false);          // neither start mode
  e.syuryo3_RBtn.SetChecked(false);         // no shutdown choice
  e.kidojiymd_RBtn.SetChecked(false);       // neither date
  // Lines 39, 40 and 46 read one named button; its partner is not consulted.
  e.syosai_RBtn.SetChecked(false);
  e.minimize_RBtn.SetChecked(false);
  e.shutdown_RBtn.SetChecked(false);
  editor().WriteSettingsLines();
  EXPECT_EQ(list().LineAt(9), "false");
  EXPECT_EQ(list().LineAt(34), "syuryo3");
  EXPECT_EQ(list().LineAt(38), "false");
  EXPECT_EQ(list().LineAt(39), "false");
  EXPECT_EQ(list().LineAt(45), "false");
  EXPECT_EQ(list().LineAt(47), "siteiymd");

  list().Clear();
  // The qualified call runs ToggleControl's own SetChecked rather than any radio-button override,
  // so both partners can end up on.
  e.syuryo1_RBtn.ToggleControl::SetChecked(true);  // two on at once
  e.syuryo2_RBtn.ToggleControl::SetChecked(true);
  e.sokuji_RBtn.ToggleControl::SetChecked(true);
  e.timer_RBtn.ToggleControl::SetChecked(true);
  editor().WriteSettingsLines();
  // Two buttons on give the same words as none on.
  EXPECT_EQ(list().LineAt(9), "false");
  EXPECT_EQ(list().LineAt(34), "syuryo3");
}

// --- Round trip -------------------------------------------------------------

struct RoundTripCase {
  const char* name;
  std::function<void(TForm1&)> set;
};

// Each case is saved, loaded into a fresh editor and saved again. The controls must match the
// first snapshot, and the second file must match the first byte for byte.
TEST_F(SettingsFileTest, RoundTripRestoresEveryControlAndTheBytes) {
  const RoundTripCase cases[] = {
      {"everything else", SetEverythingElse},
      {"shutdown at a time, odd texts",
       [](TForm1& e) {
         e.syuryo2_RBtn.SetChecked(true);
         // Texts are kept as typed and not checked: an hour of 25, an empty date, kHyo whose trail
         // byte is a backslash, a server with no share, and spaces at both ends.
         e.kara_Edit.SetText("25:00");
         e.kidobi_Edit.SetText("");
         e.jikko1_Edit.SetText("D:\\" + kHyo);
         e.jikko2_Edit.SetText("..\\up.exe");
         e.jikko3_Edit.SetText("\\\\srv\\");
         e.sw3_Edit.SetText(" spaced  args ");
         e.ApplyAllRules();
       }},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.set(editor());
    const Snapshot saved = Snap(editor());
    SaveEditor("hozondt2.dat");

    Restart();
    LoadEditor("hozondt2.dat");
    ExpectSameControls(saved, Snap(editor()));
    SaveEditor("hozondt3.dat");
    EXPECT_EQ(Bytes("hozondt3.dat"), Bytes("hozondt2.dat"));
  }
}

// --- Reader: short files, breaks, NUL, words ----------------------------------

// A file in which every line differs from the fresh editor.
std::vector<std::string> MarkedLines() {
  std::vector<std::string> l = {"true", "02/29"};
  for (int i = 3; i <= 9; ++i) l.push_back("true");
  for (const char* s : {"false", "01:02", "03:04", "05:06", "11", "31"}) l.push_back(s);
  for (int r = 1; r <= 5; ++r) l.push_back("p" + std::to_string(r) + ".exe");
  for (int r = 1; r <= 5; ++r) l.push_back("-a" + std::to_string(r));
  for (int r = 1; r <= 5; ++r) l.push_back("D:\\d" + std::to_string(r));
  for (int r = 2; r <= 5; ++r) l.push_back("true");
  for (const char* s : {"syuryo1", "07:08", "true", "true", "true", "false"}) l.push_back(s);
  for (int r = 2; r <= 5; ++r) l.push_back(std::to_string(r - 1));
  for (const char* s : {"true", "false", "true", "siteiymd", "991231"}) l.push_back(s);
  return l;
}

// Whether line n (1-based) of MarkedLines() reached its control.
bool LineTaken(TForm1& e, int n) {
  auto path = [&e](int r) { return e.jikko_Edit[r]->text() == "D:\\d" + std::to_string(r) + "\\p" + std::to_string(r) + ".exe"; };
  ui::CheckBox* days[] = {&e.niti_CBox, &e.getu_CBox, &e.ka_CBox, &e.sui_CBox, &e.moku_CBox, &e.kin_CBox, &e.do_CBox};
  ui::Edit* times[] = {&e.kara_Edit, &e.made_Edit, &e.timer_Edit, &e.kensyutu_Edit, &e.message_Edit};
  const char* time_values[] = {"01:02", "03:04", "05:06", "11", "31"};
  if (n == 1) return e.kidobi_CBox.checked();
  if (n == 2) return e.kidobi_Edit.text() == "02/29";
  if (n <= 9) return days[n - 3]->checked();
  // Radio lines count only when the chosen button is on and its partner went off.
  if (n == 10) return e.timer_RBtn.checked() && !e.sokuji_RBtn.checked();
  if (n <= 15) return times[n - 11]->text() == time_values[n - 11];
  if (n <= 20) return path(n - 15);
  if (n <= 25) return e.sw_Edit[n - 20]->text() == "-a" + std::to_string(n - 20);
  if (n <= 30) return path(n - 25);
  if (n <= 34) return e.dokuritu_CBox[n - 29]->checked();
  switch (n) {
    case 35: return e.syuryo1_RBtn.checked() && !e.syuryo3_RBtn.checked();
    case 36: return e.syuryo2_Edit.text() == "07:08";
    case 37: return e.yobi_CBox.checked();
    case 38: return e.ikkai_CBox.checked();
    case 39: return e.syosai_RBtn2.checked() && !e.syosai_RBtn.checked();
    case 40: return e.nominimize_RBtn.checked() && !e.minimize_RBtn.checked();
    case 45: return e.smallstart_CBox.checked();
    case 46: return e.reboot_RBtn.checked() && !e.shutdown_RBtn.checked();
    case 47: return e.yoyakugo1_CBox.checked();
    case 48: return e.siteiymd_RBtn.checked() && !e.kidojiymd_RBtn.checked();
    case 49: return e.siteiymd_Edit.text() == "991231";
    default: return e.jikansa_Edit[n - 39]->text() == std::to_string(n - 40);  // 41-44
  }
}

// Which lines a file of n lines (n < 49) gets into the controls.
bool ExpectedTaken(int lines_in_file, int n) {
  const int k = lines_in_file;
  if (k >= 30) return n <= k;
  if (k >= 26) {
    if (n <= 15) return true;
    if (n >= 16 && n <= 20) return n - 15 <= k - 25;
    if (n >= 26 && n <= 30) return n - 25 <= k - 25;
    return false;
  }
  if (k >= 16) return n <= 15;
  return n <= k;
}

TEST_F(SettingsFileTest, ShortFileStopsAtTheFirstMissingLine) {
  const std::vector<std::string> marked = MarkedLines();
  ASSERT_EQ(marked.size(), 49u);
  // Counts at the group edges: none, one, all of 1-15, a first file name, all switches, the first
  // directory, 29, 30, and all but the last line.
  for (int k : {0, 1, 15, 16, 25, 26, 29, 30, 48}) {
    SCOPED_TRACE("lines in the file: " + std::to_string(k));
    Restart();
    const Snapshot fresh = Snap(editor());
    dir.Write("hozondt1.dat", Join({marked.begin(), marked.begin() + k}));
    list().LoadFromFile("hozondt1.dat");
    ASSERT_EQ(list().Count(), k);
    try {
      editor().ReadSettingsLines();
      // A short file must raise the list-index error; reaching this line means ReadSettingsLines
      // returned.
      ADD_FAILURE() << "no list-index error";
    } catch (const ui::AppError& e) {
      EXPECT_EQ(e.what(), kListIndexError);
    }
    // Lines read before the error stay in their controls; nothing is undone.
    for (int n = 1; n <= 49; ++n) EXPECT_EQ(LineTaken(editor(), n), ExpectedTaken(k, n)) << "line " << n;
    // The rules did not run: every enabled state is still the fresh one.
    const Snapshot after = Snap(editor());
    // The rules run only after a complete read, so a short file leaves every enabled state
    // untouched.
    for (const auto& [name, state] : fresh) EXPECT_EQ(after.at(name).enabled, state.enabled) << name;
    EXPECT_EQ(list().Count(), k);
  }
}

TEST_F(SettingsFileTest, BreakFormsAndExtraLinesReadLikeCrLf) {
  const std::vector<std::string> marked = MarkedLines();
  const std::string crlf = Join(marked);
  // The mixed file ends its first 20 lines with CR and the rest with LF.
  const std::pair<const char*, std::string> files[] = {
      {"CR LF", crlf},
      {"LF only", Join(marked, "\n")},
      {"CR only", Join(marked, "\r")},
      {"no final break", crlf.substr(0, crlf.size() - 2)},
      {"mixed breaks", Join({marked.begin(), marked.begin() + 20}, "\r") + Join({marked.begin() + 20, marked.end()}, "\n")},
      {"three extra lines", crlf + "extra1\r\n\r\nextra3"},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    Restart();
    dir.Write("hozondt4.dat", bytes);
    LoadEditor("hozondt4.dat");
    for (int n = 1; n <= 49; ++n) EXPECT_TRUE(LineTaken(editor(), n)) << "line " << n;
    // Rules applied: timer start chosen, so its field is on and the window's off.
    EXPECT_TRUE(editor().timer_Edit.enabled());
    EXPECT_FALSE(editor().kara_Edit.enabled());
  }
  // After the last file, the list holds 49 + 3 = 52 lines: the empty middle extra line counts, and
  // "extra3" needs no final break.
  EXPECT_EQ(list().Count(), 52);
  EXPECT_EQ(list().LineAt(51), "extra3");
}

TEST_F(SettingsFileTest, NulAtTheStartOfLine11EndsTheFileAfterLine10) {
  std::vector<std::string> lines = MarkedLines();
  lines[10] = std::string(1, '\0') + lines[10];
  dir.Write("hozondt5.dat", Join(lines));
  list().LoadFromFile("hozondt5.dat");
  EXPECT_EQ(list().Count(), 10);
  try {
    editor().ReadSettingsLines();
    ADD_FAILURE() << "no list-index error";
  } catch (const ui::AppError& e) {
    EXPECT_EQ(e.what(), kListIndexError);
  }
  for (int n = 1; n <= 49; ++n) EXPECT_EQ(LineTaken(editor(), n), n <= 10) << "line " << n;
}

TEST_F(SettingsFileTest, OnlyTheExactWordsCount) {
  // The lines that are read as "true" or "false".
  const int truth_lines[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 31, 32, 33, 34, 37, 38, 39, 40, 45, 46, 47};
  // Each word is close to "true" but not it, and none is accepted: case, digits, spaces and empty
  // all read as not true.
  for (const std::string word : {"True", "TRUE", "1", "true ", " true", "", "yes"}) {
    SCOPED_TRACE("word: '" + word + "'");
    // Start from everything on, so that false shows.
    std::vector<std::string> lines = SplitLines(ReadSourceFile("tests/data/fresh.dat"));
    // Loading an all-on file first means a word read as not true shows as a change.
    for (int n : truth_lines) lines[n - 1] = "true";
    lines[34] = "syuryo1";
    dir.Write("all_on.dat", Join(lines));
    LoadEditor("all_on.dat");
    ASSERT_TRUE(editor().kidobi_CBox.checked());
    ASSERT_TRUE(editor().syuryo1_RBtn.checked());

    for (int n : truth_lines) lines[n - 1] = word;
    lines[34] = word == "" ? "syuryo3" : "Syuryo1";
    lines[47] = word == "" ? "" : "KIDOJIYMD";
    dir.Write("odd.dat", Join(lines));
    LoadEditor("odd.dat");
    TForm1& e = editor();
    for (const ui::CheckBox* box : {&e.kidobi_CBox, &e.niti_CBox, &e.getu_CBox, &e.ka_CBox, &e.sui_CBox, &e.moku_CBox,
                                    &e.kin_CBox, &e.do_CBox, &e.dokuritu_CBox2, &e.dokuritu_CBox3, &e.dokuritu_CBox4,
                                    &e.dokuritu_CBox5, &e.yobi_CBox, &e.ikkai_CBox, &e.smallstart_CBox, &e.yoyakugo1_CBox}) {
      EXPECT_FALSE(box->checked()) << box->name();
    }
    // An unaccepted word falls to one side of each pair: the timer start, syosai_RBtn,
    // nominimize_RBtn, reboot_RBtn, syuryo3_RBtn and siteiymd_RBtn.
    EXPECT_TRUE(e.timer_RBtn.checked() && !e.sokuji_RBtn.checked());
    EXPECT_TRUE(e.syosai_RBtn.checked() && !e.syosai_RBtn2.checked());
    EXPECT_TRUE(e.nominimize_RBtn.checked() && !e.minimize_RBtn.checked());
    EXPECT_TRUE(e.reboot_RBtn.checked() && !e.shutdown_RBtn.checked());
    EXPECT_TRUE(e.syuryo3_RBtn.checked() && !e.syuryo1_RBtn.checked() && !e.syuryo2_RBtn.checked());
    EXPECT_TRUE(e.siteiymd_RBtn.checked() && !e.kidojiymd_RBtn.checked());
  }
  // Unknown words are taken silently, with no dialog.
  EXPECT_TRUE(fake.dialogs.empty());
}

TEST_F(SettingsFileTest, Syuryo2ChoosesTheShutdownTimeAndEnablesIt) {
  std::vector<std::string> lines = SplitLines(ReadSourceFile("tests/data/fresh.dat"));
  lines[34] = "syuryo2";
  lines[35] = "21:05";
  dir.Write("kidodata.dat", Join(lines));
  ASSERT_FALSE(editor().syuryo2_Edit.enabled());
  LoadEditor("kidodata.dat");
  EXPECT_TRUE(editor().syuryo2_RBtn.checked());
  EXPECT_FALSE(editor().syuryo1_RBtn.checked());
  EXPECT_FALSE(editor().syuryo3_RBtn.checked());
  EXPECT_EQ(editor().syuryo2_Edit.text(), "21:05");
  // After the load the rules enable the time edit and its up-down control.
  EXPECT_TRUE(editor().syuryo2_Edit.enabled());
  EXPECT_TRUE(editor().syuryo2_UD.enabled());
}

TEST_F(SettingsFileTest, LoadOfAFileThatCannotBeOpenedKeepsTheList) {
  // The "old" line shows whether a failed load touched the list.
  list().Append("old");
  std::filesystem::create_directory("folder.dat");
  std::vector<std::string> names{"missing.dat", "folder.dat"};
#ifndef _WIN32
  // A FIFO would block the open for good, a device would never end.
  ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0);
  std::filesystem::create_symlink("/dev/zero", "zero.dat");
  names.insert(names.end(), {"fifo.dat", "zero.dat"});
#endif
  for (const std::string& name : names) {
    try {
      list().LoadFromFile(name);
      ADD_FAILURE() << "no error for " << name;
    } catch (const ui::AppError& e) {
      // Every failure to open gives the same message, with the name between the two halves.
      EXPECT_EQ(e.what(), Sj("ﾌｧｲﾙ ") + name + Sj(" は開けません"));
    }
    // The list is left as it was after each failure.
    EXPECT_EQ(list().lines(), std::vector<std::string>{"old"});
  }
}

TEST_F(SettingsFileTest, LoadOfAnEmptyFileLeavesAnEmptyList) {
  list().Append("old");
  dir.Write("empty.dat", "");
  list().LoadFromFile("empty.dat");
  // An empty file replaces "old" with no lines, and LineAt(0) then throws AppError.
  EXPECT_EQ(list().Count(), 0);
  EXPECT_THROW(list().LineAt(0), ui::AppError);
}

// --- Real write faults --------------------------------------------------------

TEST_F(SettingsFileTest, DirectoryWhereTheFileMustBeCreated) {
  std::filesystem::create_directory("hozondt1.dat");
  // A directory with content in it cannot be replaced by the save.
  std::ofstream(dir.path() + "/hozondt1.dat/inside") << "x";
  try {
    SaveEditor("hozondt1.dat");
    ADD_FAILURE() << "no error";
  } catch (const ui::AppError& e) {
    EXPECT_EQ(e.what(), Sj("ﾌｧｲﾙ ") + "hozondt1.dat" + Sj(" を作成できません"));
  }
  EXPECT_TRUE(std::filesystem::is_directory("hozondt1.dat"));
  // Nothing else is left in the directory, so the failed save leaves no other file behind.
  EXPECT_EQ(DirEntries(dir.path()), std::set<std::string>{"hozondt1.dat"});
  EXPECT_EQ(list().Count(), 49);  // the list keeps its lines
}

#ifndef _WIN32
// A 16 KiB tmpfs below the test's directory, unmounted at the end.
class FullFileSystemTest : public SettingsFileTest {
 protected:
  // Mounting needs privileges; when it fails the test skips rather than fails.
  void SetUp() override {
    mount_ = dir.path() + "/small";
    std::filesystem::create_directory(mount_);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=16k") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                   << "); the full-disk write is not tested";
    }
    mounted_ = true;
  }
  void TearDown() override {
    // The test moved into the mount. Leaving it first keeps the current directory from holding the
    // mount busy during umount.
    std::filesystem::current_path(dir.path());
    if (mounted_) ::umount(mount_.c_str());
  }
  // Fills the file system with one file until no byte more fits.
  void Fill() {
    const int fd = ::open((mount_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // Whole 4096-byte blocks are written until one fails, then single bytes use up any space left.
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, "f", 1) > 0) {}
    ::close(fd);
  }

  std::string mount_;
  bool mounted_ = false;
};

TEST_F(FullFileSystemTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  // The old file is written before filling, so it keeps its space.
  const std::string old_content = Join(MarkedLines());
  std::ofstream(mount_ + "/kidodata.dat", std::ios::binary) << old_content;
  Fill();
  // The save uses a relative name, so it has to run inside the mount.
  std::filesystem::current_path(mount_);
  try {
    SaveEditor("kidodata.dat");
    ADD_FAILURE() << "no error";
  } catch (const ui::AppError& e) {
    EXPECT_EQ(e.what(), Sj("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"));
  }
  EXPECT_EQ(list().Count(), 49);  // the list keeps its lines
  // The old bytes are still there, and only filler and kidodata.dat remain in the mount.
  EXPECT_EQ(Bytes("small/kidodata.dat"), old_content);
  EXPECT_EQ(DirEntries(mount_), (std::set<std::string>{"filler", "kidodata.dat"}));

  // Once there is room again, the same save goes through.
  std::filesystem::remove(mount_ + "/filler");
  // The editor was never changed, so the save after space is freed writes the fresh file.
  SaveEditor("kidodata.dat");
  EXPECT_EQ(DirEntries(mount_), std::set<std::string>{"kidodata.dat"});
  EXPECT_EQ(Bytes("small/kidodata.dat"), ReadSourceFile("tests/data/fresh.dat"));
}

TEST_F(SettingsFileTest, NewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
  // With umask 022 a new file gets 0666 & ~022 = 0644. An existing 0600 file keeps 0600 after the
  // save replaces it.
  const mode_t old_mask = ::umask(022);
  SaveEditor("hozondt1.dat");
  dir.Write("hozondt2.dat", "old");
  ::chmod("hozondt2.dat", 0600);
  SaveEditor("hozondt2.dat");
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat("hozondt1.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat("hozondt2.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The replaced file holds the 250 fresh bytes, not the old three.
  EXPECT_EQ(Bytes("hozondt2.dat").size(), 250u);
}

#else
// Outside the POSIX build this test only skips.
TEST(FullFileSystemTest, OnlyOnLinux) { GTEST_SKIP() << "a full disk is a small tmpfs and file modes are POSIX; the Windows save has its own tests"; }
#endif

}  // namespace
