#pragma once
// The program's platform on Windows: the Win32 services, with the message
// dialogs and the error box of this renderer.
#include "platform/win32/win32_platform.h"
#include "ui/win32/message_dialog.h"

namespace ui::win32 {

class HostPlatform : public platform::Win32Platform {
 public:
  platform::ModalResult MessageDialog(const std::string& text, platform::MsgType type, unsigned buttons) override {
    return RunMessageDialog(text, type, buttons);
  }
  void ErrorBox(const std::string& text, const std::string& caption) override { RunErrorBox(text, caption); }
};

}  // namespace ui::win32
