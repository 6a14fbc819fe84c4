// The yardstick of bench_startup: the smallest Qt 6 Widgets program with one
// window and one Japanese label in the program's font. Prints, once the
// window has painted, the milliseconds since main() began, and exits.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {
const auto g_start = std::chrono::steady_clock::now();

class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, [] {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
        std::printf("shown %.3f\n", ms);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  QFont font;
  font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), "IPAPGothic", "Noto Sans CJK JP"});
  font.setPixelSize(12);
  window.setFont(font);
  window.setWindowTitle(QString::fromUtf8("プログラム自動実行　設定登録画面"));
  window.resize(317, 175);
  QLabel label(QString::fromUtf8("設定ファイルの作成及び登録"), &window);
  label.move(30, 12);
  FirstPaint watcher;
  window.installEventFilter(&watcher);
  window.show();
  return app.exec();
}
