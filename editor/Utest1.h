/*
 * Declares the settings editor form, whose controls are members built from in-class initializers,
 * each given the form, its own name and a pointer to its parent (nullptr for the page control and
 * the bottom-row buttons). Members are constructed in declaration order, so every parent must stay
 * above its children; moving a control above its parent would hand it a pointer to an object not
 * yet constructed. The row arrays give numbered access to the program-row controls. The file
 * chooser uses BrowseRow and jikko_Edit to write its chosen path into one row, then re-enables
 * this form.
 */
#pragma once
// The settings editor: three pages of controls that are the settings, the
// seven enabling rules, the spinners and the working-directory guard.
//
//   TForm1& editor = *program.Form1;
//   editor.kidobi_CBox.MouseClick(ui::MouseButton::Left);  // rule re-runs
//   editor.kara_UD.LeftClick(ui::Direction::Up);            // 00:00 -> 00:01
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "settings/StartupSettings.h"
#include "ui/form.h"

// Only a reference to Program is held here, so the incomplete type is enough; code that reaches
// its members, such as the file chooser reading program.Form1, must include its full definition.
struct Program;

// The file chooser reaches this form as *program.Form1. It calls SetEnabled(true) on it from its
// OK, cancel, close-box and destroy paths, so the editor is enabled again however the chooser is
// left.
class TForm1 : public ui::Form {
 public:
  // The Program is bound to the reference member program_, not copied, so it must outlive the
  // editor.
  explicit TForm1(Program& program);
  // Members are destroyed in reverse declaration order, so each control goes before the group box,
  // sheet or page control it was parented to.
  ~TForm1() override;

  // --- Pages -------------------------------------------------------------
  ui::PageControl PageControl1{*this, "PageControl1", nullptr};
  ui::TabSheet TabSheet1{*this, "TabSheet1", &PageControl1};
  // Page 2's controls are parented to TabSheet3 and page 3's to TabSheet2, so the sheet numbers do
  // not follow the page order.
  ui::TabSheet TabSheet3{*this, "TabSheet3", &PageControl1};
  ui::TabSheet TabSheet2{*this, "TabSheet2", &PageControl1};

  // --- Page 1: start date ------------------------------------------------
  ui::GroupBox GroupBox6{*this, "GroupBox6", &TabSheet1};
  ui::CheckBox kidobi_CBox{*this, "kidobi_CBox", &GroupBox6};
  ui::Edit kidobi_Edit{*this, "kidobi_Edit", &GroupBox6};
  ui::UpDown kidobi_UD{*this, "kidobi_UD", &GroupBox6};

  // --- Page 1: start weekdays --------------------------------------------
  ui::GroupBox GroupBox1{*this, "GroupBox1", &TabSheet1};
  ui::CheckBox yobi_CBox{*this, "yobi_CBox", &GroupBox1};
  ui::CheckBox niti_CBox{*this, "niti_CBox", &GroupBox1};
  ui::CheckBox getu_CBox{*this, "getu_CBox", &GroupBox1};
  ui::CheckBox ka_CBox{*this, "ka_CBox", &GroupBox1};
  ui::CheckBox sui_CBox{*this, "sui_CBox", &GroupBox1};
  ui::CheckBox moku_CBox{*this, "moku_CBox", &GroupBox1};
  ui::CheckBox kin_CBox{*this, "kin_CBox", &GroupBox1};
  ui::CheckBox do_CBox{*this, "do_CBox", &GroupBox1};

  // --- Page 1: start time ------------------------------------------------
  ui::GroupBox GroupBox3{*this, "GroupBox3", &TabSheet1};
  ui::RadioButton sokuji_RBtn{*this, "sokuji_RBtn", &GroupBox3};
  ui::Edit kara_Edit{*this, "kara_Edit", &GroupBox3};
  ui::UpDown kara_UD{*this, "kara_UD", &GroupBox3};
  ui::Label kara_Lbl{*this, "kara_Lbl", &GroupBox3};
  ui::Edit made_Edit{*this, "made_Edit", &GroupBox3};
  ui::UpDown made_UD{*this, "made_UD", &GroupBox3};
  ui::Label aida_Lbl{*this, "aida_Lbl", &GroupBox3};
  ui::CheckBox ikkai_CBox{*this, "ikkai_CBox", &GroupBox3};
  ui::RadioButton timer_RBtn{*this, "timer_RBtn", &GroupBox3};
  ui::Edit timer_Edit{*this, "timer_Edit", &GroupBox3};
  ui::UpDown timer_UD{*this, "timer_UD", &GroupBox3};
  ui::Label ni_Lbl{*this, "ni_Lbl", &GroupBox3};

  // --- Page 1: programs --------------------------------------------------
  ui::GroupBox GroupBox4{*this, "GroupBox4", &TabSheet1};
  ui::Label Label2{*this, "Label2", &GroupBox4};
  ui::Label Label11{*this, "Label11", &GroupBox4};
  ui::Label Label12{*this, "Label12", &GroupBox4};
  ui::Label Label10{*this, "Label10", &GroupBox4};
  ui::Edit jikko1_Edit{*this, "jikko1_Edit", &GroupBox4};
  ui::Edit sw1_Edit{*this, "sw1_Edit", &GroupBox4};
  ui::Button sansyo_Btn1{*this, "sansyo_Btn1", &GroupBox4};
  ui::Button clear_Btn1{*this, "clear_Btn1", &GroupBox4};
  ui::Label Label13{*this, "Label13", &GroupBox4};
  ui::Edit jikko2_Edit{*this, "jikko2_Edit", &GroupBox4};
  ui::Edit sw2_Edit{*this, "sw2_Edit", &GroupBox4};
  ui::Button sansyo_Btn2{*this, "sansyo_Btn2", &GroupBox4};
  ui::Button clear_Btn2{*this, "clear_Btn2", &GroupBox4};
  ui::CheckBox dokuritu_CBox2{*this, "dokuritu_CBox2", &GroupBox4};
  ui::Label Label16{*this, "Label16", &GroupBox4};
  ui::Edit jikko3_Edit{*this, "jikko3_Edit", &GroupBox4};
  ui::Edit sw3_Edit{*this, "sw3_Edit", &GroupBox4};
  ui::Button sansyoBtn3{*this, "sansyoBtn3", &GroupBox4};
  ui::Button clear_Btn3{*this, "clear_Btn3", &GroupBox4};
  ui::CheckBox dokuritu_CBox3{*this, "dokuritu_CBox3", &GroupBox4};
  ui::Label Label19{*this, "Label19", &GroupBox4};
  ui::Edit jikko4_Edit{*this, "jikko4_Edit", &GroupBox4};
  ui::Edit sw4_Edit{*this, "sw4_Edit", &GroupBox4};
  ui::Button sansyo_Btn4{*this, "sansyo_Btn4", &GroupBox4};
  ui::Button clear_Btn4{*this, "clear_Btn4", &GroupBox4};
  ui::CheckBox dokuritu_CBox4{*this, "dokuritu_CBox4", &GroupBox4};
  ui::Label Label22{*this, "Label22", &GroupBox4};
  ui::Edit jikko5_Edit{*this, "jikko5_Edit", &GroupBox4};
  ui::Edit sw5_Edit{*this, "sw5_Edit", &GroupBox4};
  ui::Button sansyo_Btn5{*this, "sansyo_Btn5", &GroupBox4};
  ui::Button clear_Btn5{*this, "clear_Btn5", &GroupBox4};
  ui::CheckBox dokuritu_CBox5{*this, "dokuritu_CBox5", &GroupBox4};
  ui::Edit jikansa_Edit2{*this, "jikansa_Edit2", &GroupBox4};
  ui::UpDown jikansa_UD2{*this, "jikansa_UD2", &GroupBox4};
  ui::Label Label3{*this, "Label3", &GroupBox4};
  ui::Edit jikansa_Edit3{*this, "jikansa_Edit3", &GroupBox4};
  ui::UpDown jikansa_UD3{*this, "jikansa_UD3", &GroupBox4};
  ui::Label Label14{*this, "Label14", &GroupBox4};
  ui::Edit jikansa_Edit4{*this, "jikansa_Edit4", &GroupBox4};
  ui::UpDown jikansa_UD4{*this, "jikansa_UD4", &GroupBox4};
  ui::Label Label7{*this, "Label7", &GroupBox4};
  ui::Edit jikansa_Edit5{*this, "jikansa_Edit5", &GroupBox4};
  ui::UpDown jikansa_UD5{*this, "jikansa_UD5", &GroupBox4};
  ui::Label Label8{*this, "Label8", &GroupBox4};

  // --- Page 2: Windows shutdown ------------------------------------------
  ui::GroupBox GroupBox5{*this, "GroupBox5", &TabSheet3};
  ui::RadioButton syuryo1_RBtn{*this, "syuryo1_RBtn", &GroupBox5};
  ui::RadioButton syuryo2_RBtn{*this, "syuryo2_RBtn", &GroupBox5};
  ui::Edit syuryo2_Edit{*this, "syuryo2_Edit", &GroupBox5};
  ui::UpDown syuryo2_UD{*this, "syuryo2_UD", &GroupBox5};
  ui::Label Label25{*this, "Label25", &GroupBox5};
  ui::RadioButton syuryo3_RBtn{*this, "syuryo3_RBtn", &GroupBox5};

  // --- Page 2: message and beep times ------------------------------------
  ui::GroupBox GroupBox2{*this, "GroupBox2", &TabSheet3};
  ui::Label Label4{*this, "Label4", &GroupBox2};
  ui::Edit message_Edit{*this, "message_Edit", &GroupBox2};
  ui::UpDown message_UD{*this, "message_UD", &GroupBox2};
  ui::Label Label6{*this, "Label6", &GroupBox2};
  ui::Label Label1{*this, "Label1", &GroupBox2};
  ui::Edit kensyutu_Edit{*this, "kensyutu_Edit", &GroupBox2};
  ui::UpDown kensyutu_UD{*this, "kensyutu_UD", &GroupBox2};
  ui::Label Label5{*this, "Label5", &GroupBox2};

  // --- Page 2: once a day, minimising, shutdown details -------------------
  ui::GroupBox GroupBox7{*this, "GroupBox7", &TabSheet3};
  ui::RadioButton syosai_RBtn{*this, "syosai_RBtn", &GroupBox7};
  ui::RadioButton syosai_RBtn2{*this, "syosai_RBtn2", &GroupBox7};
  ui::GroupBox GroupBox8{*this, "GroupBox8", &TabSheet3};
  ui::RadioButton minimize_RBtn{*this, "minimize_RBtn", &GroupBox8};
  ui::CheckBox smallstart_CBox{*this, "smallstart_CBox", &GroupBox8};
  ui::RadioButton nominimize_RBtn{*this, "nominimize_RBtn", &GroupBox8};
  ui::GroupBox GroupBox9{*this, "GroupBox9", &TabSheet3};
  ui::RadioButton shutdown_RBtn{*this, "shutdown_RBtn", &GroupBox9};
  ui::RadioButton reboot_RBtn{*this, "reboot_RBtn", &GroupBox9};

  // --- Page 3: reserved word ---------------------------------------------
  ui::GroupBox GroupBox10{*this, "GroupBox10", &TabSheet2};
  ui::CheckBox yoyakugo1_CBox{*this, "yoyakugo1_CBox", &GroupBox10};
  ui::Label Label9{*this, "Label9", &GroupBox10};
  ui::Label Label15{*this, "Label15", &GroupBox10};
  ui::Label Label17{*this, "Label17", &GroupBox10};
  ui::RadioButton kidojiymd_RBtn{*this, "kidojiymd_RBtn", &GroupBox10};
  ui::RadioButton siteiymd_RBtn{*this, "siteiymd_RBtn", &GroupBox10};
  ui::Edit siteiymd_Edit{*this, "siteiymd_Edit", &GroupBox10};

  // --- Bottom row ----------------------------------------------------------
  ui::Button yomidasi{*this, "yomidasi", nullptr};
  // Like PageControl1 and yomidasi, this button has a null parent, so it belongs to no tab sheet.
  ui::Button hozon_Btn{*this, "hozon_Btn", nullptr};
  ui::Button syuryo_Btn{*this, "syuryo_Btn", nullptr};

  // Rows by number (index 0 unused; delays and boxes from row 2).
  std::array<ui::Edit*, 6> jikko_Edit{};
  std::array<ui::Edit*, 6> sw_Edit{};
  std::array<ui::CheckBox*, 6> dokuritu_CBox{};
  std::array<ui::Edit*, 6> jikansa_Edit{};
  std::array<ui::UpDown*, 6> jikansa_UD{};

  // --- Fields --------------------------------------------------------------
  std::unique_ptr<StartupSettings> Settings;  // the program's StartupSettings
  std::uint8_t SlotAction = 0;
  std::string SlotFileName;
  // Read by the file chooser's OK: for a value of 1 to 5 the chooser's path text replaces
  // jikko_Edit[BrowseRow]'s text. For 0 or anything above 5 no row changes, but the editor is
  // still re-enabled and the chooser closed.
  std::uint8_t BrowseRow = 0;
  std::string WorkDir;

  // --- Handlers --------------------------------------------------------------
  void FormCreate();
  void FormDestroy();
  void syuryo_BtnClick();
  void hozon_BtnClick();
  void yomidasiClick();
  // Takes the row as a plain int, while the five per-row handlers below take none.
  void clear_BtnClick(int row);
  void clear_Btn1Click();
  void clear_Btn2Click();
  void clear_Btn3Click();
  void clear_Btn4Click();
  void clear_Btn5Click();
  // Browse buttons: open the program file chooser for their row.
  void sansyo_Btn1Click();
  void sansyo_Btn2Click();
  void sansyoBtn3Click();
  void sansyo_Btn4Click();
  void sansyo_Btn5Click();

  // Mouse release over a rule's trigger (any button): re-runs that rule.
  void kidobi_CBoxMouseUp(ui::MouseButton button);
  void yobi_CBoxMouseUp(ui::MouseButton button);
  void sokuji_RBtnMouseUp(ui::MouseButton button);
  void timer_RBtnMouseUp(ui::MouseButton button);
  void syuryo1_RBtnMouseUp(ui::MouseButton button);
  void syuryo2_RBtnMouseUp(ui::MouseButton button);
  void syuryo3_RBtnMouseUp(ui::MouseButton button);
  void dokuritu_CBox2MouseUp(ui::MouseButton button);
  void dokuritu_CBox3MouseUp(ui::MouseButton button);
  void dokuritu_CBox4MouseUp(ui::MouseButton button);
  void dokuritu_CBox5MouseUp(ui::MouseButton button);
  void yoyakugo1_CBoxMouseUp(ui::MouseButton button);
  void kidojiymd_RBtnMouseUp(ui::MouseButton button);
  void siteiymd_RBtnMouseUp(ui::MouseButton button);
  void minimize_RBtnMouseUp(ui::MouseButton button);
  void nominimize_RBtnMouseUp(ui::MouseButton button);

  // Spinners: a click (left button, each repeat) takes the small step in its
  // direction; a right mouse-down takes the big step; other buttons nothing.
  void kidobi_UDClick(ui::Direction direction);
  void kidobi_UDMouseDown(ui::MouseButton button);
  void kara_UDClick(ui::Direction direction);
  void kara_UDMouseDown(ui::MouseButton button);
  void made_UDClick(ui::Direction direction);
  void made_UDMouseDown(ui::MouseButton button);
  void timer_UDClick(ui::Direction direction);
  void timer_UDMouseDown(ui::MouseButton button);
  void syuryo2_UDClick(ui::Direction direction);
  void syuryo2_UDMouseDown(ui::MouseButton button);
  void message_UDClick(ui::Direction direction);
  void message_UDMouseDown(ui::MouseButton button);
  void kensyutu_UDClick(ui::Direction direction);
  void kensyutu_UDMouseDown(ui::MouseButton button);
  void jikansa_UD2Click(ui::Direction direction);
  void jikansa_UD2MouseDown(ui::MouseButton button);
  void jikansa_UD3Click(ui::Direction direction);
  void jikansa_UD3MouseDown(ui::MouseButton button);
  void jikansa_UD4Click(ui::Direction direction);
  void jikansa_UD4MouseDown(ui::MouseButton button);
  void jikansa_UD5Click(ui::Direction direction);
  void jikansa_UD5MouseDown(ui::MouseButton button);

  // --- Rules -----------------------------------------------------------------
  void ApplyStartDateRule();
  void ApplyWeekdayRule();
  void ApplyStartModeRule();
  void ApplyShutdownTimeRule();
  void ApplyDelayRule();
  void ApplyReservedWordRule();
  void ApplyMinimizeRule();
  void ApplyAllRules();

  void RestoreWorkDir();

  // --- Settings file ---------------------------------------------------------
  // Appends the 49 lines of the controls to Settings.
  void WriteSettingsLines();
  // Sets the controls from Settings, then ApplyAllRules.
  void ReadSettingsLines();

  // Returns the reference given to the constructor, so every caller sees the same Program object.
  Program& program() const { return program_; }

 private:
  void BuildLayout();
  void WireHandlers();
  // The step operations applied to one field; each writes its result to the field.
  void StepTimeField(ui::Edit& field, std::int16_t minutes);
  void StepDateField(ui::Edit& field, std::int16_t days);
  // Unlike the other step operations, this one takes no step amount, only the field.
  void StepMonthField(ui::Edit& field);
  // Delta and both bounds are 16-bit signed, so the range it can hold is limited to -32768..32767.
  void StepClampedField(ui::Edit& field, std::int16_t delta, std::int16_t minimum, std::int16_t maximum);
  void StepWrappedField(ui::Edit& field, std::int16_t step, std::int16_t minimum, std::int16_t maximum);

  // A reference member: it cannot be re-seated, which also rules out copy-assigning the form.
  Program& program_;
};
