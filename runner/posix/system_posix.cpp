// The runner's system services on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "runner/system.h"

// Handed to posix_spawn, so each started program gets the runner's environment.
extern char** environ;

namespace runner {
namespace {

// The Japanese label for a file type that is not regular, used in messages. Any other type gets
// the generic label.
std::string KindName(mode_t mode) {
  if (S_ISDIR(mode)) return "フォルダ";
  if (S_ISFIFO(mode)) return "名前付きパイプ（FIFO）";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "デバイス";
  if (S_ISSOCK(mode)) return "ソケット";
  return "通常のファイルではないもの";
}

// A missing file returns the InputFile as default-constructed. Bytes are filled only when `read`
// is true and the file is regular.
InputFile Open(const std::string& name, size_t max_bytes, bool read) {
  InputFile out;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(platform::ToSystemPath(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return out;
    out.kind = InputFile::Kind::Unreadable;
    out.detail = std::strerror(errno);
    return out;
  }
  struct stat st {};
  // A failed fstat leaves st zeroed, so it is reported as NotRegular with the generic label.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.kind = InputFile::Kind::NotRegular;
    out.detail = KindName(st.st_mode);
    ::close(fd);
    return out;
  }
  // The size check comes before any reading, so a large file is never read in.
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    out.kind = InputFile::Kind::TooLarge;
    out.detail = std::to_string(st.st_size) + " バイト";
    ::close(fd);
    return out;
  }
  out.kind = InputFile::Kind::Regular;
  if (read) {
    // One byte more than allowed tells a file that grew after the check.
    out.bytes.resize(max_bytes + 1);
    size_t used = 0;
    while (used < out.bytes.size()) {
      const ssize_t n = ::read(fd, out.bytes.data() + used, out.bytes.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.kind = InputFile::Kind::Unreadable;
        out.detail = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      used += static_cast<size_t>(n);
    }
    out.bytes.resize(used);
    if (out.kind == InputFile::Kind::Regular && used > max_bytes) {
      out.kind = InputFile::Kind::TooLarge;
      out.detail = "読む間に " + std::to_string(max_bytes) + " バイトを超えました";
      out.bytes.clear();
    }
  }
  ::close(fd);
  return out;
}

}  // namespace

InputFile ReadInputFile(const std::string& name, size_t max_bytes) { return Open(name, max_bytes, true); }
InputFile CheckInputFile(const std::string& name, size_t max_bytes) { return Open(name, max_bytes, false); }

// Closing the descriptor releases the flock, so the lock lives exactly as long as this object.
DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

// Opens or creates the lock file, checks that it is regular, and takes an exclusive, non-blocking
// flock. When another process holds the lock, its text (up to 512 bytes) becomes holder_. When the
// lock is taken, the file's content is replaced by `since`. handle_ is set before the checks, so
// the destructor closes the descriptor on every later failure.
DirectoryLock::Result DirectoryLock::Acquire(const std::string& since, std::string& why) {
  constexpr const char* kName = "vornakx.lock";
  // Never through a link: a planted link must not make the runner create or
  // write a file elsewhere. Close-on-exec: a program left running must not
  // keep the folder locked after the runner has gone.
  constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  bool writable = true;
  int fd = ::open(kName, O_RDWR | O_CREAT | kFlags, 0644);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // Left by a runner run as another user: reading is enough for flock().
    writable = false;
    fd = ::open(kName, O_RDONLY | kFlags);
  }
  if (fd < 0) {
    why = errno == ELOOP ? std::string(kName) + " はシンボリックリンクです。リンクをたどらないため使えません。消してください"
                         : std::string(kName) + " を開けません（" + std::strerror(errno) + "）";
    return Result::Failed;
  }
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = std::string(kName) + " が通常のファイルではありません（" + KindName(st.st_mode) + "）";
    return Result::Failed;
  }
  // EWOULDBLOCK means another process holds the lock; any other error is a plain failure.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      why = std::string(kName) + " をロックできません（" + std::strerror(errno) + "）";
      return Result::Failed;
    }
    char buf[512];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n > 0) holder_.assign(buf, static_cast<size_t>(n));
    while (!holder_.empty() && (holder_.back() == '\n' || holder_.back() == '\r')) holder_.pop_back();
    return Result::Busy;
  }
  // A second name of another file (a hard link) is left as it is.
  if (writable && st.st_nlink == 1 && ::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] auto n = ::pwrite(fd, since.data(), since.size(), 0);
  }
  return Result::Acquired;
}

// Builds the list of candidates in order. A name with a slash is taken as absolute, or relative to
// the current directory. A bare name is looked up in each absolute PATH entry. A name that
// EndsWithExe accepts is also tried without its last four characters. The first candidate that is
// a regular file the user may execute wins; otherwise an empty string is returned with a reason.
std::string ResolveProgram(const Command& c, std::string& why) {
  std::vector<std::string> candidates;
  auto add = [&](const std::string& p) {
    candidates.push_back(p);
    if (platform::EndsWithExe(p)) candidates.push_back(p.substr(0, p.size() - 4));
  };
  if (c.program.find('/') != std::string::npos) {
    add(c.program[0] == '/' ? c.program : CurrentDirectory() + "/" + c.program);
  } else {
    for (const std::string& dir : platform::AbsolutePathEntries()) add(dir + "/" + c.program);
  }
  bool saw_dir = false, saw_noexec = false;
  for (const auto& p : candidates) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      saw_dir = true;
      continue;
    }
    if (::access(p.c_str(), X_OK) != 0 || !S_ISREG(st.st_mode)) {
      saw_noexec = true;
      continue;
    }
    return p;
  }
  // The reasons rank as follows: no execute permission, then a folder, then not found.
  if (saw_noexec) why = "実行の許可がありません";
  else if (saw_dir) why = "プログラムではなくフォルダです";
  else if (c.program.find('/') == std::string::npos) why = "プログラムが見つかりません（PATH の中を探しました）";
  else why = "ファイルが見つかりません";
  return "";
}

int64_t SpawnProgram(const std::string& file, const Command& c, std::string& error) {
  std::vector<std::string> argv_store;
  // A program that finds itself by argv[0] must be able to: the absolute
  // file when the row names a folder (also a relative one), the bare name
  // when it was found on PATH.
  argv_store.push_back(c.program.find('/') != std::string::npos ? file : c.program);
  argv_store.insert(argv_store.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string dir = c.working_dir;
  // A relative working folder is resolved against the runner's current directory at spawn time.
  if (!dir.empty() && dir[0] != '/') dir = CurrentDirectory() + "/" + dir;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // stdin, stdout and stderr go to /dev/null, so the program never touches the runner's terminal.
  for (int fd = 0; fd <= 2; ++fd) {
    ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // The non-standard _np call changes the child's directory before the exec.
  if (!dir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // Detached: its own session, so that a signal to the runner's terminal or
  // group does not reach it, with the usual signal state.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Every listed signal is reset to its default in the child and its mask is emptied, so
  // dispositions the runner set, such as the ignored SIGUSR1, are not inherited.
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGCHLD, SIGPIPE}) sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int err = ::posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  if (err == 0) return pid;
  // posix_spawn reports a missing working folder as ENOENT, so it is told apart from other errors
  // by checking the folder itself.
  if (err == ENOEXEC) {
    error = "実行できる形式ではありません（#! のないスクリプトなど）";
  } else if (err == ENOENT && !dir.empty() && ::access(dir.c_str(), F_OK) != 0) {
    error = "作業フォルダ " + dir + " がありません";
  } else {
    error = std::string("起動できません（") + std::strerror(err) + "）";
  }
  return -1;
}

// Polls with WNOHANG: nullopt while the program runs. An error, such as a child already reaped,
// gives an unknown status.
std::optional<std::string> ProgramEnded(int64_t pid) {
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return std::nullopt;
  if (got < 0) return std::string("終了状態は不明");
  if (WIFEXITED(status)) return "終了コード " + std::to_string(WEXITSTATUS(status));
  // Without WUNTRACED, a child that has not exited normally was ended by a signal.
  return "シグナル " + std::to_string(WTERMSIG(status)) + " で終了";
}

// The buffer doubles on ERANGE and is cut to the string's length; any other error gives ".".
std::string CurrentDirectory() {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
}

bool EnterDirectory(const std::string& dir, std::string& why) {
  // The folder is taken as the command line gives it: bytes of the file system.
  if (::chdir(dir.c_str()) == 0) return true;
  why = std::strerror(errno);
  return false;
}

// If a shared lock fails with EWOULDBLOCK, a runner holds the exclusive lock; a missing lock file
// means none does. Then /proc is scanned for other processes whose current directory has this
// folder's device and inode and whose executable name starts with "vornakx", and SIGUSR1 is sent
// to each one.
bool CancelRunnerAtWork(std::string& message) {
  const int fd = ::open("vornakx.lock", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  bool held = false;
  if (fd >= 0) {
    held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
  }
  if (!held) {
    message = "この作業フォルダ（" + CurrentDirectory() + "）で動いている vornakx はありません";
    return false;
  }
  // The runner at work is the vornakx whose current directory is this one.
  struct stat here {};
  if (::stat(".", &here) != 0) {
    message = "作業フォルダを調べられません";
    return false;
  }
  int reached = 0;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* e = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      // Names that are not wholly numeric, and this process itself, are skipped.
      if (*end != '\0' || pid <= 0 || pid == ::getpid()) continue;
      const std::string base = std::string("/proc/") + e->d_name;
      struct stat cwd {};
      if (::stat((base + "/cwd").c_str(), &cwd) != 0 || cwd.st_dev != here.st_dev || cwd.st_ino != here.st_ino) continue;
      char exe[PATH_MAX];
      const ssize_t n = ::readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
      if (n <= 0) continue;
      std::string path(exe, static_cast<size_t>(n));
      const std::string name = path.substr(path.rfind('/') + 1);
      // rfind at position 0 is a prefix test.
      if (name.rfind("vornakx", 0) != 0) continue;
      if (::kill(static_cast<pid_t>(pid), SIGUSR1) == 0) ++reached;
    }
    ::closedir(proc);
  }
  // kill fails with EPERM for processes of other users, so none may be reached even when the
  // folder is locked.
  if (reached == 0) {
    message = "この作業フォルダで動いている vornakx に届きませんでした（別のユーザーの vornakx かもしれません）";
    return false;
  }
  message = "この作業フォルダ（" + CurrentDirectory() +
            "）で動いている vornakx に取り消しを伝えました。残りのプログラムは起動せず、電源も切りません";
  return true;
}

}  // namespace runner
