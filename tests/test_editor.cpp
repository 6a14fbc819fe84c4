// The settings editor: its controls as created, the seven enabling rules and
// what re-runs them, the clear and close buttons, the working-directory guard.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/program_fixture.h"

using namespace testing_support;

namespace {

// Fixture over ProgramTest that adds lookup by name and snapshots of every editor control's values
// and enabled states. Tests take a snapshot before a gesture and compare it with one taken after,
// so any change outside the expected controls fails.
class EditorTest : public ProgramTest {
 protected:
  // Looks the name up on the editor and records a test failure naming the control when it is
  // missing, so a misspelt name in an expectation shows up as that name.
  ui::Control& C(const std::string& name) {
    ui::Control* c = editor().Find(name);
    if (!c) ADD_FAILURE() << "no control " << name;
    return *c;
  }
  // Casts without checking the kind, so only names of check boxes and radio buttons may be passed
  // here.
  ui::ToggleControl& T(const std::string& name) { return static_cast<ui::ToggleControl&>(C(name)); }

  // Every value a control holds: text or caption, check state.
  std::map<std::string, std::string> Values() {
    std::map<std::string, std::string> values;
    for (ui::Control* c : editor().controls()) {
      // The caption stands for an edit's text as well. Check boxes and radio buttons get "|on" or
      // "|off" appended, so a change of check state alters the map even when the caption does not;
      // a checked kidobi_CBox maps to its caption followed by "|on".
      std::string v = c->caption();
      if (c->kind() == ui::Kind::CheckBox || c->kind() == ui::Kind::RadioButton) {
        v += static_cast<ui::ToggleControl*>(c)->checked() ? "|on" : "|off";
      }
      // Keyed by control name, so two snapshots compare equal exactly when every named control
      // holds the same text and check state.
      values[c->name()] = v;
    }
    return values;
  }
  // Name-to-enabled map over every control, compared whole to show that closing and reopening
  // leaves each control's enabled state as it was.
  std::map<std::string, bool> EnabledStates() {
    std::map<std::string, bool> states;
    for (ui::Control* c : editor().controls()) states[c->name()] = c->enabled();
    return states;
  }
};

// Compares whole sets, so an extra disabled control fails as surely as a missing one. It also
// checks the rest of the state right after creation: first tab active, BrowseRow 0, an empty
// Settings list, and WorkDir equal to the fake's current directory.
TEST_F(EditorTest, ExactlyTheseControlsAreDisabledAfterCreation) {
  const std::set<std::string> expected = {
      "kidobi_Edit",    "kidobi_UD",      "niti_CBox",      "getu_CBox",     "ka_CBox",        "sui_CBox",
      "moku_CBox",      "kin_CBox",       "do_CBox",        "timer_Edit",    "timer_UD",       "ni_Lbl",
      "syuryo2_Edit",   "syuryo2_UD",     "jikansa_Edit2",  "jikansa_Edit3", "jikansa_Edit4",  "jikansa_Edit5",
      "jikansa_UD2",    "jikansa_UD3",    "jikansa_UD4",    "jikansa_UD5",   "kidojiymd_RBtn", "siteiymd_RBtn",
      "siteiymd_Edit"};
  // Collects the names of disabled controls from the full control list, not just the expected
  // ones.
  std::set<std::string> disabled;
  for (ui::Control* c : editor().controls()) {
    if (!c->enabled()) disabled.insert(c->name());
  }
  EXPECT_EQ(disabled, expected);
  EXPECT_EQ(editor().PageControl1.active_page(), &editor().TabSheet1);
  EXPECT_EQ(editor().BrowseRow, 0);
  // ASSERT stops the test here when Settings is null, before Count() would dereference it.
  ASSERT_TRUE(editor().Settings);
  EXPECT_EQ(editor().Settings->Count(), 0);
  EXPECT_EQ(editor().WorkDir, fake.GetCurrentDir());
}

// One gesture after another, with the enabled states each must leave.
struct Step {
  // Split at the first space into control name and action word. For an UpDown the word is ignored
  // and the right button is pressed; any other control acts only on "left".
  const char* gesture;  // "<control> left|right|middle|key"
  // Only the listed controls are checked after the gesture; controls not listed may be in any
  // state.
  std::vector<std::pair<const char*, bool>> enabled;
  // Expected check states after the gesture; defaults to none, since most steps only concern
  // enabled states.
  std::vector<std::pair<const char*, bool>> checked = {};
};

// Every scenario starts over, then plays its gestures in order and checks the listed enabled and
// check states after each one. A rule only enables or disables its dependents and never clears
// their values.
TEST_F(EditorTest, EachRuleFollowsItsTriggersAndKeepsTheDependentsValues) {
  // The seven day boxes in order; all_days builds an expectation that sets every one of them to
  // the same enabled state.
  const char* days[] = {"niti_CBox", "getu_CBox", "ka_CBox", "sui_CBox", "moku_CBox", "kin_CBox", "do_CBox"};
  auto all_days = [&](bool on) {
    std::vector<std::pair<const char*, bool>> v;
    for (const char* d : days) v.push_back({d, on});
    return v;
  };
  // In the weekday scenario niti and do are checked while enabled. Unchecking yobi_CBox then
  // disables all seven days but leaves niti and do on and getu off, and checking it again keeps
  // those checks. In the delays scenario jikansa_UD4 goes from 0 to 10 before its row is disabled.
  // In the reserved-word and minimising scenarios the disabled radio button or check box keeps its
  // check.
  const std::vector<std::pair<const char*, std::vector<Step>>> scenarios = {
      {"start date",
       {{"kidobi_CBox left", {{"kidobi_Edit", true}, {"kidobi_UD", true}}},
        {"kidobi_CBox left", {{"kidobi_Edit", false}, {"kidobi_UD", false}}}}},
      {"weekdays",
       {{"yobi_CBox left", all_days(true)},
        {"niti_CBox left", {}, {{"niti_CBox", true}}},
        {"do_CBox left", {}, {{"do_CBox", true}}},
        {"yobi_CBox left", all_days(false), {{"niti_CBox", true}, {"do_CBox", true}, {"getu_CBox", false}}},
        {"yobi_CBox left", all_days(true), {{"niti_CBox", true}, {"do_CBox", true}}}}},
      {"start mode",
       {{"timer_RBtn left",
         {{"kara_Edit", false}, {"made_Edit", false}, {"kara_UD", false}, {"made_UD", false}, {"ikkai_CBox", false},
          {"kara_Lbl", false}, {"aida_Lbl", false}, {"timer_Edit", true}, {"timer_UD", true}, {"ni_Lbl", true},
          {"syosai_RBtn", true}, {"syosai_RBtn2", true}},
         {{"sokuji_RBtn", false}}},
        {"sokuji_RBtn left",
         {{"kara_Edit", true}, {"made_Edit", true}, {"kara_UD", true}, {"made_UD", true}, {"ikkai_CBox", true},
          {"kara_Lbl", true}, {"aida_Lbl", true}, {"timer_Edit", false}, {"timer_UD", false}, {"ni_Lbl", false},
          {"syosai_RBtn", true}, {"syosai_RBtn2", true}}}}},
      {"shutdown time",
       {{"syuryo2_RBtn left", {{"syuryo2_Edit", true}, {"syuryo2_UD", true}}, {{"syuryo3_RBtn", false}}},
        {"syuryo1_RBtn left", {{"syuryo2_Edit", false}, {"syuryo2_UD", false}}},
        {"syuryo2_RBtn left", {{"syuryo2_Edit", true}, {"syuryo2_UD", true}}},
        {"syuryo3_RBtn left", {{"syuryo2_Edit", false}, {"syuryo2_UD", false}}}}},
      {"delays",
       {{"dokuritu_CBox4 left",
         {{"jikansa_Edit2", false}, {"jikansa_UD2", false}, {"jikansa_Edit3", false}, {"jikansa_UD3", false},
          {"jikansa_Edit4", true}, {"jikansa_UD4", true}, {"jikansa_Edit5", false}, {"jikansa_UD5", false}}},
        {"jikansa_UD4 right", {}},  // 0 -> 10
        {"dokuritu_CBox4 left", {{"jikansa_Edit4", false}, {"jikansa_UD4", false}}},
        {"dokuritu_CBox2 left", {{"jikansa_Edit2", true}, {"jikansa_Edit4", false}, {"Label14", true}}}}},
      {"reserved word",
       {{"yoyakugo1_CBox left", {{"kidojiymd_RBtn", true}, {"siteiymd_RBtn", true}, {"siteiymd_Edit", false}}},
        {"siteiymd_RBtn left", {{"siteiymd_Edit", true}}},
        {"kidojiymd_RBtn left", {{"siteiymd_Edit", false}}},
        {"siteiymd_RBtn left", {{"siteiymd_Edit", true}}},
        {"yoyakugo1_CBox left",
         {{"kidojiymd_RBtn", false}, {"siteiymd_RBtn", false}, {"siteiymd_Edit", false}},
         {{"siteiymd_RBtn", true}, {"kidojiymd_RBtn", false}}}}},
      {"minimising",
       {{"smallstart_CBox left", {}, {{"smallstart_CBox", true}}},
        {"nominimize_RBtn left", {{"smallstart_CBox", false}}, {{"smallstart_CBox", true}}},
        {"minimize_RBtn left", {{"smallstart_CBox", true}}, {{"smallstart_CBox", true}}}}},
  };
  // Restart runs before each scenario so that one scenario's steps never start from another's end
  // state.
  for (const auto& [name, steps] : scenarios) {
    Restart();
    // Taken before any step, to prove later that the final "10" came from the right press and was
    // not the starting text.
    const std::string jikansa4_before = editor().jikansa_Edit4.text();
    for (const Step& step : steps) {
      const std::string g = step.gesture;
      // The control name is the text before the first space and the action the text after it.
      const std::string control = g.substr(0, g.find(' '));
      const std::string how = g.substr(g.find(' ') + 1);
      // UpDowns are tested first, so "jikansa_UD4 right" presses the right button whatever its
      // word says. A non-left word on any other control performs no gesture.
      if (C(control).kind() == ui::Kind::UpDown) {
        static_cast<ui::UpDown&>(C(control)).MouseDown(ui::MouseButton::Right);
      } else if (how == "left") {
        T(control).MouseClick(ui::MouseButton::Left);
      }
      for (const auto& [dependent, on] : step.enabled) {
        // The message names the scenario, the gesture and the dependent, so the failing step can
        // be found among many.
        EXPECT_EQ(C(dependent).enabled(), on) << name << ": after " << g << ", " << dependent;
      }
      for (const auto& [box, on] : step.checked) {
        EXPECT_EQ(T(box).checked(), on) << name << ": after " << g << ", " << box;
      }
    }
    // Runs after all steps. The third step disabled row 4, yet its field still reads "10", and the
    // NE check shows that value was not already there at the start.
    if (std::string(name) == "delays") {
      // The delay keeps its value while its row is disabled.
      EXPECT_EQ(editor().jikansa_Edit4.text(), "10");
      EXPECT_NE(jikansa4_before, "10");
    }
  }
}

// Seeds every edit and check box with unusual values. Then, for nine trigger states (the seeded
// one plus eight cumulative flips), it runs each rule and ApplyAllRules and requires every value
// and check to stay exactly as it was.
TEST_F(EditorTest, NoRuleEverChangesAValue) {
  TForm1& e = editor();
  // Unusual values everywhere, set without running any rule.
  for (ui::Control* c : e.controls()) {
    // SetChecked and SetText are used instead of clicks and typing so that no rule runs while
    // seeding. "v-<name>" gives every edit a distinct text that cannot match a default.
    if (c->kind() == ui::Kind::CheckBox) static_cast<ui::CheckBox*>(c)->SetChecked(true);
    if (c->kind() == ui::Kind::Edit) static_cast<ui::Edit*>(c)->SetText("v-" + c->name());
  }
  // Each of these four picks the member of its group that is not checked after creation (sokuji,
  // syuryo3, minimize and kidojiymd start on), so every rule sees its less usual branch first.
  e.siteiymd_RBtn.SetChecked(true);
  e.nominimize_RBtn.SetChecked(true);
  e.timer_RBtn.SetChecked(true);
  e.syuryo2_RBtn.SetChecked(true);
  // Every combination of trigger states the rules distinguish, one flip at a time.
  const std::vector<std::function<void()>> flips = {
      [&] { e.kidobi_CBox.SetChecked(!e.kidobi_CBox.checked()); },
      [&] { e.yobi_CBox.SetChecked(!e.yobi_CBox.checked()); },
      [&] { e.sokuji_RBtn.SetChecked(true); },
      [&] { e.syuryo1_RBtn.SetChecked(true); },
      [&] { e.dokuritu_CBox3.SetChecked(false); },
      [&] { e.yoyakugo1_CBox.SetChecked(false); },
      [&] { e.kidojiymd_RBtn.SetChecked(true); },
      [&] { e.minimize_RBtn.SetChecked(true); },
  };
  // Index r in the failure message follows this order: 0 start date through 6 minimising, and 7
  // ApplyAllRules.
  const std::vector<std::function<void()>> rules = {
      [&] { e.ApplyStartDateRule(); },    [&] { e.ApplyWeekdayRule(); }, [&] { e.ApplyStartModeRule(); },
      [&] { e.ApplyShutdownTimeRule(); }, [&] { e.ApplyDelayRule(); },   [&] { e.ApplyReservedWordRule(); },
      [&] { e.ApplyMinimizeRule(); },     [&] { e.ApplyAllRules(); },
  };
  // f counts the flips applied so far; flips are never undone. f 0 tests the seeded state and f 8
  // has all of them applied; at f 3, for example, kidobi and yobi are toggled and sokuji is
  // chosen.
  for (std::size_t f = 0; f <= flips.size(); ++f) {
    if (f > 0) flips[f - 1]();
    // The snapshot is taken after the flip, because the flip itself changes a value; only the
    // rules must leave values alone.
    const auto before = Values();
    for (std::size_t r = 0; r < rules.size(); ++r) {
      rules[r]();
      EXPECT_EQ(Values(), before) << "rule " << r << " after flip " << f;
    }
  }
}

// A release of any mouse button over a trigger reruns its rule even when it changes no check. A
// keyboard toggle changes the check but reruns nothing, and ApplyAllRules later brings every
// dependent in line.
TEST_F(EditorTest, ReleasingAnyButtonOverATriggerRerunsItsRuleAndTheKeyboardRunsNone) {
  // toggled_by_key is changed through the keyboard, released_over gets a non-left click, and
  // dependent's enabled state shows whether a rule ran.
  struct Case {
    const char* toggled_by_key;
    const char* released_over;
    ui::MouseButton button;
    const char* dependent;
  };
  // Several cases release over a different member of the group. Timer_RBtn chosen by key, then a
  // right release over sokuji_RBtn, reruns the start-mode rule. The rule reads the keyboard's
  // choice, so timer_UD becomes enabled although the clicked button is unchecked. The dokuritu
  // cases pair one box's key toggle with another box's release, so each delay box reruns the rule
  // for every row.
  const Case cases[] = {
      {"kidobi_CBox", "kidobi_CBox", ui::MouseButton::Right, "kidobi_UD"},
      {"yobi_CBox", "yobi_CBox", ui::MouseButton::Middle, "moku_CBox"},
      {"timer_RBtn", "sokuji_RBtn", ui::MouseButton::Right, "timer_UD"},
      {"timer_RBtn", "timer_RBtn", ui::MouseButton::Middle, "ni_Lbl"},
      {"syuryo2_RBtn", "syuryo1_RBtn", ui::MouseButton::Right, "syuryo2_UD"},
      {"syuryo2_RBtn", "syuryo3_RBtn", ui::MouseButton::Right, "syuryo2_Edit"},
      {"syuryo2_RBtn", "syuryo2_RBtn", ui::MouseButton::Middle, "syuryo2_Edit"},
      {"dokuritu_CBox5", "dokuritu_CBox2", ui::MouseButton::Right, "jikansa_UD5"},
      {"dokuritu_CBox2", "dokuritu_CBox3", ui::MouseButton::Right, "jikansa_Edit2"},
      {"dokuritu_CBox3", "dokuritu_CBox4", ui::MouseButton::Right, "jikansa_Edit3"},
      {"dokuritu_CBox4", "dokuritu_CBox5", ui::MouseButton::Right, "jikansa_UD4"},
      {"yoyakugo1_CBox", "yoyakugo1_CBox", ui::MouseButton::Right, "kidojiymd_RBtn"},
  };
  for (const Case& c : cases) {
    Restart();
    // Both snapshots precede the keyboard toggle, so they describe the state as created.
    const bool before = C(c.dependent).enabled();
    const auto values_before = Values();
    T(c.toggled_by_key).KeyToggle();
    EXPECT_EQ(C(c.dependent).enabled(), before) << c.toggled_by_key << " by key ran a rule";
    const auto values_after_key = Values();
    // Proves the key toggle did change a check, so the unchanged dependent above really means no
    // rule ran.
    EXPECT_NE(values_after_key, values_before) << c.toggled_by_key << " did not toggle";
    T(c.released_over).MouseClick(c.button);
    // After the release the dependent has flipped relative to its state before the key toggle.
    EXPECT_NE(C(c.dependent).enabled(), before) << "release over " << c.released_over;
    // Only the left button changes a check state.
    EXPECT_EQ(Values(), values_after_key) << "release over " << c.released_over;
  }

  // The reserved word's radio buttons and the minimising pair, once enabled.
  Restart();
  TForm1& e = editor();
  // A left click checks the box and runs its rule, enabling both radio buttons while siteiymd_Edit
  // stays disabled.
  e.yoyakugo1_CBox.MouseClick(ui::MouseButton::Left);
  // The key choice checks siteiymd without a rule, so its edit is still disabled.
  e.siteiymd_RBtn.KeyToggle();
  EXPECT_FALSE(e.siteiymd_Edit.enabled());
  // The right release over kidojiymd leaves the check on siteiymd but reruns the rule, which
  // enables the edit. The key switch back leaves it enabled until the middle release over siteiymd
  // reruns the rule.
  e.kidojiymd_RBtn.MouseClick(ui::MouseButton::Right);
  EXPECT_TRUE(e.siteiymd_RBtn.checked());
  EXPECT_TRUE(e.siteiymd_Edit.enabled());
  e.kidojiymd_RBtn.KeyToggle();
  EXPECT_TRUE(e.siteiymd_Edit.enabled());
  e.siteiymd_RBtn.MouseClick(ui::MouseButton::Middle);
  EXPECT_FALSE(e.siteiymd_Edit.enabled());

  // Same pattern for minimising. The key choice of nominimize leaves smallstart enabled, and a
  // right release over minimize reruns the rule on nominimize's check and disables it.
  e.nominimize_RBtn.KeyToggle();
  EXPECT_TRUE(e.smallstart_CBox.enabled());
  e.minimize_RBtn.MouseClick(ui::MouseButton::Right);
  EXPECT_FALSE(e.smallstart_CBox.enabled());
  EXPECT_TRUE(e.nominimize_RBtn.checked());
  e.minimize_RBtn.KeyToggle();
  e.nominimize_RBtn.MouseClick(ui::MouseButton::Right);
  EXPECT_TRUE(e.smallstart_CBox.enabled());

  // ApplyAllRules catches up with whatever the keyboard changed.
  e.kidobi_CBox.KeyToggle();
  e.dokuritu_CBox3.KeyToggle();
  EXPECT_FALSE(e.kidobi_UD.enabled());
  e.ApplyAllRules();
  EXPECT_TRUE(e.kidobi_UD.enabled());
  EXPECT_TRUE(e.jikansa_UD3.enabled());
}

// For each row in turn: restart, fill all five rows, enable and raise delays 2 to 5, then press
// that row's clear button. Only its program and argument edits may become empty, and no dialog may
// appear.
TEST_F(EditorTest, AClearButtonEmptiesItsRowsProgramAndArgumentsOnly) {
  // Slot 0 is unused so that row numbers 1 to 5 index the array directly.
  ui::Button* clear[] = {nullptr, &editor().clear_Btn1, &editor().clear_Btn2, &editor().clear_Btn3,
                         &editor().clear_Btn4, &editor().clear_Btn5};
  for (int row = 1; row <= 5; ++row) {
    Restart();
    TForm1& e = editor();
    // The pointers are read again from editor() after Restart, so they match the form this
    // iteration fills.
    clear[1] = &e.clear_Btn1;
    clear[2] = &e.clear_Btn2;
    clear[3] = &e.clear_Btn3;
    clear[4] = &e.clear_Btn4;
    clear[5] = &e.clear_Btn5;
    for (int r = 1; r <= 5; ++r) {
      // Each row gets distinct text; row 3, for example, gets "C:\\p3.exe" and "/a3", so a clear
      // of the wrong row is visible.
      e.jikko_Edit[r]->Type("C:\\p" + std::to_string(r) + ".exe");
      e.sw_Edit[r]->Type("/a" + std::to_string(r));
      // Row 1 has no independent box or delay spinner, so only rows 2 to 5 get them.
      if (r >= 2) {
        e.dokuritu_CBox[r]->MouseClick(ui::MouseButton::Left);
        // The right press moves each delay off its default, so a clear that touched delays would
        // change a value.
        static_cast<ui::UpDown*>(e.Find("jikansa_UD" + std::to_string(r)))->MouseDown(ui::MouseButton::Right);
      }
    }
    auto before = Values();
    clear[row]->Click();
    auto after = Values();
    EXPECT_EQ(after["jikko" + std::to_string(row) + "_Edit"], "") << row;
    EXPECT_EQ(after["sw" + std::to_string(row) + "_Edit"], "") << row;
    // The expected state is the earlier snapshot with just this row's two edits blanked; any other
    // difference fails the next check.
    before["jikko" + std::to_string(row) + "_Edit"] = "";
    before["sw" + std::to_string(row) + "_Edit"] = "";
    EXPECT_EQ(after, before) << "clear_Btn" << row << " touched another control";
    EXPECT_TRUE(fake.dialogs.empty());
  }
}

// Changes values on all three pages, closes the editor with syuryo_Btn, reopens it from the main
// form and requires the first page active with every value and enabled state kept. It then repeats
// the close with the close box, which must hide the editor without ending the application.
TEST_F(EditorTest, ClosingAndReopeningKeepsEveryValueOnTheFirstPage) {
  TForm1& e = editor();
  main().settei_Btn.Click();
  ASSERT_TRUE(e.visible());
  e.kidobi_CBox.MouseClick(ui::MouseButton::Left);
  e.kidobi_UD.MouseDown(ui::MouseButton::Right);
  e.yobi_CBox.MouseClick(ui::MouseButton::Left);
  e.kin_CBox.MouseClick(ui::MouseButton::Left);
  e.timer_RBtn.MouseClick(ui::MouseButton::Left);
  e.timer_UD.LeftClick(ui::Direction::Down);
  e.jikko3_Edit.Type("D:\\tools\\x.exe");
  e.sw3_Edit.Type("-q");
  e.dokuritu_CBox3.MouseClick(ui::MouseButton::Left);
  e.jikansa_UD3.LeftClick(ui::Direction::Up);
  // Tab indices follow pages() order (TabSheet1, TabSheet3, TabSheet2), so 1 is the options page
  // and 2 the reserved-word page.
  e.PageControl1.SelectTab(1);
  e.syuryo2_RBtn.MouseClick(ui::MouseButton::Left);
  e.message_UD.MouseDown(ui::MouseButton::Right);
  e.PageControl1.SelectTab(2);
  e.yoyakugo1_CBox.MouseClick(ui::MouseButton::Left);
  e.siteiymd_RBtn.MouseClick(ui::MouseButton::Left);
  e.siteiymd_Edit.Type("990401");
  // Snapshots taken after every change, with the reserved-word page still active.
  const auto values = Values();
  const auto enabled = EnabledStates();

  e.syuryo_Btn.Click();
  EXPECT_FALSE(e.visible());
  main().settei_Btn.Click();
  EXPECT_TRUE(e.visible());
  // The editor was closed on the third page, yet it reopens on the first.
  EXPECT_EQ(e.PageControl1.active_page(), &e.TabSheet1);
  EXPECT_EQ(Values(), values);
  EXPECT_EQ(EnabledStates(), enabled);

  // The close box hides it the same way.
  e.PageControl1.SelectTab(2);
  // Closed again from the third page, this time through the close box.
  e.CloseBox();
  EXPECT_FALSE(e.visible());
  // The close box only hides the editor; the application keeps running.
  EXPECT_FALSE(program->Application.terminated());
  main().settei_Btn.Click();
  EXPECT_EQ(e.PageControl1.active_page(), &e.TabSheet1);
  EXPECT_EQ(Values(), values);
  EXPECT_EQ(e.siteiymd_Edit.text(), "990401");
  EXPECT_TRUE(fake.dialogs.empty());
}

// Moves the current directory to a new subdirectory through the fake, and RestoreWorkDir returns
// it to the directory WorkDir recorded. Success shows no dialog, makes no beep and leaves the
// editor visible.
TEST_F(EditorTest, RestoreWorkDirSetsTheDirectoryBack) {
  // The subdirectory is created under dir.path() and then chosen as current through the fake.
  std::filesystem::create_directory(dir.path() + "/elsewhere");
  ASSERT_TRUE(fake.SetCurrentDir(fake.GetCurrentDir() + "/elsewhere"));
  main().settei_Btn.Click();
  editor().RestoreWorkDir();
  EXPECT_EQ(fake.GetCurrentDir(), editor().WorkDir);
  EXPECT_TRUE(editor().visible());
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_EQ(fake.beeps, 0);
}

// When the directory WorkDir names no longer exists, RestoreWorkDir beeps, then shows one error
// dialog with only an OK button and hides the editor. The current directory stays where it was.
TEST_F(EditorTest, RestoreWorkDirFailureShowsTheErrorAndHidesTheEditor) {
  main().settei_Btn.Click();
  ASSERT_TRUE(editor().visible());
  // The recorded directory goes away for real.
  std::filesystem::current_path("/");
  const std::string root = fake.GetCurrentDir();
  std::filesystem::remove_all(dir.path());
  editor().RestoreWorkDir();
  ASSERT_EQ(fake.dialogs.size(), 1u);
  // Both expectations compare the same dialog text, once as raw bytes and once through Sj, so
  // together they also pin Sj's output for this message.
  EXPECT_EQ(fake.dialogs[0].text,
            "\x83\x4a\x83\x8c\x83\x93\x83\x67\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xcc\x83\x5a\x83\x62"
            "\x83\x67\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\r\n"
            "\x83\x74\x83\x40\x83\x43\x83\x8b\x91\x80\x8d\xec\x82\xf0\x90\xb3\x8f\xed\x82\xc9\x8d\x73\x82\xa6\x82\xdc"
            "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd");
  EXPECT_EQ(fake.dialogs[0].text,
            Sj("カレントディレクトリのセットに失敗しました\r\nファイル操作を正常に行えませんでした"));
  EXPECT_EQ(fake.dialogs[0].type, MsgType::Error);
  EXPECT_EQ(fake.dialogs[0].buttons, platform::mbOK);
  // The beep must come before the dialog.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"beep", "dialog"}));
  EXPECT_FALSE(editor().visible());
  EXPECT_EQ(fake.GetCurrentDir(), root);

  // At program end the editor reports the same failure once more.
  program.reset();
  // Resetting program ends it; the dialog count rising from one to two shows that shutdown
  // attempts the restore again.
  EXPECT_EQ(fake.dialogs.size(), 2u);
}

// Each row gives a control's expected caption, or initial text for an edit, and its hint. The test
// then checks which toggles start checked, which edits are read-only, that typing into one is
// ignored, and the form size of 610 by 430.
TEST_F(EditorTest, CaptionsHintsAndInitialTexts) {
  struct Row {
    const char* name;
    // Compared byte for byte, which is why some captions are written as raw bytes; the hint
    // defaults to empty, so a row without one asserts the control has no hint.
    std::string caption;  // CP932; text of an edit
    std::string hint = "";
  };
  // One hint shared by all time spinners.
  const std::string time_hint = Sj("右クリックで時間が、左クリックで分が変更できます");
  // Leading spaces, as in Label15, are part of the expected caption.
  const Row rows[] = {
      {"TabSheet1", Sj("主要設定")},
      {"TabSheet3", Sj("オプション")},
      {"TabSheet2", Sj("予約語")},
      {"GroupBox9", Sj("「Windows終了」の詳細")},
      {"yomidasi", Sj("ファイルの読出")},
      {"syuryo_Btn", Sj("閉じる")},
      {"Label10", "\x82\x6f\x82\x66\x82\x6c\x82\x50"},  // ＰＧＭ１, full-width digit
      {"Label13", "\x82\x6f\x82\x66\x82\x6c" "2"},      // ＰＧＭ2
      {"Label22", "\x82\x6f\x82\x66\x82\x6c" "5"},
      {"Label15", " " + Sj("実行時引数の文字の中のyymmddを西暦の年月日に")},
      {"Label17", " " + Sj("置き換えて実行します）")},
      {"Label9", Sj("（このチェックボックスをオンにすると実行ファイル及び")},
      {"syuryo2_RBtn", Sj("設定した時間にWindowsを終了する") + "\x81\x40\x81\x69" + Sj("終了時間")},
      {"Label25", "\x81\x6a"},
      {"sansyoBtn3", Sj("参照")},
      {"clear_Btn4", "\xb8\xd8\xb1"},  // ｸﾘｱ, half-width
      {"shutdown_RBtn", Sj("ｺﾝﾋﾟｭｰﾀの電源を切れる状態にする")},
      {"dokuritu_CBox5", Sj("独立実行する")},
      {"kidobi_Edit", "01/01"},
      {"kara_Edit", "00:00"},
      {"made_Edit", "23:59"},
      {"timer_Edit", "00:00"},
      {"syuryo2_Edit", "23:59"},
      {"message_Edit", "30"},
      {"kensyutu_Edit", "10"},
      {"jikansa_Edit3", "0"},
      {"siteiymd_Edit", "970101"},
      {"jikko1_Edit", ""},
      {"kidobi_UD", "", Sj("右クリックで月が、左クリックで日が変更できます")},
      {"kara_UD", "", time_hint},
      {"syuryo2_UD", "", time_hint},
      {"message_UD", "", Sj("右クリックで30秒、左クリックで1秒変化します")},
      {"kensyutu_UD", "", Sj("右クリックで30秒、左クリックで1秒変化します")},
      {"jikansa_UD5", "", Sj("右クリックで10分、左クリックで1分変化します")},
      // Every other caption, hint and initial text, group by group.
      {"GroupBox6", Sj("起動日設定")},
      {"GroupBox1", Sj("起動曜日設定")},
      {"GroupBox3", Sj("起動時間設定")},
      {"GroupBox4", Sj("実行アプリケーション設定")},
      {"GroupBox5", Sj("Windows終了設定")},
      {"GroupBox2", Sj("実行メッセージ時間設定")},
      {"GroupBox7", Sj("「一日一度だけ起動」の詳細")},
      {"GroupBox8", Sj("タイマー起動時の自動最小化")},
      {"GroupBox10", Sj("実行ファイル及び実行時引数における予約語")},
      {"hozon_Btn", Sj("保存と登録")},
      {"kidobi_CBox", Sj("起動日を指定する")},
      {"yobi_CBox", Sj("起動曜日を指定する")},
      {"niti_CBox", Sj("日")},
      {"getu_CBox", Sj("月")},
      {"ka_CBox", Sj("火")},
      {"sui_CBox", Sj("水")},
      {"moku_CBox", Sj("木")},
      {"kin_CBox", Sj("金")},
      {"do_CBox", Sj("土")},
      {"sokuji_RBtn", Sj("即時起動")},
      {"kara_Lbl", Sj("から")},
      {"aida_Lbl", Sj("の間なら起動する")},
      {"ikkai_CBox", Sj("一日一度だけ起動する")},
      {"timer_RBtn", Sj("タイマー起動")},
      {"ni_Lbl", Sj("に起動する")},
      {"made_UD", "", time_hint},
      {"timer_UD", "", time_hint},
      {"Label2", Sj("実行ファイル")},
      {"Label11", Sj("実行時引数")},
      {"Label12", Sj("時間差")},
      {"Label16", "\x82\x6f\x82\x66\x82\x6c" "3"},
      {"Label19", "\x82\x6f\x82\x66\x82\x6c" "4"},
      {"sansyo_Btn1", Sj("参照")},
      {"sansyo_Btn2", Sj("参照")},
      {"sansyo_Btn4", Sj("参照")},
      {"sansyo_Btn5", Sj("参照")},
      {"clear_Btn1", "\xb8\xd8\xb1"},
      {"clear_Btn2", "\xb8\xd8\xb1"},
      {"clear_Btn3", "\xb8\xd8\xb1"},
      {"clear_Btn5", "\xb8\xd8\xb1"},
      {"dokuritu_CBox2", Sj("独立実行する")},
      {"dokuritu_CBox3", Sj("独立実行する")},
      {"dokuritu_CBox4", Sj("独立実行する")},
      {"jikansa_Edit2", "0"},
      {"jikansa_Edit4", "0"},
      {"jikansa_Edit5", "0"},
      {"jikansa_UD2", "", Sj("右クリックで10分、左クリックで1分変化します")},
      {"jikansa_UD3", "", Sj("右クリックで10分、左クリックで1分変化します")},
      {"jikansa_UD4", "", Sj("右クリックで10分、左クリックで1分変化します")},
      {"Label3", Sj("分")},
      {"Label14", Sj("分")},
      {"Label7", Sj("分")},
      {"Label8", Sj("分")},
      {"jikko2_Edit", ""},
      {"jikko5_Edit", ""},
      {"sw1_Edit", ""},
      {"sw5_Edit", ""},
      {"syuryo1_RBtn", Sj("全ての作業実行後Windowsを終了する")},
      {"syuryo3_RBtn", Sj("Windowsを終了しない")},
      {"timer_Edit", "00:00"},
      {"Label4", Sj("実行までのメッセージ時間")},
      {"Label6", Sj("秒")},
      {"Label1", Sj("ビープ音発生時間")},
      {"Label5", Sj("秒")},
      {"syosai_RBtn", Sj("ＰＧＭ起動した時点でその日に起動したと見なす")},
      {"syosai_RBtn2", Sj("全ての処理を終了した時点でその日に起動したと見なす")},
      {"minimize_RBtn", Sj("自動最小化する")},
      {"smallstart_CBox", Sj("最初から最小化された状態で起動する")},
      {"nominimize_RBtn", Sj("自動最小化しない")},
      {"reboot_RBtn", Sj("ｺﾝﾋﾟｭｰﾀを再起動する")},
      {"yoyakugo1_CBox", Sj("yymmddを年月日を表す予約語として使用する")},
      {"kidojiymd_RBtn", Sj("yymmddを起動時の年月日に置き換える")},
      {"siteiymd_RBtn", Sj("置き換える年月日を指定する")},
  };
  // Both caption and hint are checked for every row, including rows that only expect an empty
  // hint.
  for (const Row& r : rows) {
    EXPECT_EQ(C(r.name).caption(), r.caption) << r.name;
    EXPECT_EQ(C(r.name).hint(), r.hint) << r.name;
  }
  // Initial choices.
  std::set<std::string> on;
  // Gathers every checked toggle. The expected set holds radio buttons only, so no check box may
  // start checked.
  for (ui::Control* c : editor().controls()) {
    if ((c->kind() == ui::Kind::CheckBox || c->kind() == ui::Kind::RadioButton) &&
        static_cast<ui::ToggleControl*>(c)->checked()) {
      on.insert(c->name());
    }
  }
  EXPECT_EQ(on, (std::set<std::string>{"sokuji_RBtn", "syuryo3_RBtn", "syosai_RBtn", "minimize_RBtn",
                                        "shutdown_RBtn", "kidojiymd_RBtn"}));
  // Exactly the spinners' fields take no typing.
  std::set<std::string> read_only;
  // Exactly the eleven edits beside spinners may be read-only; any other read-only edit, or a
  // missing one, fails.
  for (ui::Control* c : editor().controls()) {
    if (c->kind() == ui::Kind::Edit && static_cast<ui::Edit*>(c)->read_only()) read_only.insert(c->name());
  }
  EXPECT_EQ(read_only, (std::set<std::string>{"kidobi_Edit", "kara_Edit", "made_Edit", "timer_Edit", "syuryo2_Edit",
                                               "message_Edit", "kensyutu_Edit", "jikansa_Edit2", "jikansa_Edit3",
                                               "jikansa_Edit4", "jikansa_Edit5"}));
  // Typing into a read-only field leaves its initial "30".
  editor().message_Edit.Type("5");
  EXPECT_EQ(editor().message_Edit.text(), "30");
  EXPECT_EQ(editor().width(), 610);
  EXPECT_EQ(editor().height(), 430);
}

// Checks the ten group boxes' rectangles and pages and the tab order. Every non-sheet control must
// have a positive size, lie within its parent (or the form) and overlap no sibling. The three
// bottom buttons must lie below the pages, left to right.
TEST_F(EditorTest, GroupsSitAtTheirPlacesAndEveryControlFitsItsParentWithoutOverlap) {
  struct Place { const char* group; const char* page; ui::Rect rect; };
  const Place places[] = {
      {"GroupBox6", "TabSheet1", {10, 4, 295, 69}},    {"GroupBox1", "TabSheet1", {8, 80, 297, 73}},
      {"GroupBox3", "TabSheet1", {313, 5, 272, 148}},  {"GroupBox4", "TabSheet1", {7, 158, 578, 153}},
      {"GroupBox5", "TabSheet3", {16, 14, 361, 99}},   {"GroupBox2", "TabSheet3", {16, 120, 241, 73}},
      {"GroupBox7", "TabSheet3", {264, 120, 321, 73}}, {"GroupBox8", "TabSheet3", {16, 198, 281, 99}},
      {"GroupBox9", "TabSheet3", {308, 199, 277, 98}}, {"GroupBox10", "TabSheet2", {28, 23, 325, 162}},
  };
  for (const Place& p : places) {
    EXPECT_EQ(C(p.group).rect(), p.rect) << p.group;
    EXPECT_EQ(C(p.group).parent(), &C(p.page)) << p.group;
  }
  // The tabs, in their order: main settings, options, reserved word.
  EXPECT_EQ(editor().PageControl1.pages(),
            (std::vector<ui::TabSheet*>{&editor().TabSheet1, &editor().TabSheet3, &editor().TabSheet2}));

  // Strict comparisons, so boxes that only share an edge do not overlap. For a at left 0 width 10
  // and b at left 10, 10 < 0 + 10 is false, so they do not overlap.
  auto overlap = [](const ui::Rect& a, const ui::Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
  };
  for (ui::Control* c : editor().controls()) {
    // Tab sheets are left out both as subjects and as siblings, so the sheets of the page control
    // are not measured against each other.
    if (c->kind() == ui::Kind::TabSheet) continue;
    const ui::Rect& r = c->rect();
    EXPECT_GT(r.width, 0) << c->name();
    EXPECT_GT(r.height, 0) << c->name();
    // A control without a parent is measured against the form's own width and height.
    const int parent_w = c->parent() ? c->parent()->rect().width : editor().width();
    const int parent_h = c->parent() ? c->parent()->rect().height : editor().height();
    EXPECT_GE(r.left, 0) << c->name();
    EXPECT_GE(r.top, 0) << c->name();
    EXPECT_LE(r.left + r.width, parent_w) << c->name();
    EXPECT_LE(r.top + r.height, parent_h) << c->name();
    // Parentless controls skip the sibling check; each other pair is checked from both sides.
    if (!c->parent()) continue;
    for (ui::Control* sibling : c->parent()->children()) {
      if (sibling != c && sibling->kind() != ui::Kind::TabSheet) {
        EXPECT_FALSE(overlap(r, sibling->rect())) << c->name() << " overlaps " << sibling->name();
      }
    }
  }
  // The row of buttons lies below the pages, left to right.
  const ui::Rect& pages = editor().PageControl1.rect();
  // Every one of yomidasi's top edge must be at or below the page control's bottom edge.
  EXPECT_GE(editor().yomidasi.rect().top, pages.top + pages.height);
  EXPECT_LT(editor().yomidasi.rect().left, editor().hozon_Btn.rect().left);
  EXPECT_LT(editor().hozon_Btn.rect().left, editor().syuryo_Btn.rect().left);
}

TEST_F(EditorTest, TabOrderRunsThroughTheProgramRowsThenTheDelays) {
  std::vector<std::pair<int, std::string>> stops;
  // Only GroupBox4's direct children with a tab stop are collected. Sorted by position, they must
  // run through each program row (program, arguments, browse, clear and, from row 2, the
  // independent box) and then the four delay field and spinner pairs.
  for (ui::Control* c : editor().GroupBox4.children()) {
    if (c->tab_order() >= 0) stops.push_back({c->tab_order(), c->name()});
  }
  // Pairs sort by tab position first; duplicate positions are caught by the uniqueness check
  // below.
  std::sort(stops.begin(), stops.end());
  std::vector<std::string> order;
  for (const auto& s : stops) order.push_back(s.second);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "jikko1_Edit",    "sw1_Edit",      "sansyo_Btn1",    "clear_Btn1",    "jikko2_Edit",
                       "sw2_Edit",       "sansyo_Btn2",   "clear_Btn2",     "dokuritu_CBox2", "jikko3_Edit",
                       "sw3_Edit",       "sansyoBtn3",    "clear_Btn3",     "dokuritu_CBox3", "jikko4_Edit",
                       "sw4_Edit",       "sansyo_Btn4",   "clear_Btn4",     "dokuritu_CBox4", "jikko5_Edit",
                       "sw5_Edit",       "sansyo_Btn5",   "clear_Btn5",     "dokuritu_CBox5", "jikansa_Edit2",
                       "jikansa_UD2",    "jikansa_Edit3", "jikansa_UD3",    "jikansa_Edit4", "jikansa_UD4",
                       "jikansa_Edit5",  "jikansa_UD5"}));

  // Everywhere: tab positions are unique within a parent, labels are no stop,
  // and every field and spinner has a name for a screen reader.
  for (ui::Control* c : editor().controls()) {
    // -1 marks a control that is no tab stop.
    if (c->kind() == ui::Kind::Label) {
      EXPECT_EQ(c->tab_order(), -1) << c->name();
    }
    // This holds for disabled fields and spinners as well, since every control is checked.
    if (c->kind() == ui::Kind::Edit || c->kind() == ui::Kind::UpDown) {
      EXPECT_FALSE(c->accessible_name().empty()) << c->name();
      EXPECT_GE(c->tab_order(), 0) << c->name();
    }
  }
  // Keyed by parent, with all parentless controls sharing the null key; insert's second is false
  // when the position is already taken.
  std::map<const ui::Control*, std::set<int>> used;
  for (ui::Control* c : editor().controls()) {
    if (c->tab_order() < 0) continue;
    EXPECT_TRUE(used[c->parent()].insert(c->tab_order()).second) << c->name() << " shares its tab position";
  }
}

// Arrow keys in a group of radio buttons: the next one that takes input is
// chosen, round the group, as a keyboard change (no rule runs).
TEST_F(EditorTest, ArrowKeysChooseTheNextRadioButtonOfTheGroupWithoutARule) {
  // Each case first chooses its starting button by key, then presses an arrow. The next enabled
  // button round the group must become checked and the start unchecked, and neither syuryo2_Edit's
  // nor smallstart_CBox's enabled state may change.
  TForm1& e = editor();
  struct Case {
    ui::RadioButton& from;
    ui::Key key;
    // nullptr expects KeyArrow to return nothing and the starting button to stay checked.
    ui::RadioButton* to;  // nullptr: nothing changes
  };
  // The group order is syuryo1, syuryo2, syuryo3, with wrapping: Up from syuryo1 gives syuryo3 and
  // Down from syuryo3 gives syuryo1. Right acts as Down and Left as Up, and PageDown moves
  // nothing.
  const Case cases[] = {
      {e.syuryo1_RBtn, ui::Key::Down, &e.syuryo2_RBtn},
      {e.syuryo1_RBtn, ui::Key::Right, &e.syuryo2_RBtn},
      {e.syuryo1_RBtn, ui::Key::Up, &e.syuryo3_RBtn},
      {e.syuryo3_RBtn, ui::Key::Down, &e.syuryo1_RBtn},
      {e.syuryo3_RBtn, ui::Key::Left, &e.syuryo2_RBtn},
      {e.minimize_RBtn, ui::Key::Down, &e.nominimize_RBtn},  // the check box between is no choice
      {e.syuryo1_RBtn, ui::Key::PageDown, nullptr},
  };
  for (const Case& c : cases) {
    // KeyToggle runs no rule, so the enabled states recorded next reflect only what earlier
    // gestures left.
    c.from.KeyToggle();
    const bool time_enabled = e.syuryo2_Edit.enabled();
    const bool small_enabled = e.smallstart_CBox.enabled();
    EXPECT_EQ(c.from.KeyArrow(c.key), c.to) << c.from.name();
    // When nothing should change, the starting button itself must still be checked.
    ui::RadioButton& chosen = c.to ? *c.to : c.from;
    EXPECT_TRUE(chosen.checked()) << c.from.name();
    if (c.to) {
      EXPECT_FALSE(c.from.checked()) << c.from.name();
    }
    EXPECT_EQ(e.syuryo2_Edit.enabled(), time_enabled);
    EXPECT_EQ(e.smallstart_CBox.enabled(), small_enabled);
  }
  // Disabled ones are passed over; with none left, nothing happens.
  e.syuryo2_RBtn.SetEnabled(false);
  e.syuryo1_RBtn.KeyToggle();
  EXPECT_EQ(e.syuryo1_RBtn.KeyArrow(ui::Key::Down), &e.syuryo3_RBtn);
  // Before the reserved word is used both of its radio buttons are disabled, so the arrow finds no
  // target and siteiymd stays unchecked.
  ASSERT_FALSE(e.kidojiymd_RBtn.enabled());  // off until the reserved word is used
  EXPECT_EQ(e.kidojiymd_RBtn.KeyArrow(ui::Key::Down), nullptr);
  EXPECT_FALSE(e.siteiymd_RBtn.checked());
  // Once the left click enables both buttons the arrow reaches siteiymd, but unlike a click it
  // leaves the edit disabled.
  e.yoyakugo1_CBox.MouseClick(ui::MouseButton::Left);
  EXPECT_EQ(e.kidojiymd_RBtn.KeyArrow(ui::Key::Down), &e.siteiymd_RBtn);
  EXPECT_FALSE(e.siteiymd_Edit.enabled()) << "a keyboard choice runs no rule";
}

}  // namespace
