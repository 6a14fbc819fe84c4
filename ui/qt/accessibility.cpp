/*
 * Gives marked widgets their interface to assistive technology. SetAccessibleRole stores a role as
 * an integer dynamic property, and the factory installed by InstallAccessibility reads it back and
 * builds the matching interface. Unmarked widgets get no interface from this factory. Containers
 * list only child widgets that are neither windows nor marked Hidden, so a part marked Hidden is
 * reached by no parent. A spin field sends its step actions to the field's key handler as the Up
 * and Down keys.
 */
#include "ui/qt/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

#include "ui/qt/widgets.h"

namespace ui::qt {

namespace {

constexpr const char* kRoleProperty = "se_accessible_role";

// A null object or a missing property gives nullopt. The stored int is cast back unchecked, so it
// must have been written by SetAccessibleRole.
std::optional<AccessibleRole> RoleOf(const QObject* object) {
  const QVariant v = object ? object->property(kRoleProperty) : QVariant();
  if (!v.isValid()) return std::nullopt;
  return static_cast<AccessibleRole>(v.toInt());
}

// A widget with children that are shown to assistive technology, except
// those another control speaks for.
class Container : public QAccessibleWidget {
 public:
  Container(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = Children();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // A child that is not among the listed widgets gives -1 from indexOf.
    return child ? static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
  }

 private:
  // The list is rebuilt from the widget's current children on every call, so childCount, child and
  // indexOfChild agree as children are added, removed or marked.
  QList<QWidget*> Children() const {
    QList<QWidget*> list;
    for (QObject* o : widget()->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow() || RoleOf(w) == AccessibleRole::Hidden) continue;
      list.append(w);
    }
    return list;
  }
};

class Frame : public Container {
 public:
  explicit Frame(QWidget* w) : Container(w, QAccessible::Window) {}
};

class Group : public Container {
 public:
  explicit Group(QWidget* w) : Container(w, QAccessible::Grouping) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (auto* box = qobject_cast<QGroupBox*>(widget())) return box->title();
    }
    return Container::text(t);
  }
};

class Page : public Container {
 public:
  explicit Page(QWidget* w) : Container(w, QAccessible::Pane) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      // The page sits in the tab widget's stack; its tab holds its caption.
      QWidget* stack = widget()->parentWidget();
      if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) {
        const int index = tabs->indexOf(widget());
        // A page not found among the tabs falls back to the base name.
        if (index >= 0) return tabs->tabText(index);
      }
    }
    return Container::text(t);
  }
};

// Static text: its name is what it shows, and a hidden label shows nothing.
class Label : public QAccessibleWidget {
 public:
  explicit Label(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    // The name comes from the widget's accessible name and is blank while the widget is hidden.
    // The value is always empty.
    if (t == QAccessible::Name) return widget()->isHidden() ? QString() : widget()->accessibleName();
    if (t == QAccessible::Value) return QString();
    return QAccessibleWidget::text(t);
  }
};

class Radio : public QAccessibleWidget {
 public:
  explicit Radio(QWidget* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      // Without an accessible name, the button text serves as the name with every '&' removed, so
      // "&Yes" reads "Yes".
      return name.isEmpty() ? button()->text().remove(QLatin1Char('&')) : name;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Checkable is forced on, and checked follows the button whatever the base state says.
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }
  // Choosing through assistive technology is a keyboard-like activation.
  void doAction(const QString& name) override {
    if (name == pressAction() || name == toggleAction()) {
      // Press and toggle both click the button. A disabled button ignores either one, and the
      // action still counts as handled.
      if (widget()->isEnabled()) button()->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// A field with its spinner: one spin button, named as the field; its value
// is the field's text, read-only to typing, stepped by the actions.
class SpinField : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit SpinField(QWidget* w) : QAccessibleWidget(w, QAccessible::SpinBox) {}
  QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

  // Offers the text interface so assistive technology can read the field's text. Other interface
  // types go to the base.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return edit()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Editable is forced off, so the value is presented as read-only to typing.
    s.editable = false;
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    // This works only when the widget is a FieldEdit with an on_key hook. Increase is sent as
    // Key::Up and decrease as Key::Down, so a step taken this way goes the same path as a key
    // press. In every other case the base action runs.
    auto* field = dynamic_cast<FieldEdit*>(widget());
    if (field && field->on_key && (name == increaseAction() || name == decreaseAction())) {
      field->on_key(name == increaseAction() ? ui::Key::Up : ui::Key::Down);
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  // The field's text, read as a line of text.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && edit()->hasSelectedText()) {
      *start = edit()->selectionStart();
      *end = *start + static_cast<int>(edit()->selectedText().size());
    }
  }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { edit()->deselect(); }
  // Qt's setSelection takes a length, so end - start converts the end offset the caller passes.
  void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return edit()->text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(edit()->text().size()); }
  // There is no geometry or hit testing: character rectangles are empty and offsetAtPoint reports
  // -1.
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // One attribute run covers the whole text and carries no attributes.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  const std::optional<AccessibleRole> role = RoleOf(object);
  // Non-widgets and unmarked widgets get nullptr, so another factory or Qt's own interface answers
  // for them.
  if (!w || !role) return nullptr;
  switch (*role) {
    case AccessibleRole::Frame: return new Frame(w);
    case AccessibleRole::Group: return new Group(w);
    case AccessibleRole::Page: return new Page(w);
    case AccessibleRole::Label: return new Label(w);
    case AccessibleRole::RadioButton: return new Radio(w);
    case AccessibleRole::SpinField: return new SpinField(w);
    case AccessibleRole::Hidden: return nullptr;  // Qt's own, reached by no parent
  }
  return nullptr;
}

}  // namespace

void SetAccessibleRole(QWidget* widget, AccessibleRole role) {
  widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void InstallAccessibility() {
  // C++ initializes a function-local static only once, so repeated calls install the factory only
  // the first time.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace ui::qt
