#pragma once
// The program's own help window: an HTML document shown with its links
// between sections, for desktops where no web browser takes the document.
//
//   platform::HelpWindow help;
//   help.Open("/home/user/work/Quillmar.hlp");  // shown, brought to the front
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace platform {

class HelpWindow : public QWidget {
 public:
  HelpWindow();
  // Shows the document at `path` (absolute, UTF-8); an empty path says that
  // the document `name` cannot be found.
  void Open(const QString& path, const QString& name);
  QTextBrowser* browser() const { return browser_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* browser_;
};

}  // namespace platform
