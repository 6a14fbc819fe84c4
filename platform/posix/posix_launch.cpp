// The shell launch on Linux. No shell is involved: a program is started
// detached with an argument vector, hidden, found in this program's own
// directory or on PATH but never in the current directory; a document is
// handed to the desktop's default handler, started the same way.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"

extern char** environ;

namespace platform {

namespace {

// In a started child: its own session, no terminal, standard streams on
// /dev/null, so it is hidden and outlives the caller.
void DetachFromCaller() {
  ::setsid();
  const int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    if (null_fd > 2) ::close(null_fd);
  }
}

// Parameters split at blanks; double quotes group blanks into one argument
// and are removed ("" gives an empty argument).
std::vector<std::string> SplitParameters(const std::string& parameters) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false;
  bool quoted = false;
  for (char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      in_arg = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_arg) args.push_back(current);
      current.clear();
      in_arg = false;
    } else {
      current += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(current);
  return args;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsProgram(const std::string& path) { return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0; }

std::string OwnDirectory() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : buf.substr(0, slash);
}

std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  if (!::getcwd(buf.data(), buf.size())) return std::string();
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Where programs are looked for: this program's own directory, then the
// absolute entries of PATH.
std::vector<std::string> ProgramDirectories() {
  std::vector<std::string> dirs;
  std::string own = OwnDirectory();
  if (!own.empty()) dirs.push_back(own);
  for (std::string& entry : AbsolutePathEntries()) dirs.push_back(std::move(entry));
  return dirs;
}

std::optional<std::string> FindProgram(const std::string& name) {
  std::vector<std::string> names{name};
  if (EndsWithExe(name) && name.size() > 4) names.push_back(name.substr(0, name.size() - 4));
  for (const std::string& dir : ProgramDirectories()) {
    for (const std::string& n : names) {
      std::string candidate = Join(dir, n);
      if (IsProgram(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// Starts `argv[0]` detached: a first child starts its own session (no
// terminal), points the standard streams at /dev/null, forks the program
// and exits at once; it is reaped here, and the program is left to the
// system. After fork only async-signal-safe calls are made.
void SpawnDetached(const std::vector<std::string>& args, const std::string& directory) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* dir = directory.empty() ? nullptr : directory.c_str();

  pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    DetachFromCaller();
    if (dir && ::chdir(dir) != 0) ::_exit(127);
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::syscall(SYS_close_range, 3u, ~0u, 0u);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// A private folder for the copies handed to the browser, made once.
std::optional<std::string> PrivateFolder() {
  static const std::optional<std::string> folder = []() -> std::optional<std::string> {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/schedule-editor-help-XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return pattern;
  }();
  return folder;
}

// A copy of the document named <name>.html in the private folder.
std::optional<std::string> WebPageCopy(const std::string& document) {
  const std::optional<std::string> folder = PrivateFolder();
  if (!folder) return std::nullopt;
  std::string name = document.substr(document.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  const std::string page = Join(*folder, name + ".html");
  std::ifstream in(document, std::ios::binary);
  if (!in) return std::nullopt;
  std::ofstream out(page, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  out.close();
  if (!out) return std::nullopt;
  return page;
}

// Runs `args` with no terminal and the standard streams on /dev/null and
// waits up to `wait_ms` for it: its exit status tells whether it worked.
// One still running then is taken to have worked (it has started what it
// was asked to) and is reaped whenever it ends.
bool RunAndWait(const std::vector<std::string>& args, int wait_ms) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    DetachFromCaller();
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

std::optional<std::string> FindDocument(const std::string& name, const std::string& dir) {
  if (name.empty() || EndsWithExe(name)) return std::nullopt;
  const std::string base = dir.empty() ? CurrentDirectory() : dir.front() == '/' ? dir : Join(CurrentDirectory(), dir);
  auto document = [](const std::string& path) { return IsRegularFile(path) && ::access(path.c_str(), X_OK) != 0; };
  if (name.find('/') != std::string::npos) {
    std::string path = name.front() == '/' ? name : Join(base, name);
    if (document(path)) return path;
    return std::nullopt;
  }
  for (const std::string& folder : {base, OwnDirectory()}) {
    if (folder.empty()) continue;
    const std::string candidate = Join(folder, name);
    if (document(candidate)) return candidate;
  }
  return std::nullopt;
}

bool PosixPlatform::OpenWebPage(const std::string& file) {
  const std::optional<std::string> document = FindDocument(ToSystemPath(file), "");
  if (!document) return false;
  const std::optional<std::string> opener = FindProgram("xdg-open");
  if (!opener) return false;
  const std::optional<std::string> page = WebPageCopy(*document);
  if (!page) return false;
  return RunAndWait({*opener, *page}, web_page_wait_ms);
}

bool EndsWithExe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".exe";
}

std::vector<std::string> AbsolutePathEntries() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    std::string entry = list.substr(start, colon - start);
    if (!entry.empty() && entry.front() == '/') dirs.push_back(entry);
    start = colon + 1;
  }
  return dirs;
}

void PosixPlatform::ShellOpen(const std::string& file, const std::string& parameters,
                                 const std::string& directory, ShowCommand) {
  // The launch is always hidden: a started program gets no terminal and no
  // visible standard streams; its own windows are its own business.
  const std::string name = ToSystemPath(file);
  const std::string dir = ToSystemPath(directory);
  if (name.empty()) return;

  // Where a relative name or document is looked for: the given directory
  // (relative to the current one), or the current directory.
  const std::string base = dir.empty() ? CurrentDirectory() : dir.front() == '/' ? dir : Join(CurrentDirectory(), dir);

  std::optional<std::string> program;
  if (name.find('/') != std::string::npos) {
    // A name with a path is taken as given.
    std::string path = name.front() == '/' ? name : Join(base, name);
    if (IsProgram(path)) program = path;
  } else {
    program = FindProgram(name);
  }
  // Otherwise a document: never anything executable, and never a ".exe"
  // name: that is a program that was not found, and handing it to a
  // document handler could still run it.
  const std::optional<std::string> document = program ? std::nullopt : FindDocument(name, dir);

  if (program) {
    std::vector<std::string> args{*program};
    for (std::string& a : SplitParameters(ToSystemPath(parameters))) args.push_back(std::move(a));
    SpawnDetached(args, dir);
  } else if (document) {
    std::optional<std::string> opener = FindProgram("xdg-open");
    if (opener) SpawnDetached({*opener, *document}, dir);
  }
}

}  // namespace platform
