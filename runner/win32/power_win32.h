#pragma once
// Power-off and restart on Windows: the shutdown privilege enabled in the
// process token, then ExitWindowsEx with a planned reason. The runner's own
// 60-second warning has come before.
//
//   runner::win32::WindowsPower power;
//   std::string why = power.Request(runner::PowerAction::PowerOff);  // "" when asked
#include <string>

#include "runner/services.h"

namespace runner::win32 {

// The two system calls, as a seam: tests record them; only the program
// reaches the real ones.
class ShutdownCalls {
 public:
  virtual ~ShutdownCalls() = default;
  // Enables SeShutdownPrivilege in this process's token: 0 or the Windows error.
  virtual unsigned long EnableShutdownPrivilege() = 0;
  // ExitWindowsEx(flags, reason): 0 when the shutdown was started, else the error.
  virtual unsigned long StartShutdown(unsigned flags, unsigned long reason) = 0;
};

class SystemShutdownCalls : public ShutdownCalls {
 public:
  unsigned long EnableShutdownPrivilege() override;
  unsigned long StartShutdown(unsigned flags, unsigned long reason) override;
};

// The flags and the reason code asked for `action`.
unsigned ShutdownFlags(PowerAction action);
unsigned long ShutdownReason();

// "" once Windows has started the shutdown, else why not (UTF-8, with the
// system's text). Without the privilege StartShutdown is never called.
std::string RequestShutdown(PowerAction action, ShutdownCalls& calls);

class WindowsPower : public Power {
 public:
  std::string Request(PowerAction action) override;
};

}  // namespace runner::win32
