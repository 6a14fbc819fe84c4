#pragma once
// The XDG autostart entry that starts the runner in a chosen directory at
// login: $XDG_CONFIG_HOME/autostart/vornakx.desktop (~/.config by default).
#include <string>

namespace runner {

// One Exec argument quoted as the Desktop Entry format wants it: in double
// quotes, with ", `, $ and \ escaped, % doubled, then the string escapes.
std::string DesktopExecArg(const std::string& arg);
// A string value with the Desktop Entry escapes (\\, \n, \t, \r, leading \s).
std::string DesktopString(const std::string& value);

// The autostart directory, from XDG_CONFIG_HOME (when absolute) or HOME.
// "" when neither gives an absolute place.
std::string AutostartDir();
std::string AutostartFile();
// The folder an entry's Path= names (escapes undone); "" when none.
std::string EntryDirectory(const std::string& entry);
std::string AutostartEntry(const std::string& exe, const std::string& directory);

// Writes (atomically) or removes the entry. `message` says what happened or
// why not (UTF-8); the result is true on success.
bool InstallAutostart(const std::string& exe, const std::string& directory, std::string& message);
bool RemoveAutostart(std::string& message);

}  // namespace runner
