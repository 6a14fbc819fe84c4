/*
 * The base control and the simple controls. Each control registers with its form and its parent
 * when constructed. Setters change a property only when its value differs, and tell on_changed
 * only when notify is set. Gesture methods do nothing unless the control accepts input, and run
 * handlers through the application's Dispatch. Radio buttons form groups with their radio siblings
 * under the same parent. Timers register with the form and tick through the same dispatch.
 */
#include "ui/controls.h"

#include "ui/application.h"
#include "ui/form.h"

namespace ui {

Control::Control(Form& form, Kind kind, std::string name, Control* parent)
    : form_(form), kind_(kind), name_(std::move(name)), parent_(parent) {
  form_.Register(this);
  // Children are kept in construction order, which is the order KeyArrow walks a radio group.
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

// The form must be enabled, and so must every control from this one up to the top, each of them
// also visible.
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
    // Left button only: the state changes before the click handler, which comes before the release
    // handler.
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
        // Calls the base setter, so unchecking a sibling does not walk the group again; only
        // siblings that are RadioButtons are cleared.
        static_cast<RadioButton*>(sibling)->ToggleControl::SetChecked(false, notify);
      }
    }
  }
  ToggleControl::SetChecked(checked, notify);
}

RadioButton* RadioButton::KeyArrow(Key key) {
  int step = 0;
  if (key == Key::Down || key == Key::Right) step = 1;
  if (key == Key::Up || key == Key::Left) step = -1;
  if (step == 0 || !AcceptsInput() || !parent()) return nullptr;
  std::vector<RadioButton*> group;
  for (Control* sibling : parent()->children()) {
    if (sibling->kind() == Kind::RadioButton) group.push_back(static_cast<RadioButton*>(sibling));
  }
  // The group is this button's radio siblings in child order, and this button is among them.
  const int n = static_cast<int>(group.size());
  int at = 0;
  while (at < n && group[at] != this) ++at;
  for (int i = 1; i < n; ++i) {
    // Wraps around both ways. Example: with n=3, at=0 and step=-1, i=1 gives ((0-1)%3+3)%3 = 2,
    // the last button. Buttons not accepting input are skipped.
    RadioButton* next = group[((at + step * i) % n + n) % n];
    if (!next->AcceptsInput()) continue;
    next->KeyToggle();
    return next;
  }
  return nullptr;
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

bool UpDown::KeyDown(Key key) {
  switch (key) {
    case Key::Up:
      LeftClick(Direction::Up);
      return true;
    case Key::Down:
      LeftClick(Direction::Down);
      return true;
    case Key::PageUp:
      // The big step has one direction only; Page Down has no step to take.
      MouseDown(MouseButton::Right);
      return true;
    default:
      return false;
  }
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
  // A disabled timer or one without a handler ignores ticks.
  if (!enabled_ || !on_timer) return;
  form_.app().Dispatch(on_timer);
}

}  // namespace ui
