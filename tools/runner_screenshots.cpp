// Renders the runner's windows of the Qt module vornakx-qt.so (the
// countdown before a program starts, the waiting window of a timer start)
// to PNG files, loaded as the runner loads them.
//   se_runner_screenshots <output-dir>      (normally run by scripts/screenshots)
#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "runner/countdown_module.h"

namespace {

QString g_out;
int g_written = 0;

// 2026-12-15 10:01:23 in JST, the zone this tool runs in.
constexpr int64_t kNow = 1'797'296'483'000;
constexpr int64_t kAt = kNow + 97'000;  // 10:03
constexpr int64_t kDayStart = 1'797'260'400'000;
int64_t Now(void*) { return kNow; }

// The picture of a window under a plain title bar with its caption.
void Save(QWidget* window, const QString& name) {
  const int bar = 22;
  QApplication::processEvents();
  const QPixmap client = window->grab();
  QImage image(client.width() + 2, client.height() + bar + 1, QImage::Format_RGB32);
  image.fill(QColor(0x40, 0x40, 0x40));
  QPainter p(&image);
  p.fillRect(QRect(1, 0, client.width(), bar), QColor(0x1f, 0x3f, 0x7f));
  p.setPen(Qt::white);
  p.drawText(QRect(8, 0, client.width() - 8, bar), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
  p.drawPixmap(1, bar, client);
  p.end();
  const QString path = QDir(g_out).filePath(name + ".png");
  if (image.save(path)) ++g_written;
  else std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QDialog* ShownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

// Photographs the window that `show` opens, then closes it.
void Shoot(const QString& name, const std::function<void()>& show) {
  QTimer::singleShot(300, [name] {
    if (QDialog* d = ShownDialog()) {
      Save(d, name);
      d->reject();
    }
  });
  show();
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  g_out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
  QDir().mkpath(g_out);
  void* module = ::dlopen(VORNAKX_QT_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "cannot load the module: %s\n", ::dlerror());
    return 1;
  }
  auto countdown = reinterpret_cast<runner::QtCountdownFn>(::dlsym(module, runner::kQtCountdownSymbol));
  auto waiting = reinterpret_cast<runner::QtWaitingFn>(::dlsym(module, runner::kQtWaitingSymbol));
  if (!countdown || !waiting) return 1;
  Shoot("runner_countdown", [&] {
    countdown("ＰＧＭ1 を実行します", "/home/user/bin/backup.sh --to /srv/backup/261216", 30, 5, 0, -1, nullptr);
  });
  Shoot("runner_waiting", [&] {
    waiting("10:03", kAt, kDayStart, static_cast<int>(runner::WaitShow::Normal), &Now, nullptr, -1, nullptr);
  });
  std::printf("%d runner screenshots in %s\n", g_written, qPrintable(g_out));
  return g_written == 2 ? 0 : 1;
}
