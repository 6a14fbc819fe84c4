#pragma once
// The platform on Linux: files, processes, the current directory and the
// clock through POSIX. Names cross the seam as CP932 and are converted to
// the file system's UTF-8 at the system call. Dialogs and sound are left to
// the host (the Qt services, or the tests' fake).
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class PosixPlatform : public Platform {
 public:
  void ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                    ShowCommand show) override;

  // The document goes to xdg-open as a private copy named *.html, so that
  // a mapping of its own extension (*.hlp to a Windows help type) plays no
  // part. An opener still busy after web_page_wait_ms has started a browser.
  bool OpenWebPage(const std::string& file) override;
  // No window system here: the host's platform shows the window.
  void ShowHelpWindow(const std::string&) override {}
  int web_page_wait_ms = 3000;

  bool FileExists(const std::string& name) override;
  bool RemoveFile(const std::string& name) override;
  std::optional<std::string> ReadFile(const std::string& name) override;
  WriteResult WriteFile(const std::string& name, const std::string& bytes) override;

  std::string GetCurrentDir() override;
  bool SetCurrentDir(const std::string& dir) override;

  DateTime Now() override;

  std::vector<std::string> Drives() override;
  bool DriveReadable(const std::string& drive) override;
  std::optional<std::vector<DirEntry>> ListDirectory(const std::string& dir) override;
  char Separator() override { return '/'; }
};

// A broken-down C time as the seam's date and time.
DateTime ToDateTime(const std::tm& tm);

// CP932 name -> the file system's UTF-8 name.
std::string ToSystemPath(const std::string& cp932);
// The file system's UTF-8 name -> CP932.
std::string FromSystemPath(const std::string& utf8);

// Where a document named `file` is (UTF-8, absolute): a name with a path as
// given (relative to `directory`, or the current one); a bare name in
// `directory` (or the current directory), then in this program's own
// directory. Only a regular file that is not executable; never a ".exe".
std::optional<std::string> FindDocument(const std::string& file, const std::string& directory);

// Whether a name ends in ".exe", letter case ignored.
bool EndsWithExe(const std::string& name);
// The absolute entries of PATH in order (the usual list when it is unset).
// Empty and relative entries would mean the current directory and are left out.
std::vector<std::string> AbsolutePathEntries();

}  // namespace platform
