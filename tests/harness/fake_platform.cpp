/*
 * Records each platform call the program makes in the fake's public vectors and in the shared
 * events log. Dialogs are answered from the scripted queue, or from the buttons when the queue is
 * empty. Drives, drive readability and folder listings go to the system platform unless the test
 * has set its own.
 */
#include "tests/harness/fake_platform.h"

#include <algorithm>

namespace testing_support {

using platform::mbCancel;
using platform::mbNo;
using platform::mbOK;
using platform::mbYes;

// Takes the first button present in the order OK, Yes, No, so a Yes/No dialog answers Yes; with
// none of these set the answer is Cancel.
ModalResult DefaultAnswer(unsigned buttons) {
  if (buttons & mbOK) return ModalResult::OK;
  if (buttons & mbYes) return ModalResult::Yes;
  if (buttons & mbNo) return ModalResult::No;
  return ModalResult::Cancel;
}

// So a Yes/No dialog escapes to No, and an OK-only box, or one with no buttons, to OK.
ModalResult EscapeAnswer(unsigned buttons) {
  if (buttons & mbCancel) return ModalResult::Cancel;
  if (buttons & mbNo) return ModalResult::No;
  return ModalResult::OK;
}

ModalResult FakePlatform::MessageDialog(const std::string& text, MsgType type, unsigned buttons) {
  ModalResult answer = DefaultAnswer(buttons);
  // A scripted answer is used even when the dialog lacks that button; the default only fills in
  // once the queue is empty.
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  DialogRecord record{text, type, buttons, answer};
  events.push_back("dialog");
  // The hook runs before the record is added, so inside it dialogs still holds only the earlier
  // dialogs, while events already ends with "dialog".
  if (while_dialog_open) while_dialog_open(record);
  dialogs.push_back(record);
  return answer;
}

void FakePlatform::ErrorBox(const std::string& text, const std::string& caption) {
  events.push_back("error");
  error_boxes.push_back({text, caption});
}

void FakePlatform::Beep() {
  events.push_back("beep");
  ++beeps;
}

void FakePlatform::ShellOpen(const std::string& file, const std::string& parameters,
                                const std::string& directory, ShowCommand show) {
  events.push_back("launch");
  // The current directory is taken at the call, so a test can check which folder a launch started
  // from.
  launches.push_back({file, parameters, directory, show, GetCurrentDir()});
  if (really_launch) SystemPlatform::ShellOpen(file, parameters, directory, show);
}

platform::DateTime FakePlatform::Now() { return now; }

bool FakePlatform::OpenWebPage(const std::string& file) {
  events.push_back("web page");
  web_pages.push_back(file);
  return really_launch ? SystemPlatform::OpenWebPage(file) : web_page_opens;
}

void FakePlatform::ShowHelpWindow(const std::string& file) {
  events.push_back("help window");
  help_windows.push_back(file);
}

std::vector<std::string> FakePlatform::Drives() {
  // An unset optional means the real drive list; an empty vector set by the test means no drives
  // at all.
  return drives ? *drives : SystemPlatform::Drives();
}

bool FakePlatform::DriveReadable(const std::string& drive) {
  // A listed drive is unreadable without asking the system; any other drive gets the real check.
  if (std::find(unreadable_drives.begin(), unreadable_drives.end(), drive) != unreadable_drives.end()) return false;
  return SystemPlatform::DriveReadable(drive);
}

std::optional<std::vector<platform::DirEntry>> FakePlatform::ListDirectory(const std::string& dir) {
  if (listing) {
    // A hook that returns nullopt for this folder leaves it to the disk.
    if (auto given = listing(dir)) return given;
  }
  return SystemPlatform::ListDirectory(dir);
}

}  // namespace testing_support
