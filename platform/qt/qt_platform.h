#pragma once
// The platform of the running program: POSIX files, processes and clock,
// with Qt's message dialogs, error box and alert sound.
//
//   QApplication qapp(argc, argv);
//   platform::QtPlatform platform;
//   Program program(platform);
#include <QString>
#include <memory>

#include "platform/posix/posix_platform.h"
#include "platform/qt/help_window.h"

class QMessageBox;

namespace platform {

class QtPlatform : public PosixPlatform {
 public:
  // Modal message dialog: title and icon by type, buttons Yes, No, OK,
  // Cancel in that order; Escape and the close box answer as described in
  // MessageDialogAnswers.
  ModalResult MessageDialog(const std::string& text, MsgType type, unsigned buttons) override;
  // Stop icon, one OK button, the given caption.
  void ErrorBox(const std::string& text, const std::string& caption) override;
  void Beep() override;
  // One help window, made at its first use and shown again after.
  void ShowHelpWindow(const std::string& file) override;
  HelpWindow* help_window() const { return help_window_.get(); }

 private:
  std::unique_ptr<HelpWindow> help_window_;
};

// The answers a message dialog gives without a button being pressed.
struct MessageDialogAnswers {
  ModalResult default_button;  // Return on a freshly opened dialog
  ModalResult escape;          // the Escape key
  ModalResult close_box;       // the window's close box
};
MessageDialogAnswers AnswersFor(unsigned buttons);

// The title of a message dialog of this type (UTF-8).
QString MessageDialogTitle(MsgType type);

}  // namespace platform
