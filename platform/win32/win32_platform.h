#pragma once
// The platform on Windows: files, the current directory, drives, folders,
// the shell and the clock through the wide API. Names cross the seam as
// CP932 and are converted with code page 932 itself, never the ANSI code
// page, so the program behaves the same on every Windows locale. Dialogs
// are left to the host (the Win32 renderer, or the tests' fake).
//
//   platform::Win32Platform p;
//   p.WriteFile("kidodata.dat", bytes);   // atomic replace, flushed
//   p.Drives();                           // {"c:\\", "d:\\", ...}
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class Win32Platform : public Platform {
 public:
  Win32Platform();

  void Beep() override;
  void ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                 ShowCommand show) override;
  bool OpenWebPage(const std::string& file) override;
  void ShowHelpWindow(const std::string& file) override;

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
  char Separator() override { return '\\'; }
  bool FolderNamesLowerCase() override { return true; }
};

// CP932 <-> UTF-16 with code page 932 named explicitly. A character that
// CP932 cannot hold becomes "?", so such a name cannot be reached.
std::wstring WideFromCp932(const std::string& cp932);
std::string Cp932FromWide(const std::wstring& wide);

// The folder this program's file lies in (CP932, no trailing "\" except at
// a drive root).
std::string OwnDirectory();

// The absolute path a shell launch of `file` runs, or empty when it must not
// run: a bare program name is looked for beside this program, then on the
// absolute entries of PATH, never in the current directory. A name with a
// folder is taken as given. Documents (no ".exe") are returned unchanged.
std::string ResolveLaunch(const std::string& file);

}  // namespace platform
