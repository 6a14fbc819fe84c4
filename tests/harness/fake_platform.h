#pragma once
// The tests' platform: real files in a temporary directory (through the
// system's own implementation), scripted dialog answers, and a record of every
// dialog, beep, error box and launch.
//
//   FakePlatform fake;
//   fake.answers.push_back(ModalResult::No);  // the next dialog's answer
//   ... gesture ...
//   EXPECT_EQ(fake.dialogs.at(0).text, Sj("..."));
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include "platform/posix/posix_platform.h"
#endif

namespace testing_support {

// The real platform of the system the tests run on.
#ifdef _WIN32
using SystemPlatform = platform::Win32Platform;
#else
using SystemPlatform = platform::PosixPlatform;
#endif

using platform::ModalResult;
using platform::MsgType;
using platform::ShowCommand;

struct DialogRecord {
  std::string text;
  MsgType type;
  unsigned buttons;
  ModalResult answer;
};

struct ErrorBoxRecord {
  std::string text;
  std::string caption;
};

struct LaunchRecord {
  std::string file, parameters, directory;
  ShowCommand show;
  std::string current_dir;  // the process's current directory at the launch
};

// Every observable event in order, as short strings ("beep", "dialog",
// "error", "launch"), to check that a beep comes before its dialog.
class FakePlatform : public SystemPlatform {
 public:
  platform::ModalResult MessageDialog(const std::string& text, MsgType type, unsigned buttons) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;
  void Beep() override;
  void ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                    ShowCommand show) override;
  platform::DateTime Now() override;
  // Records the page; answers web_page_opens (or, when really_launch is
  // set, what the POSIX implementation answers).
  bool OpenWebPage(const std::string& file) override;
  void ShowHelpWindow(const std::string& file) override;

  std::vector<std::string> Drives() override;
  bool DriveReadable(const std::string& drive) override;
  // The listing from `listing` when it answers for the folder, else the disk's.
  std::optional<std::vector<platform::DirEntry>> ListDirectory(const std::string& dir) override;

  // The answers of the next dialogs, front first. An empty queue answers
  // with the dialog's default button (OK if present, else Yes).
  std::deque<ModalResult> answers;
  // Called while a dialog is "open" (before it answers), e.g. to deliver ticks.
  std::function<void(const DialogRecord&)> while_dialog_open;

  std::vector<DialogRecord> dialogs;
  std::vector<ErrorBoxRecord> error_boxes;
  std::vector<LaunchRecord> launches;
  std::vector<std::string> web_pages;
  std::vector<std::string> help_windows;
  bool web_page_opens = true;
  std::vector<std::string> events;
  int beeps = 0;

  // When set, launches really run through the system's implementation too.
  bool really_launch = false;

  platform::DateTime now{2026, 12, 15, 10, 0, 0, 2};
  std::optional<std::vector<std::string>> drives;
  std::vector<std::string> unreadable_drives;
  // Stands in for a folder's contents where making them on disk would be slow
  // (say 100,000 files under Wine); nullopt leaves the folder to the disk.
  std::function<std::optional<std::vector<platform::DirEntry>>(const std::string& dir)> listing;
};

// The default answer of a dialog with these buttons.
ModalResult DefaultAnswer(unsigned buttons);
// What Escape answers: Cancel if present, else No, else OK.
ModalResult EscapeAnswer(unsigned buttons);

}  // namespace testing_support
