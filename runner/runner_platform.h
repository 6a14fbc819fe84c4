#pragma once
// The platform as the runner uses it: files in the current directory. The
// runner shows no message dialogs. Its alert sound is the terminal bell when
// there is a terminal to ring (POSIX), the system's default sound on Windows.
#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include <unistd.h>

#include <cstdio>

#include "platform/posix/posix_platform.h"
#endif

namespace runner {

#ifdef _WIN32
class RunnerPlatform : public platform::Win32Platform {
 public:
  platform::ModalResult MessageDialog(const std::string&, platform::MsgType, unsigned) override {
    return platform::ModalResult::OK;
  }
  void ErrorBox(const std::string&, const std::string&) override {}
};
#else
class RunnerPlatform : public platform::PosixPlatform {
 public:
  platform::ModalResult MessageDialog(const std::string&, platform::MsgType, unsigned) override {
    return platform::ModalResult::OK;
  }
  void ErrorBox(const std::string&, const std::string&) override {}
  void Beep() override {
    if (::isatty(STDERR_FILENO)) std::fputs("\a", stderr);
  }
};
#endif

}  // namespace runner
