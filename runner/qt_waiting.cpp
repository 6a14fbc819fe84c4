// The waiting window of a timer start: the time now, the start time, the
// time left, and buttons to start at once or to cancel the run. Loaded by
// the runner only when there is a display to show it on. It reads the
// session's clock through `now_ms`, so that a set or fast clock shows right.
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <memory>

#include "runner/qt_module.h"
#include "runner/waiting_window.h"

namespace ww = runner::waiting_window;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// `show` is a runner::WaitShow. `wake_fd` becomes readable when something
// arrives from outside; `look` then says what: 0 nothing, else the wait
// ends as interrupted (the runner asks what came). Returns a
// waiting_window answer: 0 reached (or the clock left the start's day),
// 1 start now, 2 cancel, 3 interrupted, -1 cannot show a window.
VORNAKX_QT_EXPORT int vornakx_qt_waiting_v1(const char* start_text, int64_t at_ms, int64_t day_start_ms, int show,
                                            int64_t (*now_ms)(void*), void* clock, int wake_fd, int (*look)()) {
  if (!now_ms || !start_text) return ww::kNoWindow;
  const auto how = static_cast<runner::WaitShow>(show);
  const int64_t shown_ms = now_ms(clock);
  if (ww::Ends(shown_ms, at_ms, day_start_ms)) return ww::kReached;
  runner::qt_module::EnsureApplication();

  // A plain window of its own (not a dialog), so that it has a minimise
  // button and a place in the task bar while it waits, maybe for hours.
  QDialog dialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint);
  dialog.setObjectName("vornakx_waiting");
  dialog.setWindowTitle(U(ww::kTitle));
  auto* layout = new QVBoxLayout(&dialog);
  auto* heading = new QLabel(U(ww::kHeading));
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  layout->addWidget(heading);
  auto* grid = new QGridLayout;
  auto add_row = [&](int row, const char* caption, const char* name) {
    grid->addWidget(new QLabel(U(caption)), row, 0);
    auto* value = new QLabel;
    value->setObjectName(name);
    grid->addWidget(value, row, 1);
    return value;
  };
  QLabel* now_label = add_row(0, ww::kNowCaption, "now");
  QLabel* start_label = add_row(1, ww::kStartCaption, "start");
  QLabel* left_label = add_row(2, ww::kLeftCaption, "left");
  start_label->setText(QString::fromUtf8(start_text));
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  auto* start_now = new QPushButton(U(ww::kStartNow));
  start_now->setObjectName("start_now");
  auto* cancel = new QPushButton(U(ww::kCancel));
  cancel->setObjectName("cancel");
  // The window may sit for hours: a stray Return must neither start the
  // programs early nor cancel them.
  for (QPushButton* b : {start_now, cancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  buttons->addStretch();
  buttons->addWidget(start_now);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  dialog.setMinimumWidth(300);

  int result = ww::kCancelAnswer;  // the close box and Escape cancel, like the button
  bool minimised_once = false;
  bool finished = false;  // the start came before the window was shown
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  auto tick = [&] {
    const int64_t now = now_ms(clock);
    if (ww::Ends(now, at_ms, day_start_ms)) {
      result = ww::kReached;
      finished = true;
      dialog.accept();
      return;
    }
    now_label->setText(QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("HH:mm:ss")));
    left_label->setText(QString::fromStdString(ww::LeftText(at_ms - now)));
    // Once only: a window the user has brought back stays.
    if (!minimised_once && ww::MinimiseDue(how, shown_ms, now)) {
      minimised_once = true;
      dialog.setWindowState(dialog.windowState() | Qt::WindowMinimized);
    }
    timer.start(ww::NextLookMs(now, at_ms));
  };
  QObject::connect(&timer, &QTimer::timeout, &dialog, tick);
  QObject::connect(start_now, &QPushButton::clicked, &dialog, [&] {
    result = ww::kStartNowAnswer;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
    result = ww::kCancelAnswer;
    dialog.reject();
  });
  std::unique_ptr<QSocketNotifier> wake;
  if (wake_fd >= 0 && look) wake = std::make_unique<QSocketNotifier>(wake_fd, QSocketNotifier::Read);
  if (wake) QObject::connect(wake.get(), &QSocketNotifier::activated, &dialog, [&] {
    if (look() != 0) {
      result = ww::kInterrupted;
      dialog.reject();
    }
  });
  if (how == runner::WaitShow::MinimisedFromStart) dialog.setWindowState(Qt::WindowMinimized);
  tick();
  if (!finished) dialog.exec();
  return result;
}
