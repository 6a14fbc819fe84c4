// The program's own help window (offscreen): the help document with its
// text, its title and its links between sections.
#include "tests/harness/program_fixture.h"
#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <fstream>
#include <sstream>

#include "platform/qt/qt_platform.h"

using namespace testing_support;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

std::string HelpDocument() {
  std::ifstream in(SE_HELP_DOCUMENT, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether the text is where the reader sees it.
bool InView(QTextBrowser* browser, const QString& text) {
  QTextCursor at = browser->document()->find(text);
  if (at.isNull()) return false;
  at.setPosition(at.selectionStart());
  return browser->viewport()->rect().contains(browser->cursorRect(at).center());
}

class HelpWindowTest : public ::testing::Test {
 protected:
  // Clicks the first link whose text is `text`.
  void ClickLink(QTextBrowser* browser, const QString& text) {
    QTextCursor at = browser->document()->find(text);
    ASSERT_FALSE(at.isNull()) << text.toStdString();
    ASSERT_TRUE(at.charFormat().isAnchor()) << text.toStdString();
    at.setPosition(at.selectionStart() + 1);
    const QPoint point = browser->cursorRect(at).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }

  TempDir dir;
  platform::QtPlatform platform;
};

TEST_F(HelpWindowTest, ShowsTheDocumentAndItsLinksMoveBetweenSections) {
  const std::string html = HelpDocument();
  ASSERT_FALSE(html.empty());
  dir.Write("Quillmar.hlp", html);
  platform.ShowHelpWindow("Quillmar.hlp");
  platform::HelpWindow* window = platform.help_window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), U("プログラム自動実行 設定登録 ヘルプ"));
  QTextBrowser* browser = window->browser();
  const QString text = browser->toPlainText();
  for (const char* part : {"プログラム自動実行", "コンピューターの起動時に自動的に実行するプログラム", "設定ファイル作成画面", "保存ファイル番号選択画面",
                           "キーボードでの操作", "kidodata.dat"}) {
    EXPECT_TRUE(text.contains(U(part))) << part;
  }

  // A small window, so that the sections lie below one another out of view.
  window->resize(420, 260);
  QApplication::processEvents();
  QScrollBar* bar = browser->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  ClickLink(browser, U("ファイル選択画面"));
  const int at_chooser = bar->value();
  EXPECT_GT(at_chooser, 0) << "the link moved to its section";
  // The section's text is in view now.
  EXPECT_TRUE(InView(browser, U("そのパスを実行ファイル欄に入れます")));
  EXPECT_FALSE(InView(browser, U("このプログラムでは")));

  // Back to the contents from the keyboard section.
  ClickLink(browser, U("キーボードでの操作"));
  EXPECT_NE(bar->value(), at_chooser);
  EXPECT_TRUE(InView(browser, U("ラジオボタンのグループの中では")));
  ClickLink(browser, U("目次へ戻る"));
  EXPECT_LT(bar->value(), at_chooser);
  EXPECT_TRUE(InView(browser, U("このプログラムでは")));

  // A frame to assistive technology, and Escape puts it away.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
  ASSERT_TRUE(iface);
  EXPECT_EQ(iface->role(), QAccessible::Window);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  // The same window comes back.
  platform.ShowHelpWindow("Quillmar.hlp");
  EXPECT_EQ(platform.help_window(), window);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(HelpWindowTest, AMissingDocumentIsSaidSo) {
  platform.ShowHelpWindow("Quillmar.hlp");
  ASSERT_TRUE(platform.help_window());
  EXPECT_TRUE(platform.help_window()->isVisible());
  EXPECT_TRUE(platform.help_window()->browser()->toPlainText().contains(U("「Quillmar.hlp」が見つかりません")));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
