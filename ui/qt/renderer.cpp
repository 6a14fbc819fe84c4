/*
 * Shows the application's form models as Qt widgets and keeps the two in step. The constructor
 * hooks every form's on_changed and makes one QTimer per model timer. A form is built lazily by
 * Build, either from SyncForm once the form is visible or from Window/Widget. Build makes each
 * control's widget with Create, nests it with ParentWidget, copies the state in with Sync, then
 * sets the tab chain and calls SyncForm. Qt input reaches the model gestures only through Enter,
 * and model changes come back through on_changed to Sync or SyncForm. syncing_ marks state being
 * copied in, so widget signals raised meanwhile are not taken as gestures, and shutting_down_
 * stops both directions during destruction.
 */
#include "ui/qt/renderer.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "ui/qt/accessibility.h"
#include "ui/qt/chooser_widgets.h"
#include "ui/qt/widgets.h"
#include "ui/text.h"

namespace ui::qt {

namespace {

// Kinds whose caption is the text they show; for all other kinds AccessibleName uses
// accessible_name instead.
bool HasCaption(ui::Kind kind) {
  switch (kind) {
    case ui::Kind::Button:
    case ui::Kind::Label:
    case ui::Kind::CheckBox:
    case ui::Kind::RadioButton:
    case ui::Kind::GroupBox:
    case ui::Kind::TabSheet:
      return true;
    default:
      return false;
  }
}

// Controls that size themselves to their text, so that nothing is cut.
bool GrowsToText(ui::Kind kind) {
  // Label grows in both width and height, CheckBox and RadioButton in width only (see the geometry
  // step of Sync).
  return kind == ui::Kind::Label || kind == ui::Kind::CheckBox || kind == ui::Kind::RadioButton;
}

// What a screen reader calls the control: its caption, or the name the
// model gives a control without one. A caption that is only the control's
// own name (a label that holds data and is never shown) is no name.
QString AccessibleName(const ui::Control& control) {
  // For example an Edit takes its accessible_name, and a Label whose caption equals its name gets
  // an empty name.
  if (!HasCaption(control.kind())) return FromCp932(control.accessible_name());
  if (control.caption() == control.name()) return QString();
  return FromCp932(control.caption());
}

// Calls setText only when the text differs, so a repeated Sync with the same caption leaves the
// button untouched.
void SetToggleText(QAbstractButton* button, const QString& text) {
  if (button->text() != text) button->setText(text);
}

}  // namespace

Renderer::Renderer(ui::Application& app) : app_(app) {
  InstallAccessibility();
  // The model's terminate ends the Qt event loop, so exec returns.
  app_.on_terminate = [] { QCoreApplication::quit(); };
  // Hiding the last window does not end the program; the model says when.
  QApplication::setQuitOnLastWindowClosed(false);
  for (ui::Form* form : app_.forms()) {
    // A form that is not built yet is built by SyncForm the first time it is visible.
    form->on_changed = [this](ui::Form& f) { SyncForm(f); };
    for (ui::Timer* timer : form->timers()) {
      // One QTimer per model timer of every form, built or not, owned by timers_ and made without
      // a Qt parent.
      auto qtimer = std::make_unique<QTimer>();
      qtimer->setInterval(timer->interval_ms());
      // Going through Enter means a tick is dropped once shutdown has begun.
      QObject::connect(qtimer.get(), &QTimer::timeout, [this, timer] { Enter([timer] { timer->Tick(); }); });
      if (timer->enabled()) qtimer->start();
      QTimer* raw = qtimer.get();
      // The raw pointer stays valid because the destructor clears this hook before timers_ frees
      // the QTimer.
      timer->on_changed = [raw](ui::Timer& t) {
        // Only a real change of period restarts the clock.
        if (raw->interval() != t.interval_ms()) raw->setInterval(t.interval_ms());
        // start() on a running QTimer would restart its period, so it is started only when
        // inactive.
        if (t.enabled() && !raw->isActive()) raw->start();
        if (!t.enabled()) raw->stop();
      };
      timers_.push_back(std::move(qtimer));
      // Kept so the destructor can clear each timer's hook.
      hooked_timers_.push_back(timer);
    }
  }
}

Renderer::~Renderer() {
  // Set first, so that anything the teardown triggers is refused by Enter, Sync and SyncForm.
  shutting_down_ = true;
  app_.on_terminate = nullptr;
  for (ui::Timer* timer : hooked_timers_) timer->on_changed = nullptr;
  timers_.clear();
  for (auto& [form, view] : views_) {
    // window is a QPointer, so a window already destroyed yields null and delete does nothing;
    // child widgets go with their window.
    delete view.window.data();
    // Models may outlive the renderer, so their hooks must not call into it afterwards.
    for (ui::Control* control : form->controls()) control->on_changed = nullptr;
  }
  for (ui::Form* form : app_.forms()) form->on_changed = nullptr;
}

void Renderer::Enter(const std::function<void()>& gesture) {
  if (shutting_down_) return;
  app_.Dispatch(gesture);
}

void Renderer::ShowMainForm() {
  // Nothing happens when the application has no main form.
  if (ui::Form* main = app_.main_form()) main->Show();
}

QWidget* Renderer::Window(ui::Form& form) { return Build(form).window; }

QWidget* Renderer::Widget(ui::Control& control) {
  FormView& view = Build(control.form());
  auto it = view.widgets.find(&control);
  // Null when Create made no widget for the control, or when its widget has since been destroyed.
  return it == view.widgets.end() ? nullptr : it->second.data();
}

Renderer::FormView& Renderer::Build(ui::Form& form) {
  // operator[] inserts an empty FormView, and a null window marks the form as not yet built.
  // SyncForm at the end calls back here and returns at once, because the window is already set.
  FormView& view = views_[&form];
  if (view.window) return view;

  auto* window = new FormWindow;
  // The close box and keys go to the model; the window itself never closes (see
  // FormWindow::closeEvent).
  window->on_close_box = [this, &form] { Enter([&form] { form.CloseBox(); }); };
  window->on_key = [this, &form](ui::Key key) { Enter([&form, key] { form.KeyDown(key); }); };
  QFont font;
  font.setFamilies(FontFamilies(form.font_name()));
  // A model height of 0 or less falls back to 12 px.
  font.setPixelSize(form.font_height() > 0 ? form.font_height() : 12);
  window->setFont(font);
  // The model's size is the outer size including the frame; FormWindow shrinks the client area
  // once the frame is known.
  window->SetOuterSize(QSize(form.width(), form.height()));
  // Set before the controls are created, so ParentWidget can fall back to the window.
  view.window = window;

  // Runs before any widget is made, because Create for an Edit looks up spinners_ and a spinner
  // may come after its field in the list.
  for (ui::Control* control : form.controls()) {
    if (control->kind() != ui::Kind::UpDown) continue;
    auto* spinner = static_cast<ui::UpDown*>(control);
    if (spinner->associate()) spinners_[spinner->associate()] = spinner;
  }
  for (ui::Control* control : form.controls()) {
    QWidget* widget = Create(*control, ParentWidget(*control, view));
    // A control without a widget gets no entry and no hook, so Sync ignores it.
    if (!widget) continue;
    view.widgets[control] = widget;
    control->on_changed = [this](ui::Control& c) { Sync(c); };
  }
  // A spinner and its field are one control to the keyboard: a click on the
  // arrows gives the field the focus, and the field takes the keys.
  for (ui::Control* control : form.controls()) {
    if (control->kind() != ui::Kind::UpDown) continue;
    ui::Edit* field = static_cast<ui::UpDown*>(control)->associate();
    QWidget* arrows = view.widgets[control];
    QWidget* edit = field ? view.widgets[field].data() : nullptr;
    if (!arrows || !edit) continue;
    // The arrows are NoFocus from their constructor; with ClickFocus and the proxy, a click on
    // them focuses the field.
    arrows->setFocusPolicy(Qt::ClickFocus);
    arrows->setFocusProxy(edit);
  }
  // Every widget exists now (pages too): copy the whole state in.
  for (ui::Control* control : form.controls()) Sync(*control);
  ApplyTabOrder(form, view);
  // Shows the window if the form is visible.
  SyncForm(form);
  return view;
}

QWidget* Renderer::ParentWidget(ui::Control& control, FormView& view) {
  // Takes the nearest model ancestor that has a live widget. For example, an Edit on a TabSheet
  // gets the page widget; a control whose ancestors have no widget goes on the window.
  for (ui::Control* p = control.parent(); p; p = p->parent()) {
    auto it = view.widgets.find(p);
    if (it != view.widgets.end() && it->second) return it->second;
  }
  return view.window;
}

QWidget* Renderer::Create(ui::Control& control, QWidget* parent) {
  switch (control.kind()) {
    case ui::Kind::Button: {
      auto& model = static_cast<ui::Button&>(control);
      auto* w = new PushButton(parent);
      // The widget is the connection's context, so the connection ends with the widget.
      QObject::connect(w, &QPushButton::clicked, w, [this, &model] { Enter([&model] { model.Click(); }); });
      return w;
    }
    case ui::Kind::Label: {
      auto* w = new QLabel(parent);
      SetAccessibleRole(w, AccessibleRole::Label);
      // Plain text, so a caption is never read as rich text.
      w->setTextFormat(Qt::PlainText);
      w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return w;
    }
    case ui::Kind::GroupBox: {
      auto* w = new QGroupBox(parent);
      SetAccessibleRole(w, AccessibleRole::Group);
      return w;
    }
    case ui::Kind::PageControl: {
      auto& model = static_cast<ui::PageControl&>(control);
      auto* w = new QTabWidget(parent);
      QObject::connect(w, &QTabWidget::currentChanged, w, [this, &model](int index) {
        // Signals raised by addTab or by Sync's setCurrentWidget are not choices by the user.
        if (syncing_) return;
        Enter([&model, index] { model.SelectTab(index); });
        Sync(model);  // the model may keep its page
      });
      return w;
    }
    case ui::Kind::TabSheet: {
      // The page joins the QTabWidget when the parent is one, otherwise it is a plain child.
      auto* tabs = qobject_cast<QTabWidget*>(parent);
      auto* page = new QWidget;
      SetAccessibleRole(page, AccessibleRole::Page);
      if (tabs) {
        // The previous value is restored rather than cleared, so a call made while already syncing
        // stays marked.
        const bool was = syncing_;
        syncing_ = true;  // adding the first page makes it current; not a user's choice
        tabs->addTab(page, FromCp932(control.caption()));
        syncing_ = was;
      } else {
        page->setParent(parent);
      }
      return page;
    }
    case ui::Kind::Edit: {
      auto& model = static_cast<ui::Edit&>(control);
      auto* w = new FieldEdit(parent);
      // textEdited comes only from the user, never from setText.
      QObject::connect(w, &QLineEdit::textEdited, w, [this, &model](const QString& text) {
        Enter([&model, &text] { model.Type(ui::FromUtf8(text.toStdString())); });
        Sync(model);  // a refused or converted text shows as the model holds it
      });
      // A spinner's field first offers its keys to the spinner; keys the spinner does not take go
      // on to QLineEdit. taken stays false if Enter refuses the gesture.
      auto it = spinners_.find(&model);
      if (it != spinners_.end()) {
        SetAccessibleRole(w, AccessibleRole::SpinField);
        ui::UpDown* spinner = it->second;
        w->on_key = [this, spinner](ui::Key key) {
          bool taken = false;
          Enter([spinner, key, &taken] { taken = spinner->KeyDown(key); });
          return taken;
        };
      }
      return w;
    }
    case ui::Kind::CheckBox:
    case ui::Kind::RadioButton: {
      auto& model = static_cast<ui::ToggleControl&>(control);
      QAbstractButton* button = nullptr;
      // A generic lambda serves both ToggleWidget types. After a release or a key toggle, Sync
      // copies back the checked state the model decided.
      auto wire = [this, &model](auto* w) {
        w->on_mouse_down = [this, &model](ui::MouseButton b) { Enter([&model, b] { model.MouseDown(b); }); };
        w->on_mouse_up = [this, &model](ui::MouseButton b) {
          Enter([&model, b] { model.MouseUp(b); });
          Sync(model);
        };
        w->on_key_toggle = [this, &model] {
          Enter([&model] { model.KeyToggle(); });
          Sync(model);
        };
      };
      if (control.kind() == ui::Kind::CheckBox) {
        auto* w = new ToggleWidget<QCheckBox>(parent);
        wire(w);
        button = w;
      } else {
        auto* w = new ToggleWidget<QRadioButton>(parent);
        SetAccessibleRole(w, AccessibleRole::RadioButton);
        w->setAutoExclusive(false);  // the model turns the siblings off
        wire(w);
        // The arrow keys choose the next one of the group and move the focus there.
        auto& radio = static_cast<ui::RadioButton&>(control);
        // KeyArrow returns the radio button it chose, or null; the focus follows only when that
        // button has a widget.
        w->on_arrow = [this, &radio](ui::Key key) {
          ui::RadioButton* chosen = nullptr;
          Enter([&radio, key, &chosen] { chosen = radio.KeyArrow(key); });
          if (!chosen) return;
          if (QWidget* next = Widget(*chosen)) next->setFocus(Qt::OtherFocusReason);
        };
        button = w;
      }
      return button;
    }
    case ui::Kind::UpDown: {
      auto& model = static_cast<ui::UpDown&>(control);
      auto* w = new UpDownWidget(parent);
      // Its field speaks for both.
      if (model.associate()) SetAccessibleRole(w, AccessibleRole::Hidden);
      w->on_mouse_down = [this, &model](ui::MouseButton b) { Enter([&model, b] { model.MouseDown(b); }); };
      w->on_step = [this, &model](ui::Direction d) { Enter([&model, d] { model.Click(d); }); };
      return w;
    }
    case ui::Kind::DriveComboBox:
    case ui::Kind::DirectoryOutline:
    case ui::Kind::FileListBox:
      return CreateChooserWidget(control, parent);
  }
  // Any kind not handled above gets no widget.
  return nullptr;
}

void Renderer::Sync(ui::Control& control) {
  if (shutting_down_) return;
  auto vit = views_.find(&control.form());
  if (vit == views_.end()) return;
  auto wit = vit->second.widgets.find(&control);
  // Changes to an unbuilt form are picked up later by the full Sync in Build.
  if (wit == vit->second.widgets.end() || !wit->second) return;
  QWidget* widget = wit->second;

  // Saved and restored at the end, so nested calls keep an outer value.
  const bool was = syncing_;
  syncing_ = true;
  const QString caption = FromCp932(control.caption());

  // A height of 0 or less keeps the font the widget inherits from the form.
  if (control.font_height() > 0 && widget->font().pixelSize() != control.font_height()) {
    QFont font = widget->font();
    font.setPixelSize(control.font_height());
    widget->setFont(font);
  }

  switch (control.kind()) {
    case ui::Kind::Button:
      // The static_casts rely on Create having made this type for the kind.
      static_cast<QPushButton*>(widget)->setText(caption);
      break;
    case ui::Kind::Label:
      static_cast<QLabel*>(widget)->setText(caption);
      break;
    case ui::Kind::GroupBox:
      static_cast<QGroupBox*>(widget)->setTitle(caption);
      break;
    case ui::Kind::PageControl: {
      auto& model = static_cast<ui::PageControl&>(control);
      auto* tabs = static_cast<QTabWidget*>(widget);
      const auto& pages = model.pages();
      // Nothing changes when the active page is not one of the pages, or when it has no widget.
      auto it = std::find(pages.begin(), pages.end(), model.active_page());
      if (it != pages.end()) {
        auto pit = vit->second.widgets.find(*it);
        if (pit != vit->second.widgets.end() && pit->second && tabs->currentWidget() != pit->second) {
          tabs->setCurrentWidget(pit->second);
        }
      }
      break;
    }
    case ui::Kind::TabSheet:
      // After addTab a page's parent is the QTabWidget's internal stack, so the QTabWidget is two
      // levels up; a page that was never added fails the cast and is skipped.
      if (auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget() ? widget->parentWidget()->parentWidget()
                                                                          : nullptr)) {
        const int index = tabs->indexOf(widget);
        if (index >= 0) {
          tabs->setTabText(index, caption);
          tabs->setTabEnabled(index, control.enabled());
          tabs->setTabVisible(index, control.visible());
        }
      }
      break;
    case ui::Kind::Edit: {
      auto& model = static_cast<ui::Edit&>(control);
      auto* edit = static_cast<QLineEdit*>(widget);
      edit->setReadOnly(model.read_only());
      // The text is rewritten only when it differs, and the cursor is clamped to the new length:
      // cursor 5 with a new text "12" becomes 2.
      if (edit->text() != caption) {
        const int cursor = edit->cursorPosition();
        edit->setText(caption);
        edit->setCursorPosition(std::min<int>(cursor, caption.size()));
        if (spinners_.count(&model)) {
          // Screen readers hear the new value of a spinner's field.
          QAccessibleValueChangeEvent event(edit, caption);  // the spin button's value
          QAccessible::updateAccessibility(&event);
        }
      }
      break;
    }
    case ui::Kind::CheckBox:
    case ui::Kind::RadioButton: {
      auto* button = static_cast<QAbstractButton*>(widget);
      SetToggleText(button, caption);
      const bool checked = static_cast<ui::ToggleControl&>(control).checked();
      if (button->isChecked() != checked) button->setChecked(checked);
      break;
    }
    case ui::Kind::UpDown: {
      const QString hint = FromCp932(control.hint());
      widget->setToolTip(hint);
      widget->setAccessibleDescription(hint);
      break;
    }
    case ui::Kind::DriveComboBox:
    case ui::Kind::DirectoryOutline:
    case ui::Kind::FileListBox:
      break;
  }

  // Set on every Sync, so caption changes reach screen readers.
  widget->setAccessibleName(AccessibleName(control));

  // A page's enabled and visible state goes through the tab bar above, and the QTabWidget places
  // it.
  if (control.kind() != ui::Kind::TabSheet) {
    const ui::Rect& r = control.rect();
    QRect geometry(r.left, r.top, r.width, r.height);
    if (GrowsToText(control.kind())) {
      const QSize hint = widget->sizeHint();
      // The widget never shrinks below the model's rect: a label 40 px wide whose text needs 55
      // gets 55.
      geometry.setWidth(std::max(r.width, hint.width()));
      if (control.kind() == ui::Kind::Label) geometry.setHeight(std::max(r.height, hint.height()));
    }
    // setGeometry is called only on a real change.
    if (widget->geometry() != geometry) widget->setGeometry(geometry);
    widget->setEnabled(control.enabled());
    widget->setHidden(!control.visible());
  }
  syncing_ = was;
}

void Renderer::SyncForm(ui::Form& form) {
  if (shutting_down_) return;
  auto it = views_.find(&form);
  const bool built = it != views_.end() && it->second.window;
  if (!built) {
    // An invisible form that is not built stays unbuilt.
    if (!form.visible()) return;  // built when first shown
    Build(form);                  // ends in SyncForm again
    return;
  }
  FormView& view = it->second;
  QWidget* window = view.window;
  window->setWindowTitle(FromCp932(form.caption()));
  window->setEnabled(form.enabled());
  if (!form.visible()) {
    window->hide();
    return;
  }
  if (!view.placed) {
    // Centred only once on the primary screen; later shows keep where the user left it. With an
    // area of 1920×1040 at the origin and a 400×300 form: (959,519) − (200,150) = (759,369).
    view.placed = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      window->move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
  }
  // A new show_count means a new Show, which raises and activates the window. Otherwise a visible
  // form whose window is hidden is only shown again, without taking the focus.
  if (view.shown_count != form.show_count()) {
    view.shown_count = form.show_count();
    window->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window->raise();  // offscreen has no stacking
    window->activateWindow();
  } else if (!window->isVisible()) {
    window->show();
  }
}

void Renderer::ApplyTabOrder(ui::Form& form, FormView& view) {
  // Children of one parent in their tab order (non-stops after, in creation
  // order), each followed by its own children: the desktop's focus chain.
  std::vector<QWidget*> chain;
  std::function<void(const std::vector<ui::Control*>&)> visit = [&](const std::vector<ui::Control*>& level) {
    std::vector<ui::Control*> ordered(level.begin(), level.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](ui::Control* a, ui::Control* b) {
      // A negative order sorts last, and stable_sort keeps creation order among equals: orders 2,
      // −1, 0 become 0, 2, −1.
      const int ta = a->tab_order() < 0 ? INT32_MAX : a->tab_order();
      const int tb = b->tab_order() < 0 ? INT32_MAX : b->tab_order();
      return ta < tb;
    });
    for (ui::Control* c : ordered) {
      auto it = view.widgets.find(c);
      QWidget* w = it == view.widgets.end() ? nullptr : it->second.data();
      // Only controls with a non-negative order whose widgets take Tab focus join the chain.
      if (w && c->tab_order() >= 0 && (w->focusPolicy() & Qt::TabFocus)) chain.push_back(w);
      // Only childless controls are made click-only; containers keep their policy.
      if (w && c->tab_order() < 0 && c->children().empty() && (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
      }
      // Depth-first, so each control's children follow it in the chain.
      visit(c->children());
    }
  };
  std::vector<ui::Control*> top;
  for (ui::Control* c : form.controls()) {
    if (!c->parent()) top.push_back(c);
  }
  visit(top);
  // Links neighbours pairwise; a chain of zero or one widget sets nothing.
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace ui::qt
