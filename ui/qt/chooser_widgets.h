#pragma once
// Widgets of the file chooser's three controls (drive selector, folder
// tree, file list). The renderer calls this for those kinds only.
class QWidget;
namespace ui { class Control; }

namespace ui::qt {
// Builds the widget for a drive selector, folder tree or file list model,
// wired both ways; nullptr for any other kind.
QWidget* CreateChooserWidget(ui::Control& control, QWidget* parent);
}  // namespace ui::qt
