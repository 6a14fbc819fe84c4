#pragma once
// The few Qt widgets whose input handling differs from Qt's own: they report
// raw gestures through callbacks and leave every state change to the model.
// The renderer creates them and wires the callbacks to the model gestures.
//
//   auto* box = new ui::qt::ToggleWidget<QCheckBox>(parent);
//   box->on_mouse_down = [&](ui::MouseButton b) { model.MouseDown(b); };
//   box->on_mouse_up = [&](ui::MouseButton b) { model.MouseUp(b); sync(); };
#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ui/controls.h"

namespace ui::qt {

// The model's name for a Qt mouse button; nullopt for buttons it does not know.
std::optional<ui::MouseButton> ToModelButton(Qt::MouseButton button);

// CP932 text of the models as a Qt string.
QString FromCp932(const std::string& cp932);

// Font families asked for, best first: the form's own (CP932), then the
// metric-compatible IPA P Gothic, then any Japanese font the system has.
QStringList FontFamilies(const std::string& form_font);

// Push button that also clicks on Return/Enter when focused, as desktop
// buttons do outside dialogs. Space and the mouse release stay Qt's.
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The model's name for a Qt key pressed without modifiers (keypad allowed);
// nullopt for any other.
std::optional<ui::Key> ToModelKey(const QKeyEvent& event);

// Text field. A field that a spinner steps hands the spinner its keys
// (on_key says whether it took one); every other key is the field's own.
class FieldEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<bool(ui::Key)> on_key;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// Check box or radio button whose checked state only the model changes:
// every mouse press and release (any button) and the Space key are reported,
// Qt's own toggling never runs. The renderer then copies the model state in.
template <class Base>
class ToggleWidget : public Base {
 public:
  explicit ToggleWidget(QWidget* parent) : Base(parent) {
    // Activation by other means (a mnemonic, an accessibility action) is a
    // keyboard-like activation; Qt has toggled already, the model decides.
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
      if (on_key_toggle) on_key_toggle();
    });
  }
  std::function<void(ui::MouseButton)> on_mouse_down;
  std::function<void(ui::MouseButton)> on_mouse_up;
  std::function<void()> on_key_toggle;
  // Arrow keys, when set (radio buttons: they move through the group).
  std::function<void(ui::Key)> on_arrow;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    auto button = ToModelButton(event->button());
    if (!button) return event->ignore();
    event->accept();
    if (this->focusPolicy() & Qt::ClickFocus) this->setFocus(Qt::MouseFocusReason);
    if (*button == ui::MouseButton::Left) this->setDown(true);
    if (on_mouse_down) on_mouse_down(*button);
  }
  // A double click is a second press, as on the desktop.
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) this->setDown(this->rect().contains(event->position().toPoint()));
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    auto button = ToModelButton(event->button());
    if (!button) return event->ignore();
    event->accept();
    if (*button == ui::MouseButton::Left) this->setDown(false);
    // A release away from the control is no click.
    if (!this->rect().contains(event->position().toPoint())) return;
    if (on_mouse_up) on_mouse_up(*button);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const std::optional<ui::Key> key = ToModelKey(*event);
    const bool arrow = key && (*key == ui::Key::Up || *key == ui::Key::Down || *key == ui::Key::Left ||
                               *key == ui::Key::Right);
    if (on_arrow && arrow) {
      event->accept();
      on_arrow(*key);
      return;
    }
    if (event->key() == Qt::Key_Space) {
      if (!event->isAutoRepeat()) this->setDown(true);
      return event->accept();
    }
    Base::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space) {
      event->accept();
      if (event->isAutoRepeat() || !this->isDown()) return;
      this->setDown(false);
      if (on_key_toggle) on_key_toggle();
      return;
    }
    Base::keyReleaseEvent(event);
  }
};

// Up-down spinner: two arrow buttons stacked, up on top. Each press reports
// its mouse button; a left press on an arrow steps once at once and again
// after 400 ms, then every 80 ms while held over that arrow.
class UpDownWidget : public QWidget {
 public:
  explicit UpDownWidget(QWidget* parent);
  std::function<void(ui::MouseButton)> on_mouse_down;
  std::function<void(ui::Direction)> on_step;

  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatIntervalMs = 80;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ui::Direction ArrowAt(QPoint pos) const;
  QRect ArrowRect(ui::Direction direction) const;
  void Repeat();
  void StopRepeat();

  std::optional<ui::Direction> held_;
  QPoint mouse_pos_;  // where the held button is now
  QTimer repeat_;
};

// Top-level window of a form. The close box never closes it directly: it is
// reported, and the model decides (hide, or end the program).
// Forms give their outer size, frame included. The frame is the window
// manager's and known only once the window is on the screen; then the
// client shrinks by it, once. Without a frame (no window manager) the
// client keeps the whole size.
class FormWindow : public QWidget {
 public:
  FormWindow();
  std::function<void()> on_close_box;
  // A key that no widget of the window took.
  std::function<void(ui::Key)> on_key;
  // Sets the size the window is to have with its frame.
  void SetOuterSize(QSize size);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitToFrame();

  QSize outer_;
  bool fitted_ = false;
  QTimer frame_poll_;  // the frame may arrive after the first show
  int frame_polls_ = 0;
};

}  // namespace ui::qt
