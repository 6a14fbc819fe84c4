#pragma once
// What the renderer's widgets are to assistive technology (AT-SPI through
// Qt), where Qt's guess from the widget's class is wrong or says too much:
// a radio button is a radio button, a field with its spinner is one spin
// button named as the field, a window is a frame, a hidden label says
// nothing. The renderer marks its widgets; one factory answers for them.
//
//   ui::qt::InstallAccessibility();  // once, before the first query
//   ui::qt::SetAccessibleRole(field, ui::qt::AccessibleRole::SpinField);
//   ui::qt::SetAccessibleRole(arrows, ui::qt::AccessibleRole::Hidden);
class QWidget;

namespace ui::qt {

enum class AccessibleRole {
  Frame,        // a top-level window
  Group,        // a group box; named by its title
  Page,         // a page of a page control; named by its tab
  Label,        // static text; says nothing while hidden
  RadioButton,  // one choice of a group
  SpinField,    // a field stepped by its spinner: one spin button, the field's text its value
  Hidden,       // part of another control that speaks for it (a spinner's arrows)
};

// Marks a widget; the mark decides the interface the factory gives it.
void SetAccessibleRole(QWidget* widget, AccessibleRole role);

// Installs the factory (once per process).
void InstallAccessibility();

}  // namespace ui::qt
