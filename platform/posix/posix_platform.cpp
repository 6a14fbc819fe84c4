#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
  const int fd = ::open(ToSystemPath(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Read straight into the result; a directory fails at the read (EISDIR).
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

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a new, empty file named after `target` in the same directory;
// `tmp` receives its name. Returns the descriptor, or -1.
int CreateTempBeside(const std::string& target, std::string& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

WriteResult PosixPlatform::WriteFile(const std::string& name, const std::string& bytes) {
  // Written beside the target and renamed over it, so that the old file
  // survives any failure and a reader never sees a half-written file. A
  // failed fsync is a failed write: the bytes may never reach the disk.
  const std::string target = ToSystemPath(name);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return WriteResult::CannotCreate;
  std::string tmp;
  const int fd = CreateTempBeside(target, tmp);
  if (fd < 0) return WriteResult::CannotCreate;
  // A replaced file keeps its permissions, as when it is truncated; a new
  // one gets the usual 0666 less the umask from its creation.
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return WriteResult::WriteFailed;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return WriteResult::CannotCreate;
  }
  // The rename itself is durable only once the directory is synced.
  const int dfd = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    const bool synced = ::fsync(dfd) == 0;
    ::close(dfd);
    if (!synced) return WriteResult::WriteFailed;
  }
  return WriteResult::Ok;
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
