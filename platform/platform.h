#pragma once
// The seam between behaviour and the system. Every text that crosses it is
// CP932 bytes, like the ANSI calls of the original platform: file names,
// paths and the current directory too. Production: PosixPlatform (files,
// processes, clock) completed by the Qt services (dialogs, sound).
// Tests: a scripted fake on a real temporary directory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class MsgType { Warning, Error, Information, Confirmation };

// Button set of a message dialog; the dialog shows them in this order.
enum MsgButton : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

enum class ModalResult { None, Yes, No, OK, Cancel };

enum class ShowCommand { Hidden, Normal };

enum class WriteResult { Ok, CannotCreate, WriteFailed };

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int weekday = 6;  // 0 = Sunday
};

// One entry of a folder listing.
struct DirEntry {
  std::string name;  // CP932
  bool is_dir = false;
  bool hidden = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Dialogs and sound -------------------------------------------------
  // A message dialog: title by type, buttons in the order Yes, No, OK,
  // Cancel. Returns the answer (Escape and the close box included).
  virtual ModalResult MessageDialog(const std::string& text, MsgType type, unsigned buttons) = 0;
  // The application's general error box: stop icon, one OK button.
  virtual void ErrorBox(const std::string& text, const std::string& caption) = 0;
  // The system's default alert sound.
  virtual void Beep() = 0;

  // --- Shell -------------------------------------------------------------
  // Starts a program or opens a document; the outcome is not reported.
  virtual void ShellOpen(const std::string& file, const std::string& parameters,
                            const std::string& directory, ShowCommand show) = 0;

  // --- Help --------------------------------------------------------------
  // Opens an HTML document (a name without a path is looked for as a
  // document of ShellOpen is) with the desktop's web browser, whatever type
  // its file name suggests. False when no browser took it: the document is
  // missing, there is no opener, or the opener reported a failure.
  virtual bool OpenWebPage(const std::string& file) = 0;
  // Shows an HTML document, found as OpenWebPage finds it, in the
  // program's own help window: not modal, brought to the front.
  virtual void ShowHelpWindow(const std::string& file) = 0;

  // --- Files (names relative to the current directory) -----------------
  virtual bool FileExists(const std::string& name) = 0;
  virtual bool RemoveFile(const std::string& name) = 0;
  // Whole content; nullopt when the file cannot be opened or read.
  virtual std::optional<std::string> ReadFile(const std::string& name) = 0;
  // Replaces the file's content by `bytes`. Every platform keeps these:
  // - Atomic: the file is written beside the old one and renamed over it; on
  //   any failure before that the old file stays byte-identical and no
  //   temporary file is left. Once the new file is in place the save has
  //   succeeded (a failing folder sync afterwards is no failure).
  // - A file the user may not write (read-only, another user's) is refused
  //   with CannotCreate and stays unchanged, as a direct write would be.
  // - A replaced file keeps its permissions; when they cannot be kept the
  //   save fails (CannotCreate) and the old file stays.
  // - A name that is a symbolic link is written through to its target; the
  //   link stays a link.
  // - A writable file that cannot be replaced (a folder where no new file
  //   can be made, another user's file in a sticky folder such as /tmp) is
  //   rewritten in place (a failure then leaves it short: WriteFailed).
  // - Temporary names are recognisable (".<name>.se-save-<tail>"); the next
  //   save of a file removes those left by a save that was killed.
  // CannotCreate: the file cannot be created or opened for writing;
  // WriteFailed: not all bytes could be written and synced.
  virtual WriteResult WriteFile(const std::string& name, const std::string& bytes) = 0;

  // --- Current directory -------------------------------------------------
  virtual std::string GetCurrentDir() = 0;
  virtual bool SetCurrentDir(const std::string& dir) = 0;

  // --- Clock -------------------------------------------------------------
  virtual DateTime Now() = 0;

  // --- What the file chooser lists --------------------------------------
  // The drives offered by the drive selector (mount points on Linux).
  virtual std::vector<std::string> Drives() = 0;
  // Whether a drive can be read (has a medium, exists).
  virtual bool DriveReadable(const std::string& drive) = 0;
  // The entries of a folder; nullopt when it cannot be read.
  virtual std::optional<std::vector<DirEntry>> ListDirectory(const std::string& dir) = 0;
  // The platform's path separator ("/" on Linux, "\" on Windows).
  virtual char Separator() = 0;
  // Whether the folder tree reports folder names with A-Z in lower case
  // (on Windows, whose names ignore letter case; never on a case-sensitive
  // file system, where such a path would not exist).
  virtual bool FolderNamesLowerCase() { return false; }
};

}  // namespace platform
