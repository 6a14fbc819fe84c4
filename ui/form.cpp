/*
 * Implements the window model. Setters and gestures change the form's own state, report it through
 * on_changed, and run handlers through the application's dispatch. Close ends the program when
 * this form is the application's main form; otherwise it only hides the form.
 */
#include "ui/form.h"

#include "ui/application.h"

namespace ui {

Form::Form(Application& app, std::string name) : app_(app), name_(std::move(name)) {}

void Form::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Changed();
}

void Form::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

void Form::Show() {
  visible_ = true;
  // Show counts and notifies on every call, even when the form is already visible, so the host can
  // raise the window each time.
  ++show_count_;
  Changed();
  if (on_show) app_.Dispatch(on_show);
}

void Form::KeyDown(Key key) {
  if (!enabled_ || !visible_ || !on_key_down) return;
  app_.Dispatch([&] { on_key_down(key); });
}

void Form::Close() {
  // The main form skips the visibility check, so closing it terminates the application even while
  // it is hidden.
  if (app_.main_form() == this) {
    visible_ = false;
    Changed();
    app_.Terminate();
    return;
  }
  if (!visible_) return;
  visible_ = false;
  Changed();
}

void Form::CloseBox() {
  if (!enabled_) return;
  if (on_close_box) {
    app_.Dispatch(on_close_box);
  }
  Close();
}

Control* Form::Find(const std::string& name) const {
  for (Control* c : controls_) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

void Form::Changed() {
  if (on_changed) on_changed(*this);
}

}  // namespace ui
