#pragma once
// Shows the form models as Qt widgets: one generic mapping per control kind,
// positions from the models, Qt input forwarded to the model gestures, every
// model change copied to the screen at once. It holds no behaviour.
//
//   Program program(platform);
//   ui::qt::Renderer renderer(program.Application);
//   renderer.ShowMainForm();       // the main window appears
//   qapp.exec();                   // ends when the application terminates
//
// A form's widgets are built the first time it is shown (or asked for); its
// timers run from the start, whether it is shown or not.
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"

class QWidget;
class QTimer;

namespace ui::qt {

class Renderer {
 public:
  explicit Renderer(ui::Application& app);
  // Unhooks from the models; the models may outlive the renderer.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The window of a form, built on first call.
  QWidget* Window(ui::Form& form);
  // The widget of a control (its form is built if needed); nullptr for a
  // control that has no widget.
  QWidget* Widget(ui::Control& control);
  // Shows the main form, as the application does when its loop starts.
  void ShowMainForm();

 private:
  struct FormView {
    QPointer<QWidget> window;
    bool placed = false;    // centred once, later where the user left it
    int shown_count = 0;    // the model's show_count last brought to front
    std::map<const ui::Control*, QPointer<QWidget>> widgets;
  };

  FormView& Build(ui::Form& form);
  QWidget* Create(ui::Control& control, QWidget* parent);
  void Sync(ui::Control& control);
  void SyncForm(ui::Form& form);
  void ApplyTabOrder(ui::Form& form, FormView& view);
  QWidget* ParentWidget(ui::Control& control, FormView& view);
  // Runs a gesture from Qt through the application's dispatch, so that no
  // exception ever reaches Qt.
  void Enter(const std::function<void()>& gesture);

  ui::Application& app_;
  std::map<ui::Form*, FormView> views_;
  // Each field a spinner steps, with its spinner.
  std::map<const ui::Control*, ui::UpDown*> spinners_;
  std::vector<std::unique_ptr<QTimer>> timers_;
  std::vector<ui::Timer*> hooked_timers_;
  bool syncing_ = false;        // copying model state in: widget signals are not gestures
  bool shutting_down_ = false;
};

}  // namespace ui::qt
