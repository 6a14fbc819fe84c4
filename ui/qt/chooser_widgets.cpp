#include "ui/qt/chooser_widgets.h"

namespace ui::qt {
QWidget* CreateChooserWidget(ui::Control&, QWidget*) { return nullptr; }
}  // namespace ui::qt
