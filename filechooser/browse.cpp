// The editor's browse buttons: each opens the program file chooser for its
// row and disables the editor until the chooser goes away.
#include "app/program.h"
#include "editor/Utest1.h"
#include "filechooser/Utest12.h"

namespace {

void BrowseFor(TForm1& editor, std::uint8_t row) {
  editor.BrowseRow = row;
  editor.program().sForm->Show();
  editor.SetEnabled(false);
}

}  // namespace

void TForm1::sansyo_Btn1Click() { BrowseFor(*this, 1); }
void TForm1::sansyo_Btn2Click() { BrowseFor(*this, 2); }
void TForm1::sansyoBtn3Click() { BrowseFor(*this, 3); }
void TForm1::sansyo_Btn4Click() { BrowseFor(*this, 4); }
void TForm1::sansyo_Btn5Click() { BrowseFor(*this, 5); }
