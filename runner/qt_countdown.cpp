// The countdown window shown before a program starts and before a
// shutdown: a title, what will happen, the seconds left, and buttons to go
// ahead at once or to cancel. Loaded by the runner only when there is a
// display to show it on.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "runner/qt_module.h"

using runner::qt_module::EnsureApplication;

VORNAKX_QT_EXPORT int vornakx_qt_countdown_v2(const char* title, const char* text, int seconds, int beep_seconds,
                                              int shutdown, int wake_fd, int (*look)()) {
  if (seconds <= 0) return 0;
  EnsureApplication();
  QDialog dialog;
  dialog.setWindowTitle(QString::fromUtf8(title));
  dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(&dialog);
  auto* heading = new QLabel(QString::fromUtf8(title));
  QFont f = heading->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  heading->setFont(f);
  layout->addWidget(heading);
  auto* what = new QLabel(QString::fromUtf8(text));
  what->setWordWrap(true);
  layout->addWidget(what);
  auto* left_label = new QLabel;
  layout->addWidget(left_label);
  auto* buttons = new QHBoxLayout;
  auto* now = new QPushButton(QString::fromUtf8(shutdown ? "今すぐ実行" : "今すぐ起動"));
  auto* cancel = new QPushButton(QString::fromUtf8("取り消し"));
  buttons->addStretch();
  buttons->addWidget(now);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Return goes ahead before a program, but never powers off by mistake.
  (shutdown ? cancel : now)->setDefault(true);
  dialog.setMinimumWidth(360);

  int result = 2;  // the close box cancels, like the button
  // Counted against the monotonic clock, not in timer ticks: a coarse
  // timer may fire a little early, and a countdown of N seconds must never
  // end before N seconds have passed.
  const qint64 total_ms = qint64{seconds} * 1000;
  QElapsedTimer elapsed;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  int shown = -1;
  auto tick = [&] {
    const qint64 left_ms = total_ms - elapsed.elapsed();
    if (left_ms <= 0) {
      result = 0;
      dialog.accept();
      return;
    }
    const int left = static_cast<int>((left_ms + 999) / 1000);
    if (left != shown) {
      shown = left;
      left_label->setText(QString::fromUtf8("あと %1 秒").arg(left));
      if (left <= beep_seconds) QApplication::beep();
    }
    // Wake at the next whole second left, or at the end.
    const qint64 to_next = left_ms % 1000;
    timer.start(static_cast<int>(to_next == 0 ? 1000 : to_next));
  };
  QObject::connect(&timer, &QTimer::timeout, &dialog, tick);
  QObject::connect(now, &QPushButton::clicked, &dialog, [&] {
    result = 1;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
    result = 2;
    dialog.reject();
  });
  // A signal or vornakx --cancel ends the window as its own answer.
  std::unique_ptr<QSocketNotifier> wake;
  if (wake_fd >= 0 && look) wake = std::make_unique<QSocketNotifier>(wake_fd, QSocketNotifier::Read);
  if (wake) QObject::connect(wake.get(), &QSocketNotifier::activated, &dialog, [&] {
    switch (look()) {
      case 1:
        result = 2;
        dialog.reject();
        break;
      case 2:
        result = 3;
        dialog.reject();
        break;
      default:
        break;
    }
  });
  elapsed.start();
  tick();
  dialog.exec();
  return result;
}
