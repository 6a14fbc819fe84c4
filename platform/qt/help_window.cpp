/*
 * Shows a local HTML document, or a not-found message, in a parentless top-level window filled by
 * one text browser. Open loads the page, titles the window from the page, and shows, raises and
 * activates it; Escape with no modifier only hides the window, so later calls to Open reuse it.
 */
#include "platform/qt/help_window.h"

#include <QFont>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/qt/accessibility.h"
#include "ui/qt/widgets.h"

namespace platform {

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 560;
}  // namespace

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser(this)) {
  ui::qt::InstallAccessibility();
  ui::qt::SetAccessibleRole(this, ui::qt::AccessibleRole::Frame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  QFont font;
  font.setFamilies(ui::qt::FontFamilies(std::string()));
  font.setPixelSize(13);
  setFont(font);
  // Links between sections move within the page; a link out of it goes to
  // the desktop.
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(true);
  resize(kWidth, kHeight);
}

void HelpWindow::Open(const QString& path, const QString& name) {
  if (path.isEmpty()) {
    browser_->setPlainText(QString::fromUtf8("ヘルプファイル「%1」が見つかりません。").arg(name));
    setWindowTitle(QString::fromUtf8("ヘルプ"));
  } else {
    // The title is read after the source is set, so it is the loaded page's; an empty one gives a
    // fixed title.
    browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QString::fromUtf8("ヘルプ") : title);
  }
  show();
  raise();
  activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace platform
