// The editor's save and load buttons.
#include "editor/Utest1.h"

void TForm1::hozon_BtnClick() {}
void TForm1::yomidasiClick() {}
