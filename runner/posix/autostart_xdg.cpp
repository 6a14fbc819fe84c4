// The login entry on POSIX desktops: the XDG autostart file vornakx.desktop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runner/autostart.h"

namespace runner {

// XDG_CONFIG_HOME counts only when it is absolute; an unset, empty or relative value falls through
// to HOME. An empty result means there is no place, and every caller checks for it.
std::string AutostartDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/autostart";
  // Without an absolute HOME there is no place: never "/.config".
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.config/autostart";
}

std::string AutostartFile() {
  const std::string dir = AutostartDir();
  return dir.empty() ? "" : dir + "/vornakx.desktop";
}

namespace {

// Works like mkdir -p: each prefix that ends before a slash is made in turn, then the whole path.
// For "/h/u/.config/autostart" it makes "/h", "/h/u", "/h/u/.config" and the full path. EEXIST is
// accepted for every part, even when a file holds that name, so the final stat checks that the
// whole path really is a directory.
bool MakeDirs(const std::string& dir) {
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos == dir.size() || dir[pos] == '/') {
      const std::string part = dir.substr(0, pos);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool InstallAutostart(const std::string& exe, const std::string& directory, std::string& message) {
  const std::string dir = AutostartDir();
  if (dir.empty()) {
    message = "自動起動の場所が決まりません（HOME も XDG_CONFIG_HOME も絶対パスで設定されていません）。登録しませんでした";
    return false;
  }
  if (!MakeDirs(dir)) {
    message = "フォルダ " + dir + " を作れません: " + std::strerror(errno);
    return false;
  }
  const std::string file = AutostartFile();
  // The folder named by the entry already there, read before it is overwritten, so that the
  // message can report a replacement.
  std::string before;
  {
    std::ifstream old(file, std::ios::binary);
    if (old) {
      std::stringstream ss;
      ss << old.rdbuf();
      before = EntryDirectory(ss.str());
    }
  }
  // The text is written to a name carrying the process id and then renamed over the entry, so a
  // reader never sees a half-written file and two runs never share a temporary file.
  const std::string tmp = file + ".tmp" + std::to_string(::getpid());
  const std::string text = AutostartEntry(exe, directory);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The result of close counts as well, since a write error may only show there.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) {
    message = file + " に書き込めません: " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  message = "ログイン時に " + directory + " で vornakx を起動するよう登録しました: " + file;
  if (!before.empty() && before != directory) message += "\nそれまでの登録（" + before + "）を置き換えました";
  struct stat st {};
  // This check only adds a note to the message; the registration succeeds either way.
  if (::stat((directory + "/kidodata.dat").c_str(), &st) != 0) {
    message += "\n注意: このフォルダには登録された設定 kidodata.dat がまだありません。設定を保存して登録してください";
  }
  return true;
}

bool RemoveAutostart(std::string& message) {
  const std::string file = AutostartFile();
  if (file.empty()) {
    message = "自動起動の場所が決まりません（HOME も XDG_CONFIG_HOME も絶対パスで設定されていません）";
    return false;
  }
  if (::unlink(file.c_str()) == 0) {
    message = "自動起動の登録を取り消しました: " + file;
    return true;
  }
  // Removing an entry that is not there counts as success.
  if (errno == ENOENT) {
    message = "自動起動は登録されていません: " + file;
    return true;
  }
  message = file + " を消せません: " + std::strerror(errno);
  return false;
}

}  // namespace runner
