// The editor's controls <-> the 49 lines of a settings file. Each line is
// known by its position only; the order here is the file's contract with
// the runner.
#include "editor/Utest1.h"
#include "settings/paths.h"

namespace {

const char* Truth(bool on) { return on ? "true" : "false"; }

// Only the exact lower-case word counts; "True", "1" or "true " do not.
bool IsTrue(const std::string& line) { return line == "true"; }

}  // namespace

void TForm1::WriteSettingsLines() {
  StartupSettings& s = *Settings;
  s.Append(Truth(kidobi_CBox.checked()));                                         // 1
  s.Append(kidobi_Edit.text());                                                   // 2
  for (const ui::CheckBox* day : {&niti_CBox, &getu_CBox, &ka_CBox, &sui_CBox, &moku_CBox, &kin_CBox, &do_CBox}) {
    s.Append(Truth(day->checked()));                                              // 3-9
  }
  s.Append(Truth(sokuji_RBtn.checked() && !timer_RBtn.checked()));                // 10 (R1)
  for (const ui::Edit* e : {&kara_Edit, &made_Edit, &timer_Edit, &kensyutu_Edit, &message_Edit}) {
    s.Append(e->text());                                                          // 11-15
  }
  for (int row = 1; row <= 5; ++row) s.Append(FileNamePart(jikko_Edit[row]->text()));   // 16-20
  for (int row = 1; row <= 5; ++row) s.Append(sw_Edit[row]->text());                    // 21-25
  for (int row = 1; row <= 5; ++row) s.Append(DirectoryPart(jikko_Edit[row]->text()));  // 26-30
  for (int row = 2; row <= 5; ++row) s.Append(Truth(dokuritu_CBox[row]->checked()));    // 31-34
  // 35 (R2): a word only for exactly one chosen button.
  const bool s1 = syuryo1_RBtn.checked(), s2 = syuryo2_RBtn.checked(), s3 = syuryo3_RBtn.checked();
  s.Append(s1 && !s2 && !s3 ? "syuryo1" : s2 && !s1 && !s3 ? "syuryo2" : "syuryo3");
  s.Append(syuryo2_Edit.text());                                                  // 36
  s.Append(Truth(yobi_CBox.checked()));                                           // 37
  s.Append(Truth(ikkai_CBox.checked()));                                          // 38
  s.Append(Truth(syosai_RBtn2.checked()));                                        // 39
  s.Append(Truth(minimize_RBtn.checked()));                                       // 40
  for (int row = 2; row <= 5; ++row) s.Append(jikansa_Edit[row]->text());               // 41-44
  s.Append(Truth(smallstart_CBox.checked()));                                     // 45
  s.Append(Truth(shutdown_RBtn.checked()));                                       // 46
  s.Append(Truth(yoyakugo1_CBox.checked()));                                      // 47
  s.Append(kidojiymd_RBtn.checked() ? "kidojiymd" : "siteiymd");                  // 48 (R3)
  s.Append(siteiymd_Edit.text());                                                 // 49
}

void TForm1::ReadSettingsLines() {
  // Values are set without running any handler; the rules run once at the
  // end. A short list stops at the first missing line (list-index error),
  // leaving what was set so far.
  const StartupSettings& s = *Settings;
  auto line = [&s](int n) -> const std::string& { return s.LineAt(n - 1); };

  kidobi_CBox.SetChecked(IsTrue(line(1)));
  kidobi_Edit.SetText(line(2));
  int n = 3;
  for (ui::CheckBox* day : {&niti_CBox, &getu_CBox, &ka_CBox, &sui_CBox, &moku_CBox, &kin_CBox, &do_CBox}) {
    day->SetChecked(IsTrue(line(n++)));
  }
  if (IsTrue(line(10))) {
    sokuji_RBtn.SetChecked(true);
  } else {
    timer_RBtn.SetChecked(true);
  }
  n = 11;
  for (ui::Edit* e : {&kara_Edit, &made_Edit, &timer_Edit, &kensyutu_Edit, &message_Edit}) e->SetText(line(n++));
  for (int row = 1; row <= 5; ++row) {
    // The directory line first: it decides how far a short file gets.
    const std::string& directory = line(25 + row);
    jikko_Edit[row]->SetText(JoinProgramPath(directory, line(15 + row)));
  }
  for (int row = 1; row <= 5; ++row) sw_Edit[row]->SetText(line(20 + row));
  for (int row = 2; row <= 5; ++row) dokuritu_CBox[row]->SetChecked(IsTrue(line(29 + row)));
  const std::string& shutdown = line(35);
  if (shutdown == "syuryo1") {
    syuryo1_RBtn.SetChecked(true);
  } else if (shutdown == "syuryo2") {
    syuryo2_RBtn.SetChecked(true);
  } else {
    syuryo3_RBtn.SetChecked(true);
  }
  syuryo2_Edit.SetText(line(36));
  yobi_CBox.SetChecked(IsTrue(line(37)));
  ikkai_CBox.SetChecked(IsTrue(line(38)));
  if (IsTrue(line(39))) {
    syosai_RBtn2.SetChecked(true);
  } else {
    syosai_RBtn.SetChecked(true);
  }
  if (IsTrue(line(40))) {
    minimize_RBtn.SetChecked(true);
  } else {
    nominimize_RBtn.SetChecked(true);
  }
  for (int row = 2; row <= 5; ++row) jikansa_Edit[row]->SetText(line(39 + row));
  smallstart_CBox.SetChecked(IsTrue(line(45)));
  if (IsTrue(line(46))) {
    shutdown_RBtn.SetChecked(true);
  } else {
    reboot_RBtn.SetChecked(true);
  }
  yoyakugo1_CBox.SetChecked(IsTrue(line(47)));
  if (line(48) == "kidojiymd") {
    kidojiymd_RBtn.SetChecked(true);
  } else {
    siteiymd_RBtn.SetChecked(true);
  }
  siteiymd_Edit.SetText(line(49));
  ApplyAllRules();
}
