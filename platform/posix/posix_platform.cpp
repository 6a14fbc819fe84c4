#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "ui/text.h"

namespace platform {

std::string ToSystemPath(const std::string& cp932) {
  // ASCII is the same in both; most names (the settings files) are ASCII.
  if (std::all_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return cp932;
  }
  return ui::ToUtf8(cp932);
}
std::string FromSystemPath(const std::string& utf8) { return ui::FromUtf8(utf8); }

bool PosixPlatform::FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(ToSystemPath(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PosixPlatform::RemoveFile(const std::string& name) {
  return ::unlink(ToSystemPath(name).c_str()) == 0;
}

std::optional<std::string> PosixPlatform::ReadFile(const std::string& name) {
  // Without O_NONBLOCK a FIFO planted under a settings name would block the
  // open, and with it the whole window; only a regular file is read at all
  // (a device such as /dev/zero would never end).
  const int fd = ::open(ToSystemPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  size_t used = 0;
  for (;;) {
    if (bytes.size() - used < 4096) bytes.resize(std::max<size_t>(bytes.size() * 2, used + 4096));
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

std::string PosixPlatform::GetCurrentDir() {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return FromSystemPath(buf);
    }
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
}

bool PosixPlatform::SetCurrentDir(const std::string& dir) {
  return ::chdir(ToSystemPath(dir).c_str()) == 0;
}

DateTime ToDateTime(const std::tm& tm) {
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.weekday = tm.tm_wday;
  return d;
}

DateTime PosixPlatform::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm {};
  ::localtime_r(&t, &tm);
  return ToDateTime(tm);
}

}  // namespace platform
