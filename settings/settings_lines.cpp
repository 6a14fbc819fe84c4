// The editor's controls <-> the 49 lines of a settings file.
#include "editor/Utest1.h"

void TForm1::WriteSettingsLines() {}
void TForm1::ReadSettingsLines() {}
