#pragma once
// The slot chooser: one of five slot files to save the editor's settings to
// (and offer to register them) or to load them from. Not modal; however it
// is left, the editor is enabled again.
//
//   editor.hozon_Btn.Click();              // chooser shown, editor disabled
//   program.Form2->Button3.Click();        // hozondt3.dat written, asks to register
#include <string>

#include "ui/form.h"

struct Program;

class TForm2 : public ui::Form {
 public:
  explicit TForm2(Program& program);

  ui::Label msgL{*this, "msgL", nullptr};
  ui::Button Button1{*this, "Button1", nullptr};
  ui::Button Button2{*this, "Button2", nullptr};
  ui::Button Button3{*this, "Button3", nullptr};
  ui::Button Button4{*this, "Button4", nullptr};
  ui::Button Button5{*this, "Button5", nullptr};
  ui::Button cancel_Btn{*this, "cancel_Btn", nullptr};

  // Display name of the slot chosen last ("ファイル１".."ファイル５"), used in
  // the messages of both flows. Reached program-wide through Program::Form2.
  std::string SlotLabel;

  void FormCreate();
  void FormDestroy();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void cancel_BtnClick();

  // Sets the prompt from the editor's SlotAction (save or load).
  void ShowSlotPrompt();
  // SlotLabel from the editor's SlotFileName.
  void SetSlotLabel();
  // Writes the editor's StartupSettings to the chosen slot, offers to register.
  void SaveToSlot();
  // Reads the chosen slot into the editor, or asks for another one.
  void LoadFromSlot();

 private:
  void SlotClick(const char* file);

  Program& program_;
};
