// PosixPlatform::WriteFile: the save every file of the editor and the runner
// goes through. The guarantees are listed with WriteFile in platform.h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>

#include "platform/posix/posix_platform.h"

namespace platform {
namespace {

// Marks a save's temporary file: "." + the file's name + this + a unique tail.
constexpr std::string_view kTempMark = ".se-save-";
// The part of the file's name that goes into a temporary name, so that the
// whole name stays within the 255 bytes a folder entry may have.
constexpr size_t kTempNameBytes = 200;
// As many links as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string InDirectory(const std::string& dir, std::string_view name) {
  if (dir == ".") return std::string(name);
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// The file a write through `path` lands on: its symbolic links followed to
// the end, so that the save replaces the target and the links stay links.
// A link to nothing names the file the save creates.
bool FollowLinks(std::string path, std::string& out) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = path;
      return true;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) return false;  // gone or changed meanwhile
    link.resize(static_cast<size_t>(n));
    path = link.front() == '/' ? link : InDirectory(DirectoryOf(path), link);
  }
  return false;
}

std::string TempPrefix(const std::string& base) {
  return "." + base.substr(0, kTempNameBytes) + std::string(kTempMark);
}

// Removes the temporary files of saves of this file that were killed. A
// save holds a lock on its temporary file until the rename; a file nobody
// holds a lock on belongs to a save that will never finish.
void RemoveLeftovers(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string path = InDirectory(dir, name);
    const Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save at work
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(d);
}

// Creates this save's temporary file, locked; `tmp` receives its name.
Fd CreateTemp(const std::string& dir, const std::string& prefix, std::string& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = InDirectory(dir, prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno == EEXIST) continue;
      return fd;
    }
    // Locked at once; a cleaner that came between creation and lock has
    // removed the name, and the save takes another one.
    struct stat mine {}, named {};
    if (::flock(fd.get(), LOCK_EX) == 0 && ::fstat(fd.get(), &mine) == 0 && ::lstat(tmp.c_str(), &named) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
      return fd;
    }
  }
  errno = EEXIST;
  return Fd();
}

bool WriteAll(int fd, const std::string& bytes, bool positioned) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = positioned ? ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done))
                                 : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The save where no new file can be made beside the old one: the old bytes
// are overwritten from the start and the rest cut off, as a direct write
// would leave it. A device or a pipe just takes the bytes.
WriteResult RewriteInPlace(int fd, bool regular, const std::string& bytes) {
  if (!regular) return WriteAll(fd, bytes, false) ? WriteResult::Ok : WriteResult::WriteFailed;
  const bool ok = WriteAll(fd, bytes, true) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                  ::fsync(fd) == 0;
  return ok ? WriteResult::Ok : WriteResult::WriteFailed;
}

}  // namespace

WriteResult PosixPlatform::WriteFile(const std::string& name, const std::string& bytes) {
  std::string target;
  if (!FollowLinks(ToSystemPath(name), target)) return WriteResult::CannotCreate;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return WriteResult::CannotCreate;

  // Whether the user may write the file is asked as a direct write would
  // ask it (mode, owner, ACLs, a read-only mount), without changing it: the
  // rename below only needs the folder and would replace a file the user
  // may not touch.
  Fd existing;
  if (exists) {
    existing = Fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!existing) return WriteResult::CannotCreate;
    if (!S_ISREG(st.st_mode)) return RewriteInPlace(existing.get(), false, bytes);
  }

  const std::string dir = DirectoryOf(target);
  const std::string prefix = TempPrefix(BaseOf(target));
  RemoveLeftovers(dir, prefix);
  std::string tmp;
  Fd fd = CreateTemp(dir, prefix, tmp);
  if (!fd) {
    // A folder the user may not write: replacing is impossible there, the
    // file itself can still be rewritten.
    if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(existing.get(), true, bytes);
    return WriteResult::CannotCreate;
  }
  auto fail = [&](WriteResult result) {
    ::unlink(tmp.c_str());
    return result;
  };
  // A replaced file keeps its mode; one that cannot keep it is not replaced
  // (a private 0600 file must not become readable by others).
  if (exists && ::fchmod(fd.get(), st.st_mode & 07777) != 0) return fail(WriteResult::CannotCreate);
  // A failed fsync is a failed write: the bytes may never reach the disk.
  if (!WriteAll(fd.get(), bytes, false) || ::fsync(fd.get()) != 0) return fail(WriteResult::WriteFailed);
  // Renamed while still locked, so that no cleaner takes it for a leftover.
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    // Another user's file in a folder with the sticky bit (such as /tmp) may
    // be written but not replaced.
    const bool in_place = exists && (errno == EPERM || errno == EACCES);
    fail(WriteResult::CannotCreate);
    return in_place ? RewriteInPlace(existing.get(), true, bytes) : WriteResult::CannotCreate;
  }
  fd.Close();
  // Once the rename has replaced the file the save has succeeded; syncing
  // the folder makes the rename durable where it can, and its failure
  // cannot make the file that is in place unwritten.
  const Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.get());
  return WriteResult::Ok;
}

}  // namespace platform
