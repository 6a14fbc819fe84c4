#include "ui/controls.h"

#include "ui/application.h"
#include "ui/form.h"

namespace ui {

Control::Control(Form& form, Kind kind, std::string name, Control* parent)
    : form_(form), kind_(kind), name_(std::move(name)), parent_(parent) {
  form_.Register(this);
  if (parent_) parent_->children_.push_back(this);
}

void Control::SetCaption(const std::string& caption, bool notify) {
  if (caption_ == caption) return;
  caption_ = caption;
  if (notify) Changed();
}

void Control::SetEnabled(bool enabled, bool notify) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (notify) Changed();
}

void Control::SetVisible(bool visible, bool notify) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (notify) Changed();
}

bool Control::AcceptsInput() const {
  if (!form_.enabled()) return false;
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_ || !c->visible_) return false;
  }
  return true;
}

void Control::Changed() {
  if (on_changed) on_changed(*this);
}

void Control::Dispatch(const std::function<void()>& handler) {
  form_.app().Dispatch(handler);
}

void Button::Click() {
  if (!AcceptsInput() || !on_click) return;
  Dispatch(on_click);
}

void Edit::Type(const std::string& text) {
  if (!AcceptsInput() || read_only_) return;
  SetText(text);
  if (on_change) Dispatch(on_change);
}

void ToggleControl::SetChecked(bool checked, bool notify) {
  if (checked_ == checked) return;
  checked_ = checked;
  if (notify) Changed();
}

void ToggleControl::MouseDown(MouseButton button) {
  if (!AcceptsInput()) return;
  if (on_mouse_down) Dispatch([&] { on_mouse_down(button); });
}

void ToggleControl::MouseUp(MouseButton button) {
  if (!AcceptsInput()) return;
  // The platform changes the state on the left button's release, runs the
  // click handler, and only then the mouse-release handler.
  if (button == MouseButton::Left) {
    ApplyClick();
    if (on_click) Dispatch(on_click);
  }
  if (on_mouse_up) Dispatch([&] { on_mouse_up(button); });
}

void ToggleControl::KeyToggle() {
  if (!AcceptsInput()) return;
  ApplyClick();
  if (on_click) Dispatch(on_click);
}

void RadioButton::SetChecked(bool checked, bool notify) {
  if (checked && parent()) {
    for (Control* sibling : parent()->children()) {
      if (sibling != this && sibling->kind() == Kind::RadioButton) {
        static_cast<RadioButton*>(sibling)->ToggleControl::SetChecked(false, notify);
      }
    }
  }
  ToggleControl::SetChecked(checked, notify);
}

void PageControl::SetActivePage(TabSheet* page, bool notify) {
  if (active_ == page) return;
  active_ = page;
  if (notify) Changed();
}

void PageControl::SelectTab(int index) {
  if (!AcceptsInput() || index < 0 || index >= static_cast<int>(pages_.size())) return;
  SetActivePage(pages_[index]);
}

void UpDown::MouseDown(MouseButton button) {
  if (!AcceptsInput()) return;
  if (on_mouse_down) Dispatch([&] { on_mouse_down(button); });
}

void UpDown::Click(Direction direction) {
  if (!AcceptsInput()) return;
  if (on_click) Dispatch([&] { on_click(direction); });
}

Timer::Timer(Form& form, std::string name) : form_(form), name_(std::move(name)) {
  form_.timers_.push_back(this);
}

void Timer::SetInterval(int ms) {
  if (interval_ms_ == ms) return;
  interval_ms_ = ms;
  if (on_changed) on_changed(*this);
}

void Timer::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (on_changed) on_changed(*this);
}

void Timer::Tick() {
  if (!enabled_ || !on_timer) return;
  form_.app().Dispatch(on_timer);
}

}  // namespace ui
