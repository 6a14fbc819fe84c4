#pragma once
// The control library of the form models. A control holds exactly the state
// the platform control would hold and offers the user's gestures as methods.
// A gesture changes state as the platform would and then runs the form's
// handler through the application's dispatch.
//
//   ui::CheckBox box(form, "kidobi_CBox", &group);
//   box.SetCaption(ui::Sj("起動日を指定する"));
//   box.on_mouse_up = [this](ui::MouseButton) { ApplyStartDateRule(); };
//   box.MouseClick(ui::MouseButton::Left);  // toggles, then runs the rule
#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form;

enum class Kind {
  Button, Label, Edit, CheckBox, RadioButton, GroupBox, PageControl, TabSheet,
  UpDown, DriveComboBox, DirectoryOutline, FileListBox
};

enum class MouseButton { Left, Right, Middle };
enum class Direction { Up, Down };
// The keys a control's keyboard gestures know; a renderer maps its own to these.
enum class Key { Up, Down, Left, Right, PageUp, PageDown, F5 };

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// Base of every visual control. Setters return early when nothing changes
// and notify the renderer otherwise (unless told not to).
class Control {
 public:
  Control(Form& form, Kind kind, std::string name, Control* parent);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Form& form() const { return form_; }
  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }

  // Caption of buttons, labels, check boxes, group boxes, tab sheets; the
  // text of an edit. CP932.
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption, bool notify = true);

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled, bool notify = true);
  bool visible() const { return visible_; }
  void SetVisible(bool visible, bool notify = true);
  // Takes input only when it, every parent and its form are enabled and visible.
  bool AcceptsInput() const;

  const Rect& rect() const { return rect_; }
  void SetRect(Rect rect) { rect_ = rect; }
  const std::string& hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  // Position in its parent's tab order; -1 = not a tab stop.
  int tab_order() const { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }
  // Name given to a screen reader for controls without a caption. CP932.
  const std::string& accessible_name() const { return accessible_name_; }
  void SetAccessibleName(const std::string& n) { accessible_name_ = n; }
  // Font height in pixels; 0 = the form's font.
  int font_height() const { return font_height_; }
  void SetFontHeight(int h) { font_height_ = h; }

  // Called after any visible state changed; set by the renderer only.
  std::function<void(Control&)> on_changed;

 protected:
  void Changed();
  void Dispatch(const std::function<void()>& handler);

 private:
  Form& form_;
  Kind kind_;
  std::string name_;
  Control* parent_;
  std::vector<Control*> children_;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  Rect rect_;
  std::string hint_;
  int tab_order_ = -1;
  std::string accessible_name_;
  int font_height_ = 0;
};

class Label : public Control {
 public:
  Label(Form& form, std::string name, Control* parent) : Control(form, Kind::Label, std::move(name), parent) {}
};

class GroupBox : public Control {
 public:
  GroupBox(Form& form, std::string name, Control* parent) : Control(form, Kind::GroupBox, std::move(name), parent) {}
};

class Button : public Control {
 public:
  Button(Form& form, std::string name, Control* parent) : Control(form, Kind::Button, std::move(name), parent) {}
  // Mouse release over the button, Space or Return: runs on_click.
  void Click();
  std::function<void()> on_click;
};

// Text field. Read-only fields take no typing; the program may set them.
class Edit : public Control {
 public:
  Edit(Form& form, std::string name, Control* parent) : Control(form, Kind::Edit, std::move(name), parent) {}
  const std::string& text() const { return caption(); }
  void SetText(const std::string& text, bool notify = true) { SetCaption(text, notify); }
  bool read_only() const { return read_only_; }
  void SetReadOnly(bool r) { read_only_ = r; }
  // The user replaces the whole text (typing, pasting). Ignored when read-only.
  void Type(const std::string& text);
  std::function<void()> on_change;

 private:
  bool read_only_ = false;
};

// Check box and radio button share the mouse gestures: the release of the
// left button toggles (or chooses) and then on_mouse_up runs for any button.
class ToggleControl : public Control {
 public:
  using Control::Control;
  bool checked() const { return checked_; }
  virtual void SetChecked(bool checked, bool notify = true);
  void MouseDown(MouseButton button);
  void MouseUp(MouseButton button);
  // A whole mouse click: press and release of one button.
  void MouseClick(MouseButton button) { MouseDown(button); MouseUp(button); }
  // Keyboard activation (Space, arrow keys): changes the state, runs no
  // mouse handler.
  void KeyToggle();
  std::function<void(MouseButton)> on_mouse_down;
  std::function<void(MouseButton)> on_mouse_up;
  std::function<void()> on_click;

 protected:
  // What a click does to the state: a check box toggles, a radio button is chosen.
  virtual void ApplyClick() = 0;

 private:
  bool checked_ = false;
};

class CheckBox : public ToggleControl {
 public:
  CheckBox(Form& form, std::string name, Control* parent) : ToggleControl(form, Kind::CheckBox, std::move(name), parent) {}

 protected:
  void ApplyClick() override { SetChecked(!checked()); }
};

// A radio button excludes the other radio buttons of its parent.
class RadioButton : public ToggleControl {
 public:
  RadioButton(Form& form, std::string name, Control* parent) : ToggleControl(form, Kind::RadioButton, std::move(name), parent) {}
  // Turning one on turns its siblings off.
  void SetChecked(bool checked, bool notify = true) override;
  // An arrow key on this radio button: the next (Down, Right) or previous
  // (Up, Left) radio button of its group that takes input, round the group,
  // is chosen as by the keyboard (no mouse handler runs). Returns it, so that
  // the host moves the focus there; nullptr when the key is no arrow or no
  // other radio button takes input.
  RadioButton* KeyArrow(Key key);

 protected:
  void ApplyClick() override { SetChecked(true); }
};

class TabSheet : public Control {
 public:
  TabSheet(Form& form, std::string name, Control* parent) : Control(form, Kind::TabSheet, std::move(name), parent) {}
};

class PageControl : public Control {
 public:
  PageControl(Form& form, std::string name, Control* parent) : Control(form, Kind::PageControl, std::move(name), parent) {}
  // Pages in tab order.
  const std::vector<TabSheet*>& pages() const { return pages_; }
  void AddPage(TabSheet& page) { pages_.push_back(&page); }
  TabSheet* active_page() const { return active_; }
  void SetActivePage(TabSheet* page, bool notify = true);
  // The user picks a tab.
  void SelectTab(int index);

 private:
  std::vector<TabSheet*> pages_;
  TabSheet* active_ = nullptr;
};

class Edit;

// Up-down spinner: two arrows. A left click on an arrow (and each repeat
// while held) is one Click(direction); every button press is a MouseDown.
// Its associated field takes its keys:
//
//   kara_UD.SetAssociate(&kara_Edit);
//   kara_UD.KeyDown(ui::Key::Up);      // as a left click on the upper arrow
//   kara_UD.KeyDown(ui::Key::PageUp);  // as a right click
class UpDown : public Control {
 public:
  UpDown(Form& form, std::string name, Control* parent) : Control(form, Kind::UpDown, std::move(name), parent) {}
  // The field the spinner edits; with it the two are one control to the
  // keyboard and to a screen reader.
  Edit* associate() const { return associate_; }
  void SetAssociate(Edit* field) { associate_ = field; }
  // Mouse press anywhere on the spinner, with the button.
  void MouseDown(MouseButton button);
  // One step of an arrow (left click, or a repeat while the button is held).
  void Click(Direction direction);
  // A whole left click on an arrow as the platform delivers it.
  void LeftClick(Direction direction) { MouseDown(MouseButton::Left); Click(direction); }
  // A key pressed, or repeated while held, with the focus on the spinner or
  // its field: Up and Down as a left click on that arrow, Page Up as a right
  // click (the big step, always forward). A disabled spinner ignores it.
  // Returns whether the key is one of the spinner's.
  bool KeyDown(Key key);
  std::function<void(MouseButton)> on_mouse_down;
  std::function<void(Direction)> on_click;

 private:
  Edit* associate_ = nullptr;
};

// Timer: not visual. The host calls Tick() every interval_ms milliseconds.
class Timer {
 public:
  Timer(Form& form, std::string name);
  const std::string& name() const { return name_; }
  int interval_ms() const { return interval_ms_; }
  // Setting the period the timer already has does not restart it.
  void SetInterval(int ms);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // One tick, delivered by the host (or a test).
  void Tick();
  std::function<void()> on_timer;
  // Told when the period or the enabled state changes (the host restarts its clock).
  std::function<void(Timer&)> on_changed;

 private:
  Form& form_;
  std::string name_;
  int interval_ms_ = 1000;
  bool enabled_ = true;
};

}  // namespace ui
