// The editor's browse buttons.
#include "editor/Utest1.h"

void TForm1::sansyo_Btn1Click() {}
void TForm1::sansyo_Btn2Click() {}
void TForm1::sansyoBtn3Click() {}
void TForm1::sansyo_Btn4Click() {}
void TForm1::sansyo_Btn5Click() {}
