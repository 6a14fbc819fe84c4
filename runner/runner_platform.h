#pragma once
// The POSIX platform as the runner uses it: files in the current directory.
// The runner shows no message dialogs; its alert sound is the terminal bell
// when there is a terminal to ring.
#include <unistd.h>

#include <cstdio>

#include "platform/posix/posix_platform.h"

namespace runner {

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

}  // namespace runner
