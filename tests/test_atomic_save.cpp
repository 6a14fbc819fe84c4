// The save every file goes through (PosixPlatform::WriteFile), on real files:
// failing system calls (this test program puts its own fsync, fchmod,
// rename and write in front of the C library's), a file or folder the user
// may not write (as an ordinary user in a child process), symbolic links,
// devices and pipes, and temporary files left by a save that was killed.
// Each case checks the message the user gets and the bytes on disk.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "settings/StartupSettings.h"
#include "tests/harness/program_fixture.h"
#include "ui/error.h"

using namespace testing_support;
namespace fs = std::filesystem;

// --- Failing system calls -----------------------------------------------------

namespace {

enum class Fault { None, FileSync, FolderSync, Chmod, Rename, Write, KillAtFileSync };
Fault g_fault = Fault::None;
int g_hits = 0;  // how often the armed fault struck

bool IsFolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int Strike(int err) {
  ++g_hits;
  errno = err;
  return -1;
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (g_fault == Fault::FolderSync && IsFolder(fd)) return Strike(EIO);
  if (g_fault == Fault::FileSync && !IsFolder(fd)) return Strike(EIO);
  if (g_fault == Fault::KillAtFileSync && !IsFolder(fd)) ::raise(SIGKILL);
  return real(fd);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto real = Real<int (*)(int, mode_t)>("fchmod");
  if (g_fault == Fault::Chmod) return Strike(EPERM);
  return real(fd, mode);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (g_fault == Fault::Rename) return Strike(EXDEV);
  return real(from, to);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (g_fault == Fault::Write && fd > 2) {
    // Half the bytes go out, then the disk is full.
    if (g_hits++ == 0 && n > 1) return real(fd, buf, n / 2);
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, n);
}

namespace {

const std::string kOld = "old content, longer than the new one\r\n";
const std::string kNew = "new\r\n";
const std::string kWriteError = Sj("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
std::string CannotCreate(const std::string& name) { return Sj("ﾌｧｲﾙ ") + name + Sj(" を作成できません"); }

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class AtomicSaveTest : public ::testing::Test {
 protected:
  ~AtomicSaveTest() override { g_fault = Fault::None; }

  // Saves kNew as the settings file `name` with `fault` armed; the message
  // of the error, or "" when the save succeeded.
  std::string Save(const std::string& name, Fault fault = Fault::None) {
    StartupSettings list(fake);
    list.Append("new");
    g_fault = fault;
    g_hits = 0;
    std::string message;
    try {
      list.SaveToFile(name);
    } catch (const ui::AppError& e) {
      message = e.what();
    }
    g_fault = Fault::None;
    return message;
  }
  std::string Bytes(const std::string& name) { return dir.Read(name).value_or("<missing>"); }

  TempDir dir;
  FakePlatform fake;
};

TEST_F(AtomicSaveTest, FolderSyncFailingAfterTheRenameIsASuccessfulSave) {
  dir.Write("kidodata.dat", kOld);
  EXPECT_EQ(Save("kidodata.dat", Fault::FolderSync), "");
  EXPECT_GE(g_hits, 1) << "the folder was never synced";
  EXPECT_EQ(Bytes("kidodata.dat"), kNew);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"kidodata.dat"});
}

// Every failure before the rename: its message, the old file unchanged, no
// temporary file left.
TEST_F(AtomicSaveTest, FailureBeforeTheRenameKeepsTheOldFile) {
  const struct {
    Fault fault;
    std::string message;
  } cases[] = {
      {Fault::Write, kWriteError},
      {Fault::FileSync, kWriteError},
      {Fault::Chmod, CannotCreate("kidodata.dat")},
      {Fault::Rename, CannotCreate("kidodata.dat")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    dir.Write("kidodata.dat", kOld);
    ::chmod((dir.path() + "/kidodata.dat").c_str(), 0600);
    EXPECT_EQ(Save("kidodata.dat", c.fault), c.message);
    EXPECT_GE(g_hits, 1) << "the fault never struck";
    EXPECT_EQ(Bytes("kidodata.dat"), kOld);
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"kidodata.dat"});
  }
}

TEST_F(AtomicSaveTest, ReplacedFileKeepsItsMode) {
  for (const mode_t mode : {0600, 0640, 0604, 0755}) {
    dir.Write("kidodata.dat", kOld);
    ::chmod((dir.path() + "/kidodata.dat").c_str(), mode);
    EXPECT_EQ(Save("kidodata.dat"), "");
    struct stat st {};
    ASSERT_EQ(::stat("kidodata.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(Bytes("kidodata.dat"), kNew);
  }
}

// --- Symbolic links, devices, pipes -------------------------------------------

TEST_F(AtomicSaveTest, SymbolicLinkIsWrittenThroughAndStaysALink) {
  fs::create_directories("real/deeper");
  dir.Write("real/deeper/settings.dat", kOld);
  ::chmod((dir.path() + "/real/deeper/settings.dat").c_str(), 0640);
  fs::create_symlink("deeper/settings.dat", "real/hop");  // relative to its own folder
  fs::create_symlink("real/hop", "kidodata.dat");          // a chain of two
  EXPECT_EQ(Save("kidodata.dat"), "");
  EXPECT_TRUE(fs::is_symlink("kidodata.dat"));
  EXPECT_EQ(fs::read_symlink("kidodata.dat"), "real/hop");
  EXPECT_TRUE(fs::is_symlink("real/hop"));
  EXPECT_EQ(Bytes("real/deeper/settings.dat"), kNew);
  EXPECT_EQ(fs::status("real/deeper/settings.dat").permissions(), fs::perms(0640));
  EXPECT_EQ(Entries(dir.path() + "/real/deeper"), std::set<std::string>{"settings.dat"});
}

TEST_F(AtomicSaveTest, LinkToNothingCreatesItsTarget) {
  fs::create_directory("real");
  fs::create_symlink("real/new.dat", "kidodata.dat");
  EXPECT_EQ(Save("kidodata.dat"), "");
  EXPECT_TRUE(fs::is_symlink("kidodata.dat"));
  EXPECT_EQ(Bytes("real/new.dat"), kNew);
}

TEST_F(AtomicSaveTest, LinkLoopCannotBeCreated) {
  fs::create_symlink("b.dat", "kidodata.dat");
  fs::create_symlink("kidodata.dat", "b.dat");
  EXPECT_EQ(Save("kidodata.dat"), CannotCreate("kidodata.dat"));
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"b.dat", "kidodata.dat"}));
  EXPECT_TRUE(fs::is_symlink("kidodata.dat"));
}

TEST_F(AtomicSaveTest, LinkToAFullDeviceIsAFailedWrite) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
  fs::create_symlink("/dev/full", "kidodata.dat");
  EXPECT_EQ(Save("kidodata.dat"), kWriteError);
  EXPECT_TRUE(fs::is_symlink("kidodata.dat"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"kidodata.dat"});
}

TEST_F(AtomicSaveTest, PipeWithoutReaderIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo("kidodata.dat", 0600), 0);
  EXPECT_EQ(Save("kidodata.dat"), CannotCreate("kidodata.dat"));
  EXPECT_TRUE(fs::is_fifo("kidodata.dat"));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"kidodata.dat"});
}

// --- Temporary files left by a killed save ------------------------------------

TEST_F(AtomicSaveTest, KilledSaveLeavesItsTemporaryFileAndTheNextSaveRemovesIt) {
  dir.Write("kidodata.dat", kOld);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Save("kidodata.dat", Fault::KillAtFileSync);
    ::_exit(0);  // not reached: killed in the middle of the save
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(Bytes("kidodata.dat"), kOld);
  std::set<std::string> left = Entries(dir.path());
  left.erase("kidodata.dat");
  ASSERT_EQ(left.size(), 1u) << "the killed save left no temporary file";
  EXPECT_EQ(left.begin()->rfind(".kidodata.dat.se-save-", 0), 0u) << *left.begin();

  // A save of another file leaves it alone; the next save of this one removes it.
  EXPECT_EQ(Save("hozondt1.dat"), "");
  EXPECT_TRUE(fs::exists(*left.begin()));
  EXPECT_EQ(Save("kidodata.dat"), "");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"hozondt1.dat", "kidodata.dat"}));
  EXPECT_EQ(Bytes("kidodata.dat"), kNew);
}

TEST_F(AtomicSaveTest, TemporaryFileOfASaveAtWorkIsNotRemoved) {
  // A save in another process holds a lock on its temporary file.
  const std::string busy = ".kidodata.dat.se-save-1-0";
  dir.Write(busy, "half");
  const int fd = ::open(busy.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  dir.Write(".kidodata.dat.se-save-2-7", "dead");
  dir.Write(".kidodata.dat.other", "not ours");
  EXPECT_EQ(Save("kidodata.dat"), "");
  ::close(fd);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{busy, ".kidodata.dat.other", "kidodata.dat"}));
}

// --- As an ordinary user ------------------------------------------------------

// Runs `body` in a child process as an ordinary user (nobody, when the
// tests run as root) and returns what it returned; nullopt with `skip` set
// when the user cannot be changed here.
std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& body, std::string& skip) {
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) {
    skip = "no pipe";
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fd[0]);
    std::string out;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      out = std::string("SKIP cannot become an ordinary user: ") + std::strerror(errno);
    } else {
      out = "RAN " + body();
    }
    (void)!::write(pipe_fd[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(pipe_fd[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(pipe_fd[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (out.rfind("SKIP ", 0) == 0) {
    skip = out.substr(5);
    return std::nullopt;
  }
  if (out.rfind("RAN ", 0) != 0) {
    skip = "the child process did not report";
    return std::nullopt;
  }
  return out.substr(4);
}

// The folder and the files are made the ordinary user's, as they would be
// in the user's own working folder.
void GiveToOrdinaryUser(const std::string& path) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
}

TEST_F(AtomicSaveTest, FileTheUserMayNotWriteIsRefusedAndStaysUnchanged) {
  ::chmod(dir.path().c_str(), 0777);
  GiveToOrdinaryUser(dir.path());
  const struct {
    const char* what;
    mode_t mode;
    bool own;
  } cases[] = {{"own file, read-only", 0444, true}, {"another user's file, no write permission", 0644, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.own && ::geteuid() != 0) continue;  // another user's file needs root to set up
    dir.Write("kidodata.dat", kOld);
    const std::string path = dir.path() + "/kidodata.dat";
    ::chmod(path.c_str(), c.mode);
    if (c.own) GiveToOrdinaryUser(path);
    std::string skip;
    const auto message = AsOrdinaryUser([&] { return Save("kidodata.dat"); }, skip);
    if (!message) GTEST_SKIP() << skip;
    EXPECT_EQ(*message, CannotCreate("kidodata.dat"));
    EXPECT_EQ(Bytes("kidodata.dat"), kOld);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"kidodata.dat"});
    fs::remove(path);
  }
}

TEST_F(AtomicSaveTest, WritableFileInAFolderTheUserCannotWriteIsRewrittenInPlace) {
  // The folder belongs to someone else (root, or the user with the write
  // permission taken away); the file is the user's.
  fs::create_directory("ro");
  const std::string file = dir.path() + "/ro/kidodata.dat";
  dir.Write("ro/kidodata.dat", kOld);
  ::chmod(file.c_str(), 0640);
  GiveToOrdinaryUser(file);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir.path() + "/ro").c_str(), 0555);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  std::string skip;
  const auto result = AsOrdinaryUser(
      [&] {
        if (::access((dir.path() + "/ro").c_str(), W_OK) == 0) return std::string("folder writable");
        return Save("ro/kidodata.dat") + "|" + Save("ro/hozondt1.dat");
      },
      skip);
  ::chmod((dir.path() + "/ro").c_str(), 0755);
  if (!result) GTEST_SKIP() << skip;
  // The existing file is rewritten, shorter than before; a new one cannot be made.
  EXPECT_EQ(*result, "|" + CannotCreate("ro/hozondt1.dat"));
  EXPECT_EQ(Bytes("ro/kidodata.dat"), kNew);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir.path() + "/ro"), std::set<std::string>{"kidodata.dat"});
}

TEST_F(AtomicSaveTest, AnotherUsersWritableFileInAStickyFolderIsRewrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  // As in /tmp: everyone may create files, nobody may replace another's.
  ::chmod(dir.path().c_str(), 01777);
  dir.Write("kidodata.dat", kOld);
  const std::string file = dir.path() + "/kidodata.dat";
  ::chmod(file.c_str(), 0666);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  std::string skip;
  const auto message = AsOrdinaryUser([&] { return Save("kidodata.dat"); }, skip);
  if (!message) GTEST_SKIP() << skip;
  EXPECT_EQ(*message, "");
  EXPECT_EQ(Bytes("kidodata.dat"), kNew);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"kidodata.dat"});
}

}  // namespace
