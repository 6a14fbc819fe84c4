#pragma once
// What the runner asks of the operating system beyond the platform seam:
// careful reading of its input files, the folder lock, finding and starting
// programs, and reaching the runner at work for --cancel. Implemented per
// system (posix/system_posix.cpp); names are CP932, texts UTF-8.
#include <cstdint>
#include <optional>
#include <string>

#include "runner/command_line.h"

namespace runner {

// An input file (kidodata.dat, vornakx_day.dat, tstjikko.dat): opened
// without blocking, followed through links, and accepted only as a regular
// file of at most `max_bytes`.
struct InputFile {
  enum class Kind { Missing, Regular, NotRegular, TooLarge, Unreadable } kind = Kind::Missing;
  std::string bytes;   // Regular: the whole content
  std::string detail;  // otherwise: what it is or why it failed (UTF-8)
};
InputFile ReadInputFile(const std::string& name, size_t max_bytes);
// The same checks without reading (the marker's content does not count).
InputFile CheckInputFile(const std::string& name, size_t max_bytes);

// The lock that lets one runner work in a folder. The lock file is never
// followed through a link, and a lock file that the user may only read
// (left by a runner run as another user) still locks.
class DirectoryLock {
 public:
  enum class Result { Acquired, Busy, Failed };
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  // `why` says what failed (Failed). Acquired: `since` is written into the
  // lock file when it can be, for a busy runner to tell.
  Result Acquire(const std::string& since, std::string& why);
  // Busy: what the working runner wrote ("" when nothing could be read).
  std::string Holder() const { return holder_; }

 private:
  intptr_t handle_ = -1;
  std::string holder_;
};

// The file a command starts, absolute; "" with `why` set when there is none.
// A bare name is looked up on PATH only, never in the current directory.
std::string ResolveProgram(const Command& c, std::string& why);

// Starts a program detached (own session, standard streams on the null
// device) in the command's working directory; argv[0] is `file` when the
// command names a folder, else the bare name. pid, or -1 with `error` set.
int64_t SpawnProgram(const std::string& file, const Command& c, std::string& error);
// nullopt while the program runs; then how it ended (UTF-8).
std::optional<std::string> ProgramEnded(int64_t pid);

// The current directory as UTF-8.
std::string CurrentDirectory();
// Makes `dir` (--dir, as given) the current directory; false with `why`
// (UTF-8) when it does not exist or cannot be entered.
bool EnterDirectory(const std::string& dir, std::string& why);

// Asks the runner at work in the current directory to cancel what is still
// to come. `message` tells what happened; the result is whether one was
// reached.
bool CancelRunnerAtWork(std::string& message);

}  // namespace runner
