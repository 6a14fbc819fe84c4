#pragma once
// The application object: the forms, the platform, one dispatch for every
// gesture and tick, message dialogs and the general error box.
//
//   app.Dispatch([&] { form.hozon_BtnClick(); });   // errors -> error box
//   if (app.MessageDlg(text, MsgType::Confirmation, mbYes | mbNo) == ModalResult::No) ...
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ui {

class Form;

class Application {
 public:
  Application(platform::Platform& platform, std::string title);

  platform::Platform& platform() const { return platform_; }
  // The program file's name without extension; caption of the error box.
  const std::string& title() const { return title_; }
  const std::string& help_file() const { return help_file_; }
  void SetHelpFile(const std::string& path) { help_file_ = path; }

  // Every gesture and timer tick enters here. An AppError (or any other
  // exception) ends the handler and is shown in the general error box;
  // whatever the handler changed before stays changed.
  void Dispatch(const std::function<void()>& handler);

  // The default alert sound, then the message dialog.
  platform::ModalResult MessageDlg(const std::string& text, platform::MsgType type, unsigned buttons);

  // The first form added is the main form; closing it ends the program.
  void AddForm(Form& form);
  const std::vector<Form*>& forms() const { return forms_; }
  Form* main_form() const { return forms_.empty() ? nullptr : forms_.front(); }

  bool terminated() const { return terminated_; }
  void Terminate();
  // Told when the program ends (the host leaves its event loop).
  std::function<void()> on_terminate;

 private:
  platform::Platform& platform_;
  std::string title_;
  std::string help_file_;
  std::vector<Form*> forms_;
  bool terminated_ = false;
};

}  // namespace ui
