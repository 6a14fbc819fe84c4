#pragma once
// The login entry that starts the runner in a chosen folder, per user:
//   POSIX:   the XDG autostart file $XDG_CONFIG_HOME/autostart/vornakx.desktop
//            (~/.config by default), with Path= the folder;
//   Windows: the value "vornakx" of the key
//            HKCU\Software\Microsoft\Windows\CurrentVersion\Run,
//            "<vornakx.exe>" --dir "<folder>".
// The texts of both are made here, free of the platform; writing them is in
// posix/autostart_xdg.cpp and win32/autostart_win32.cpp.
#include <string>

namespace runner {

// One Exec argument quoted as the Desktop Entry format wants it: in double
// quotes, with ", `, $ and \ escaped, % doubled, then the string escapes.
std::string DesktopExecArg(const std::string& arg);
// A string value with the Desktop Entry escapes (\\, \n, \t, \r, leading \s).
std::string DesktopString(const std::string& value);
// The folder an entry's Path= names (escapes undone); "" when none.
std::string EntryDirectory(const std::string& entry);
std::string AutostartEntry(const std::string& exe, const std::string& directory);

// One argument quoted so that a Windows program reads it back unchanged
// (CommandLineToArgvW): always in quotes, backslashes doubled only before a
// quote, so "C:\" stays "C:\" and not an escaped quote.
std::string QuoteWindowsArg(const std::string& arg);
// The Run value's data: "<exe>" --dir "<directory>".
std::string RunValueData(const std::string& exe, const std::string& directory);
// The folder a Run value's --dir names; "" when it names none.
std::string RunValueDirectory(const std::string& data);

#ifndef _WIN32
// The autostart directory, from XDG_CONFIG_HOME (when absolute) or HOME.
// "" when neither gives an absolute place.
std::string AutostartDir();
std::string AutostartFile();
#endif

// Writes (atomically) or removes the entry of this user. `message` says what
// happened or why not (UTF-8); the result is true on success, also when
// there was nothing to remove.
bool InstallAutostart(const std::string& exe, const std::string& directory, std::string& message);
bool RemoveAutostart(std::string& message);

}  // namespace runner
