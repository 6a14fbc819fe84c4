// The main window's review of the registered settings.
#include "app/Utest3.h"

void TForm3::kaijo_BtnClick() {}
