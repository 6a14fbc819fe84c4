// The file list opening a folder of 100,000 files, beside `ls -f | sort` on
// the same folder in the same run. Goal: the list takes at most 1.5 times as
// long; reading the same folder again (each showing of the chooser, F5)
// keeps the same goal. Also shown: a folder of Japanese names (each name converted to
// CP932), and the list on screen (offscreen Qt) until the first paint.
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/posix/posix_platform.h"
#include "ui/application.h"
#include "ui/chooser_controls.h"
#include "ui/form.h"
#include "ui/qt/chooser_widgets.h"
#include "ui/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 100000;
constexpr int kRuns = 5;

// Dialogs never appear here; the bench only lists folders.
class QuietPlatform : public platform::PosixPlatform {
 public:
  platform::ModalResult MessageDialog(const std::string&, platform::MsgType, unsigned) override {
    return platform::ModalResult::OK;
  }
  void ErrorBox(const std::string& text, const std::string&) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  void Beep() override {}
};

double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of several runs: the figure least disturbed by other work.
double Best(const std::function<void()>& f) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) best = std::min(best, Seconds(f));
  return best;
}

void MakeFiles(const std::string& dir, const char* pattern) {
  fs::create_directories(dir);
  char name[128];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, pattern, (i * 7919) % kFiles);  // not in creation order
    std::ofstream(dir + "/" + name);
  }
}

struct Figures {
  double ls_sort, list, refresh;
};

Figures Measure(ui::FileListBox& list, const std::string& dir, const std::string& empty) {
  Figures f{};
  // The sort in the user's locale and in the plain byte order; the faster
  // one is the reference.
  for (const char* sort : {"sort", "LC_ALL=C sort"}) {
    const std::string command = "ls -f '" + dir + "' | " + sort + " > /dev/null";
    const double t = Best([&] {
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "ls | sort failed\n");
    });
    f.ls_sort = f.ls_sort == 0 ? t : std::min(f.ls_sort, t);
  }
  const std::string dir_sj = platform::FromSystemPath(dir), empty_sj = platform::FromSystemPath(empty);
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    list.SetFileName(empty_sj);
    best = std::min(best, Seconds([&] { list.SetFileName(dir_sj); }));
  }
  f.list = best;
  // Read again where it is (each showing of the chooser, F5), a file selected.
  list.Select(kFiles / 2);
  const std::string selected = list.items()[kFiles / 2];
  f.refresh = Best([&] { list.Refresh(); });
  if (list.item_index() < 0 || list.items()[list.item_index()] != selected) {
    std::fprintf(stderr, "the selected file was lost by reading again\n");
    std::exit(1);
  }
  if (list.items().size() != static_cast<size_t>(kFiles)) {
    std::fprintf(stderr, "listed %zu files, expected %d\n", list.items().size(), kFiles);
    std::exit(1);
  }
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-28s ls -f | sort %8.1f ms   file list %8.1f ms   ratio %.2f (goal <= 1.50)\n", what,
              f.ls_sort * 1e3, f.list * 1e3, f.list / f.ls_sort);
  std::printf("%-28s ls -f | sort %8.1f ms   read again %7.1f ms   ratio %.2f (goal <= 1.50)\n", "", f.ls_sort * 1e3,
              f.refresh * 1e3, f.refresh / f.ls_sort);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);

  std::string tmpl = (fs::temp_directory_path() / "bench-file-list-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const std::string base = tmpl;
  const std::string ascii = base + "/ascii", japanese = base + "/japanese", empty = base + "/empty";
  std::printf("creating 2 x %d files in %s ...\n", kFiles, base.c_str());
  MakeFiles(ascii, "program_%06d.exe");
  MakeFiles(japanese, "\xE8\xA8\xAD\xE5\xAE\x9A_%06d.exe");  // 設定_NNNNNN.exe
  fs::create_directories(empty);
  const char* lc = std::getenv("LC_ALL");
  std::printf("sort locale: LC_ALL=%s LANG=%s\n", lc ? lc : "", std::getenv("LANG") ? std::getenv("LANG") : "");

  QuietPlatform platform;
  ui::Application app(platform, "bench");
  ui::Form form(app, "form");
  ui::FileListBox list(form, "FileLBox", nullptr);

  const Figures a = Measure(list, ascii, empty);
  Print("100,000 ASCII names", a);
  const Figures j = Measure(list, japanese, empty);
  Print("100,000 Japanese names", j);

  // On screen: from the move to the folder until the list has painted.
  QWidget window;
  window.resize(480, 340);
  QWidget* view = ui::qt::CreateChooserWidget(list, &window);
  window.show();
  QApplication::processEvents();
  const std::string ascii_sj = platform::FromSystemPath(ascii), empty_sj = platform::FromSystemPath(empty);
  double shown = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    list.SetFileName(empty_sj);
    QApplication::processEvents();
    shown = std::min(shown, Seconds([&] {
      list.SetFileName(ascii_sj);
      view->repaint();
      QApplication::processEvents();
    }));
  }
  std::printf("%-28s %8.1f ms until painted (window busy at most this long)\n", "on screen, ASCII names",
              shown * 1e3);

  fs::remove_all(base);
  return 0;
}
