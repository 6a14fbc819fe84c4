/*
 * Gives each test its own temporary directory as the current directory, and a Program built on the
 * fixture's FakePlatform. Windows and POSIX each have their own code to make the directory, read
 * and write files in it, and make a file that exists but cannot be opened. Restart destroys the
 * Program and builds a new one in the same directory, so files written earlier are still there for
 * the new start.
 */
#include "tests/harness/program_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace testing_support {

#ifdef _WIN32
namespace {
// Handles that keep files unopenable until they or the directory are removed.
std::vector<std::pair<std::string, HANDLE>>& LockedFiles() {
  // A function-local static, so it exists on first use; it is shared by every TempDir in the
  // process and emptied by any TempDir's destructor.
  static std::vector<std::pair<std::string, HANDLE>> handles;
  return handles;
}
std::filesystem::path FsPath(const std::string& utf8) {
  // Going through u8string keeps UTF-8 names, Japanese ones included, from being read in the
  // narrow code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8Of(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}
}  // namespace

TempDir::TempDir() {
  old_cwd_ = Utf8Of(std::filesystem::current_path());
  const auto base = std::filesystem::temp_directory_path();
  // Numbers start from the tick count mixed with the process id and count up; create_directory
  // returns false for a name that already exists, which moves on to the next number.
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    const auto candidate = base / ("se-test-" + std::to_string(n));
    if (std::filesystem::create_directory(candidate)) {
      path_ = Utf8Of(candidate);
      break;
    }
  }
  std::filesystem::current_path(FsPath(path_));
}

TempDir::~TempDir() {
  // Handles are closed first, because a file held open without sharing would stop remove_all from
  // deleting it and its folder.
  for (auto& [path, h] : LockedFiles()) CloseHandle(h);
  LockedFiles().clear();
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing; the directory is left before it is
  // removed.
  std::filesystem::current_path(FsPath(old_cwd_), ec);
  std::filesystem::remove_all(FsPath(path_), ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  // Any earlier content is replaced; the parent folder must already exist, since none is made
  // here.
  std::ofstream out(FsPath(path_ + "/" + name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDir::Read(const std::string& name) const {
  std::ifstream in(FsPath(path_ + "/" + name), std::ios::binary);
  // A file that cannot be opened reads as missing, the same as one that is absent.
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Share mode 0 makes every other open fail while the handle lives, and CREATE_ALWAYS makes or
// empties the file; the handle stays in LockedFiles until RemoveTestFile or the TempDir's
// destructor closes it.
void MakeUnopenableFile(const std::string& path) {
  // A file held open with no sharing: it exists, but nobody else opens it.
  HANDLE h = CreateFileW(FsPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LockedFiles().emplace_back(path, h);
}

void RemoveTestFile(const std::string& path) {
  auto& locked = LockedFiles();
  // Every entry for the path is closed, so a name locked twice is freed fully.
  for (auto it = locked.begin(); it != locked.end();) {
    if (it->first == path) {
      CloseHandle(it->second);
      it = locked.erase(it);
    } else {
      ++it;
    }
  }
  std::error_code ec;
  // Errors are ignored, so a file already gone is no failure.
  std::filesystem::remove(FsPath(path), ec);
}
#else
TempDir::TempDir() {
  char buf[PATH_MAX];
  // If the current directory cannot be read, "/" is the one restored at the end.
  old_cwd_ = ::getcwd(buf, sizeof buf) ? buf : "/";
  std::string tmpl = (std::filesystem::temp_directory_path() / "se-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place and creates the directory in one step, so no other
  // process can take the same name in between.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(old_cwd_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakeUnopenableFile(const std::string& path) {
  // Binding creates the socket file at the path; the file stays on disk after the descriptor is
  // closed, until it is removed.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path has a fixed size that must also hold the NUL, so an overlong temporary path fails
  // here instead of being cut short.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

void RemoveTestFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}
#endif

// dir and fake are declared before program and are built first, so the Program starts inside the
// temporary directory on the fake.
ProgramTest::ProgramTest() { program = std::make_unique<Program>(fake); }

// The Program goes first, while the fake platform it uses and the directory it works in still
// exist.
ProgramTest::~ProgramTest() { program.reset(); }

void ProgramTest::Restart() {
  program.reset();
  // The current directory is set back, so the new Program starts in the temporary directory
  // whatever folder the earlier one had moved to.
  std::filesystem::current_path(dir.path());
  program = std::make_unique<Program>(fake);
}

}  // namespace testing_support
