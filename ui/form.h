#pragma once
// A window of the form models. Controls register themselves with their form
// in construction order; the renderer builds widgets from that list.
//
//   class TForm2 : public ui::Form {
//     ui::Button cancel_Btn{*this, "cancel_Btn", nullptr};
//   };
//   form.Show();      // visible and brought to the front, not modal
//   form.CloseBox();  // the user's close box: on_close_box, then hidden
#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

class Application;

class Form {
 public:
  Form(Application& app, std::string name);
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& app() const { return app_; }
  const std::string& name() const { return name_; }

  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Outer size in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  void SetSize(int w, int h) { width_ = w; height_ = h; }
  const std::string& font_name() const { return font_name_; }
  int font_height() const { return font_height_; }
  void SetFont(const std::string& name, int height) { font_name_ = name; font_height_ = height; }

  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }
  // Enables or disables the window as a whole.
  void SetEnabled(bool enabled);
  // Made visible and brought to the front; not modal.
  void Show();
  // Closing hides the window; the main window's close ends the program.
  void Close();
  // The user's close box: runs on_close_box (if any) through the dispatch,
  // then closes.
  void CloseBox();
  std::function<void()> on_close_box;
  // Runs (through the dispatch) each time Show() makes the form visible or
  // brings it to the front; its errors end only this handler.
  std::function<void()> on_show;
  // A key that no control of the form took, while the form takes input.
  void KeyDown(Key key);
  std::function<void(Key)> on_key_down;

  // Counts Show() calls, so the host can bring the window to the front each time.
  int show_count() const { return show_count_; }

  const std::vector<Control*>& controls() const { return controls_; }
  std::vector<Timer*>& timers() { return timers_; }
  Control* Find(const std::string& name) const;

  // Told when the form's own state (caption, visible, enabled) changes.
  std::function<void(Form&)> on_changed;

 private:
  friend class Control;
  friend class Timer;
  void Register(Control* c) { controls_.push_back(c); }
  void Changed();

  Application& app_;
  std::string name_;
  std::string caption_;
  int width_ = 0, height_ = 0;
  std::string font_name_;
  int font_height_ = 12;
  bool visible_ = false;
  bool enabled_ = true;
  int show_count_ = 0;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
};

}  // namespace ui
