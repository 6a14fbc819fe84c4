#include "ui/application.h"

#include <exception>


namespace ui {

Application::Application(platform::Platform& platform, std::string title)
    : platform_(platform), title_(std::move(title)) {}

void Application::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // AppError, and also what is not one of ours (out of memory, a library's
    // own error): never let it reach the host's event loop.
    platform_.ErrorBox(std::string(e.what()) + ".", title_);
  }
}

platform::ModalResult Application::MessageDlg(const std::string& text, platform::MsgType type,
                                              unsigned buttons) {
  platform_.Beep();
  return platform_.MessageDialog(text, type, buttons);
}

void Application::AddForm(Form& form) { forms_.push_back(&form); }

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (on_terminate) on_terminate();
}

}  // namespace ui
