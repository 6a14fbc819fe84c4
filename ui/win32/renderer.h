#pragma once
// Shows the form models as native Win32 controls: one mapping per control
// kind, positions from the models (96-DPI pixels, scaled by the window's
// DPI), native input forwarded to the model gestures, every model change
// copied to the screen at once. It holds no behaviour.
//
//   Program program(platform);
//   ui::win32::Renderer renderer(program.Application);
//   renderer.ShowMainForm();
//   renderer.Run();                 // until the application terminates
//
// Every control is a direct child of its form's window (group boxes and
// tab pages are drawn, not parents), so that all notifications arrive at
// one window procedure and the dialog manager walks one tab order.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace ui::win32 {

class Renderer {
 public:
  explicit Renderer(ui::Application& app);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The window of a form, built on first call.
  HWND Window(ui::Form& form);
  // The native control of a model control (its form is built if needed).
  HWND Handle(ui::Control& control);
  void ShowMainForm();
  // The message loop, until the application terminates; returns its code.
  int Run();
  // What the loop does with one message before dispatching it: the tab
  // order and the form's own keys. True when the message was used.
  bool PreTranslate(MSG& msg);

  struct FormView;

 private:
  FormView& Build(ui::Form& form);
  HWND Create(ui::Control& control, FormView& view);
  void Sync(ui::Control& control);
  void SyncForm(ui::Form& form);
  void SyncChooser(ui::Control& control);
  void Layout(FormView& view);
  void ApplyTabOrder(FormView& view);
  static std::vector<ui::Control*> WindowOrder(const ui::Form& form);
  RECT PlaceOf(const ui::Control& control, const FormView& view) const;
  RECT Bounds(const ui::Control& control, FormView& view);
  bool ShownOnScreen(const ui::Control& control) const;
  bool EnabledOnScreen(const ui::Control& control) const;
  HFONT FontFor(const ui::Control& control, FormView& view);
  SIZE TextRoom(const ui::Control& control, FormView& view);
  void Enter(const std::function<void()>& gesture);

  static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
  LRESULT OnMessage(FormView& view, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnNotify(FormView& view, NMHDR* hdr);
  LRESULT OnControlMessage(ui::Control& control, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled);

  ui::Application& app_;
  std::map<ui::Form*, FormView*> views_;
  std::map<UINT_PTR, ui::Timer*> timers_;
  std::vector<ui::Timer*> hooked_timers_;
  // Face (CP932), 96-DPI pixel height, DPI.
  using FontKey = std::tuple<std::string, int, int>;
  std::map<FontKey, HFONT> fonts_;
  bool syncing_ = false;  // copying model state in: notifications are not gestures
  bool whole_form_ = false;  // every control of a form is being synced, each once
  bool just_made_ = false;   // ... right after it was made as its model is
  bool shutting_down_ = false;
};

}  // namespace ui::win32
