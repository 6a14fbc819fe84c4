// Renders every window, page and kind of message dialog of the program to
// PNG files, so that anyone can look at what the user sees.
//   se_screenshots <output-dir>      (normally run by scripts/screenshots)
// Runs the real program on the Qt platform (offscreen) in a fresh temporary
// directory; dialogs are photographed while open and then answered.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <string>

#include "app/Utest3.h"
#include "app/program.h"
#include "editor/Utest1.h"
#include "filechooser/Utest12.h"
#include "platform/qt/qt_platform.h"
#include "slots/Utest11.h"
#include "ui/error.h"
#include "ui/qt/renderer.h"
#include "ui/text.h"

namespace {

QString g_out;
int g_written = 0;

// The picture of a window: a plain title bar with its caption over the
// client area. A form's picture has the form's outer size, as on a desktop
// whose window manager draws this frame: the client is what is left inside.
void Save(QWidget* window, const QString& name, QSize outer = {}) {
  const int bar = 22;
  QApplication::processEvents();
  if (outer.isValid()) {
    window->resize(outer - QSize(2, bar + 1));
    QApplication::processEvents();
  }
  const QPixmap client = window->grab();
  QImage image(client.width() + 2, client.height() + bar + 1, QImage::Format_RGB32);
  image.fill(QColor(0x40, 0x40, 0x40));
  QPainter p(&image);
  p.fillRect(QRect(1, 0, client.width(), bar), QColor(0x1f, 0x3f, 0x7f));
  p.setPen(Qt::white);
  QFont font = window->font();
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(8, 0, client.width() - 8, bar), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
  p.drawPixmap(1, bar, client);
  p.end();
  const QString path = QDir(g_out).filePath(name + ".png");
  if (image.save(path)) {
    ++g_written;
    std::printf("%s\n", qPrintable(path));
  } else {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  }
}

QSize OuterSize(const ui::Form& form) { return QSize(form.width(), form.height()); }

// The Qt platform that photographs each message dialog before answering it
// with the scripted key, and starts nothing.
class ShotPlatform : public platform::QtPlatform {
 public:
  struct Shot {
    QString name;
    Qt::Key answer;  // Qt::Key_Return: the default button; Qt::Key_Escape: the Escape button
  };
  std::deque<Shot> next;

  platform::ModalResult MessageDialog(const std::string& text, platform::MsgType type, unsigned buttons) override {
    Arm();
    return QtPlatform::MessageDialog(text, type, buttons);
  }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    Arm();
    QtPlatform::ErrorBox(text, caption);
  }
  void Beep() override {}
  void ShellOpen(const std::string&, const std::string&, const std::string&, platform::ShowCommand) override {}
  // No browser here: help shows in the program's own window.
  bool OpenWebPage(const std::string&) override { return false; }

 private:
  void Arm() {
    Shot shot = next.empty() ? Shot{QString("dialog_%1").arg(++unnamed_), Qt::Key_Escape} : next.front();
    if (!next.empty()) next.pop_front();
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, shot] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      poll->stop();
      poll->deleteLater();
      Save(box, shot.name);
      QAbstractButton* answer = shot.answer == Qt::Key_Return ? box->defaultButton() : box->escapeButton();
      if (!answer) answer = box->buttons().value(0);
      if (answer) answer->click();
    });
    poll->start(10);
  }
  int unnamed_ = 0;
};

// The slot chooser's prompt for a pending action, when the chooser offers it.
template <class Form>
void ShowSlotPrompt(Form& chooser) {
  if constexpr (requires { chooser.ShowSlotPrompt(); }) chooser.ShowSlotPrompt();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(g_out);
  g_out = QDir(g_out).absolutePath();

  // The program keeps its files in the current directory: use a fresh one.
  QTemporaryDir work;
  QDir::setCurrent(work.path());
  // The help document, where the help button finds it.
  QFile::copy(QStringLiteral(SE_HELP_DOCUMENT), work.filePath(QStringLiteral("Quillmar.hlp")));
  // A few programs and a folder for the file chooser to show.
  QDir(work.path()).mkpath(QStringLiteral("tools"));
  for (const char* name : {"backup.sh", "バックアップ.exe", "report.txt", "sync-data", "起動メモ.txt"}) {
    QFile f(work.filePath(QString::fromUtf8(name)));
    if (f.open(QIODevice::WriteOnly)) f.write("x");
  }

  ShotPlatform platform;
  auto program = std::make_unique<Program>(platform);
  {
    ui::qt::Renderer renderer(program->Application);
    renderer.ShowMainForm();
    TForm3& main = *program->Form3;
    TForm1& editor = *program->Form1;
    TForm2& slot_chooser = *program->Form2;
    TsForm& chooser = *program->sForm;
    ui::Application& app = program->Application;

    Save(renderer.Window(main), "main", OuterSize(main));

    // The editor in Create mode, each page, as the main window opens it.
    main.settei_Btn.Click();
    const char* page_names[] = {"editor_create_page1", "editor_create_page2", "editor_create_page3"};
    for (size_t i = 0; i < editor.PageControl1.pages().size() && i < 3; ++i) {
      editor.PageControl1.SetActivePage(editor.PageControl1.pages()[i]);
      Save(renderer.Window(editor), page_names[i], OuterSize(editor));
    }
    editor.PageControl1.SetActivePage(editor.PageControl1.pages().front());

    // The slot chooser with both prompts.
    editor.SlotAction = 1;
    ShowSlotPrompt(slot_chooser);
    slot_chooser.Show();
    Save(renderer.Window(slot_chooser), "slots_save", OuterSize(slot_chooser));
    editor.SlotAction = 2;
    ShowSlotPrompt(slot_chooser);
    Save(renderer.Window(slot_chooser), "slots_load", OuterSize(slot_chooser));
    slot_chooser.Close();

    // The program file chooser.
    chooser.Show();
    chooser.Dirline.Select(ui::FromUtf8(work.path().toStdString()));
    chooser.FileLBox.Select(1);
    Save(renderer.Window(chooser), "filechooser", OuterSize(chooser));
    chooser.Close();

    // Help in the program's own window, at its top and at a section a link leads to.
    main.help_Btn.Click();
    if (platform::HelpWindow* help = platform.help_window()) {
      Save(help, "help", help->size() + QSize(2, 23));
      help->browser()->scrollToAnchor(QStringLiteral("keys"));
      Save(help, "help_keyboard", help->size() + QSize(2, 23));
      help->hide();
    }

    // Dialogs of the real flows: save to slot 3 and register.
    platform.next = {{"dialog_information_register_question", Qt::Key_Return},
                     {"dialog_information_registered", Qt::Key_Return}};
    editor.hozon_Btn.Click();
    slot_chooser.Button3.Click();
    // Load from an empty slot: error with Yes and No.
    platform.next = {{"dialog_error_yesno_empty_slot", Qt::Key_Escape}};
    editor.yomidasi.Click();
    slot_chooser.Button2.Click();
    slot_chooser.Close();
    // The test-run question: confirmation with Yes, No and Cancel.
    platform.next = {{"dialog_confirmation_testrun_question", Qt::Key_Escape}};
    main.test_Btn.Click();
    // A warning (no flow of the program shows one; the dialog's look).
    platform.next = {{"dialog_warning", Qt::Key_Return}};
    app.MessageDlg(ui::Sj("警告の例です\r\n二行目"), platform::MsgType::Warning, platform::mbOK);
    // The general error box, as the dispatch shows a failed handler.
    platform.next = {{"error_box", Qt::Key_Return}};
    app.Dispatch([] { throw ui::AppError(ui::Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています")); });

    // The editor dressed for Review (as after loading the registered file).
    platform.next = {{"dialog_unexpected", Qt::Key_Escape}};
    main.kaijo_Btn.Click();
    if (main.EditMode != 2) {  // nothing registered: dress it directly
      main.EditMode = 2;
      main.ApplyEditMode();
      editor.Show();
    }
    editor.PageControl1.SetActivePage(editor.PageControl1.pages().front());
    Save(renderer.Window(editor), "editor_review_page1", OuterSize(editor));

    // Cancelling the registration from the Review dressing.
    platform.next = {{"dialog_information_registration_cancelled", Qt::Key_Return}};
    editor.hozon_Btn.Click();

    // The runner's report as the test run's poll shows it.
    {
      const char* report[] = {
          "テスト実行しました（起動条件の判定はしていません）",
          "テスト実行の指定（tstjikko.dat）があったため、起動条件を判定せずに実行します。本日 12/15（火曜日）19:36",
          "ＰＧＭ1: 19:36:11 に起動し、19:36:11 に終了しました（終了コード 0）: /usr/bin/backup.sh",
          "ＰＧＭ2: 設定なし", "ＰＧＭ3: 設定なし", "ＰＧＭ4: 設定なし", "ＰＧＭ5: 設定なし",
          "終了処理: コンピュータの電源は切りません（35 行目 syuryo3）"};
      std::string bytes;
      for (const char* line : report) bytes += ui::Sj(line) + "\r\n";
      platform.WriteFile("errormsg.txt", bytes);
      main.PollActive = true;
      main.PollTicks = 0;
      platform.next = {{"dialog_error_runner_report", Qt::Key_Return}};
      main.Timer1.Tick();
    }

    // Nothing registered: review shows an error with OK.
    if (platform.FileExists("kidodata.dat")) platform.RemoveFile("kidodata.dat");
    platform.next = {{"dialog_error_ok_not_registered", Qt::Key_Return}};
    main.kaijo_Btn.Click();
  }
  program.reset();
  std::printf("%d pictures in %s\n", g_written, qPrintable(g_out));
  return g_written > 0 ? 0 : 1;
}
