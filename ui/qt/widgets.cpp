/*
 * Qt widget subclasses and helpers that the renderer wires to the models. Helpers convert Qt mouse
 * buttons and keys to model values, convert CP932 text to QString, and list font fallbacks.
 * FieldEdit offers keys to a hook first, and PushButton clicks on Return or Enter. UpDownWidget
 * draws two arrow halves and repeats steps on a timer while the left button is held. FormWindow
 * makes its outer size match the model by measuring the frame, and forwards the close box and
 * unhandled keys.
 */
#include "ui/qt/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QStyleOption>

#include "ui/qt/accessibility.h"
#include "ui/text.h"

namespace ui::qt {

namespace {

// How long a window waits for the window manager to tell its frame.
constexpr int kFramePollMs = 50;
// Up to 40 polls of 50 ms, about two seconds, before giving up.
constexpr int kFramePolls = 40;

}  // namespace

// Unmapped buttons give nullopt, and mousePressEvent then ignores the event.
std::optional<ui::MouseButton> ToModelButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return ui::MouseButton::Left;
    case Qt::RightButton: return ui::MouseButton::Right;
    case Qt::MiddleButton: return ui::MouseButton::Middle;
    default: return std::nullopt;
  }
}

QString FromCp932(const std::string& cp932) { return QString::fromStdString(ui::ToUtf8(cp932)); }

QStringList FontFamilies(const std::string& form_font) {
  QStringList families;
  // The form's own font comes first, then fixed fallbacks in order of preference.
  if (!form_font.empty()) families << FromCp932(form_font);
  families << "IPAPGothic" << QString::fromUtf8("IPA Pゴシック") << "Noto Sans CJK JP" << "IPAGothic"
           << "VL PGothic" << "TakaoPGothic" << "Droid Sans Fallback";
  return families;
}

std::optional<ui::Key> ToModelKey(const QKeyEvent& event) {
  // Any modifier except the keypad one gives no key: Shift+Up is not a model key, while keypad
  // arrows are.
  if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Up: return ui::Key::Up;
    case Qt::Key_Down: return ui::Key::Down;
    case Qt::Key_Left: return ui::Key::Left;
    case Qt::Key_Right: return ui::Key::Right;
    case Qt::Key_PageUp: return ui::Key::PageUp;
    case Qt::Key_PageDown: return ui::Key::PageDown;
    case Qt::Key_F5: return ui::Key::F5;
    default: return std::nullopt;
  }
}

void FieldEdit::keyPressEvent(QKeyEvent* event) {
  // Each press counts, auto-repeats of a held key included.
  const std::optional<ui::Key> key = ToModelKey(*event);
  // Only a hook that returns true consumes the key; anything else goes to QLineEdit.
  if (key && on_key && on_key(*key)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
  // Held keys do not click again, and a modified Return goes to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
      event->modifiers() == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

UpDownWidget::UpDownWidget(QWidget* parent) : QWidget(parent) {
  // The renderer changes this to ClickFocus with a focus proxy when the arrows step a field.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  repeat_.setSingleShot(false);
  QObject::connect(&repeat_, &QTimer::timeout, this, [this] { Repeat(); });
}

QRect UpDownWidget::ArrowRect(ui::Direction direction) const {
  // Odd heights give the extra row to the lower arrow: with a height of 21, Up is 10 rows and Down
  // is 11.
  const int upper = height() / 2;
  return direction == ui::Direction::Up ? QRect(0, 0, width(), upper)
                                        : QRect(0, upper, width(), height() - upper);
}

ui::Direction UpDownWidget::ArrowAt(QPoint pos) const {
  return pos.y() < height() / 2 ? ui::Direction::Up : ui::Direction::Down;
}

void UpDownWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (ui::Direction d : {ui::Direction::Up, ui::Direction::Down}) {
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = ArrowRect(d);
    const bool sunken = held_ == d;
    button.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    const QRect r = button.rect;
    // At least 3 px, otherwise 4 px under the shorter side: a 16×10 half gets 6.
    const int side = std::max(3, std::min(r.width(), r.height()) - 4);
    arrow.rect = QRect(r.center().x() - side / 2 + (sunken ? 1 : 0), r.center().y() - side / 2 + (sunken ? 1 : 0),
                       side, side);
    style()->drawPrimitive(d == ui::Direction::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                           &arrow, &painter, this);
  }
}

void UpDownWidget::mousePressEvent(QMouseEvent* event) {
  auto button = ToModelButton(event->button());
  if (!button) return event->ignore();
  event->accept();
  // The mouse-down gesture goes out for every mapped button, even when the widget is disabled; a
  // step happens only for Left on an enabled widget.
  if (on_mouse_down) on_mouse_down(*button);
  if (*button != ui::MouseButton::Left || !isEnabled()) return;
  mouse_pos_ = event->position().toPoint();
  held_ = ArrowAt(mouse_pos_);
  update();
  if (on_step) on_step(*held_);
  // The step may have shown a dialog that took the release: repeat only
  // while the button is still held.
  if (held_ && isEnabled() && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    // The first repeat waits kRepeatDelayMs; Repeat then switches the timer to kRepeatIntervalMs.
    repeat_.start(kRepeatDelayMs);
  } else {
    StopRepeat();
  }
}

// A fast second click steps like a normal press.
void UpDownWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void UpDownWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Repeat's hit test uses this position.
  mouse_pos_ = event->position().toPoint();
}

void UpDownWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) StopRepeat();
}

void UpDownWidget::Repeat() {
  // Repeating stops when the arrow is released, the widget is disabled or hidden, or a modal
  // dialog is open.
  if (!held_ || !isEnabled() || !isVisible() || QApplication::activeModalWidget() ||
      !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    StopRepeat();
    return;
  }
  repeat_.setInterval(kRepeatIntervalMs);
  // Held away from the arrow: wait, as the desktop control does.
  if (!ArrowRect(*held_).contains(mouse_pos_)) return;
  if (on_step) on_step(*held_);
}

void UpDownWidget::StopRepeat() {
  repeat_.stop();
  if (held_) {
    held_.reset();
    update();
  }
}

void UpDownWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) StopRepeat();
  QWidget::changeEvent(event);
}

void UpDownWidget::hideEvent(QHideEvent* event) {
  StopRepeat();
  QWidget::hideEvent(event);
}

FormWindow::FormWindow() : QWidget(nullptr, Qt::Window) {
  SetAccessibleRole(this, AccessibleRole::Frame);
  frame_poll_.setInterval(kFramePollMs);
  QObject::connect(&frame_poll_, &QTimer::timeout, this, [this] {
    FitToFrame();
    // Polling stops once fitted or after kFramePolls ticks.
    if (fitted_ || ++frame_polls_ >= kFramePolls) frame_poll_.stop();
  });
}

void FormWindow::SetOuterSize(QSize size) {
  outer_ = size;
  // Cleared so the next frame measurement applies to the new size.
  fitted_ = false;
  resize(size);
}

void FormWindow::FitToFrame() {
  if (fitted_ || outer_.isEmpty() || !isVisible()) return;
  // The frame is the outer size minus the client size: outer 400×300 with a frame of 8×31 gives a
  // client area of 392×269.
  const QSize frame = frameGeometry().size() - geometry().size();
  // A frame of zero on both axes means it is not known yet.
  if (frame.width() <= 0 && frame.height() <= 0) return;  // no frame, or not known yet
  fitted_ = true;
  frame_poll_.stop();
  resize(outer_ - frame);
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitToFrame();
  // Polling starts only while no poll has been counted yet.
  if (!fitted_ && frame_polls_ == 0) frame_poll_.start();
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitToFrame();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitToFrame();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  // Keys that no control took come up to the window.
  const std::optional<ui::Key> key = ToModelKey(*event);
  // The key is consumed whether or not the model acts on it.
  if (key && on_key) {
    event->accept();
    on_key(*key);
    return;
  }
  QWidget::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The window never closes itself; the model decides, and SyncForm hides the window when the form
  // is no longer visible.
  event->ignore();
  if (on_close_box) on_close_box();
}

}  // namespace ui::qt
