#include "platform/qt/qt_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <array>

#include "ui/text.h"

namespace platform {

namespace {

QString Q(const std::string& cp932) { return QString::fromStdString(ui::ToUtf8(cp932)); }

// Message texts break their lines with CR LF, as the desktop's message box
// expects; Qt's labels break on LF only.
QString MessageText(const std::string& cp932) {
  QString text = Q(cp932);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

struct ButtonEntry {
  MsgButton flag;
  ModalResult answer;
  const char* label;  // UTF-8
};

// The dialog's buttons in the order shown.
constexpr std::array<ButtonEntry, 4> kButtons{{
    {mbYes, ModalResult::Yes, "はい(&Y)"},
    {mbNo, ModalResult::No, "いいえ(&N)"},
    {mbOK, ModalResult::OK, "OK"},
    {mbCancel, ModalResult::Cancel, "ｷｬﾝｾﾙ"},
}};

// A message box whose close box gives its own answer instead of pressing
// the Escape button, as QMessageBox does.
class MessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool closed_by_box = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    closed_by_box = true;
    QDialog::closeEvent(event);  // rejects: the dialog's loop ends
  }
};

QMessageBox::Icon IconFor(MsgType type) {
  switch (type) {
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MessageDialogAnswers AnswersFor(unsigned buttons) {
  if ((buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0) buttons = mbOK;  // a dialog always has a button
  MessageDialogAnswers a{};
  a.default_button = (buttons & mbOK) ? ModalResult::OK : (buttons & mbYes) ? ModalResult::Yes
                     : (buttons & mbNo) ? ModalResult::No : ModalResult::Cancel;
  a.escape = (buttons & mbCancel) ? ModalResult::Cancel : (buttons & mbNo) ? ModalResult::No : ModalResult::OK;
  a.close_box = ModalResult::Cancel;
  return a;
}

QString MessageDialogTitle(MsgType type) {
  switch (type) {
    case MsgType::Warning: return QString::fromUtf8("警告");
    case MsgType::Error: return QString::fromUtf8("ｴﾗｰ");
    case MsgType::Information: return QString::fromUtf8("情報");
    case MsgType::Confirmation: return QString::fromUtf8("確認");
  }
  return {};
}

ModalResult QtPlatform::MessageDialog(const std::string& text, MsgType type, unsigned buttons) {
  if ((buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0) buttons = mbOK;
  const MessageDialogAnswers answers = AnswersFor(buttons);

  MessageBox box(IconFor(type), MessageDialogTitle(type), MessageText(text), QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  std::vector<std::pair<QAbstractButton*, ModalResult>> shown;
  for (const ButtonEntry& entry : kButtons) {
    if (!(buttons & entry.flag)) continue;
    // One role for all keeps them in the order added, whatever the desktop's
    // button order convention.
    QPushButton* b = box.addButton(QString::fromUtf8(entry.label), QMessageBox::ActionRole);
    shown.emplace_back(b, entry.answer);
  }
  auto button_for = [&](ModalResult r) -> QPushButton* {
    for (auto& [b, answer] : shown) {
      if (answer == r) return static_cast<QPushButton*>(b);
    }
    return nullptr;
  };
  box.setDefaultButton(button_for(answers.default_button));
  box.setEscapeButton(button_for(answers.escape));

  box.exec();
  if (box.closed_by_box) return answers.close_box;
  QAbstractButton* clicked = box.clickedButton();
  for (auto& [b, answer] : shown) {
    if (b == clicked) return answer;
  }
  return answers.close_box;  // closed some other way (the program ending)
}

void QtPlatform::ErrorBox(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Critical, Q(caption), MessageText(text), QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

void QtPlatform::Beep() { QApplication::beep(); }

void QtPlatform::ShowHelpWindow(const std::string& file) {
  if (!help_window_) help_window_ = std::make_unique<HelpWindow>();
  const std::optional<std::string> path = FindDocument(ToSystemPath(file), "");
  help_window_->Open(path ? QString::fromStdString(*path) : QString(), Q(file));
}

}  // namespace platform
