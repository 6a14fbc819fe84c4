/*
 * The settings editor's main form: the constructor registers it with the application, sets
 * caption, size and font, and adds its three pages. It then fills the row-indexed control arrays,
 * places every control and attaches the handlers. FormCreate, run later, saves the current
 * directory, creates Settings, brings every enable rule in line with the initial checks and asks
 * Form3 to apply its edit mode. FormDestroy releases Settings and restores the directory.
 * Check-box and radio releases re-run one enable rule each, and each spinner steps its field's
 * text through the shared step functions.
 */
#include "editor/Utest1.h"

#include <initializer_list>
#include <utility>

#include "app/Utest3.h"
#include "app/program.h"
#include "editor/spin_steps.h"
#include "ui/application.h"
#include "ui/text.h"

// The pages are added in the order TabSheet1, TabSheet3, TabSheet2; BuildLayout gives the sheets
// tab positions 0, 1 and 2 in that same order.
TForm1::TForm1(Program& program) : ui::Form(program.Application, "Form1"), program_(program) {
  program.Application.AddForm(*this);
  SetCaption(ui::Sj("設定ファイル作成画面"));
  SetSize(610, 430);
  SetFont(ui::Sj("ＭＳ Ｐゴシック"), 12);
  PageControl1.AddPage(TabSheet1);
  PageControl1.AddPage(TabSheet3);
  PageControl1.AddPage(TabSheet2);

  // The arrays are indexed by row number 1 to 5, so slot 0 is null. The independent boxes and
  // delays also have a null slot 1, because row 1 has neither. The loops that use them start at
  // row 2. BuildLayout dereferences these slots, so they must be filled before it runs.
  jikko_Edit = {nullptr, &jikko1_Edit, &jikko2_Edit, &jikko3_Edit, &jikko4_Edit, &jikko5_Edit};
  sw_Edit = {nullptr, &sw1_Edit, &sw2_Edit, &sw3_Edit, &sw4_Edit, &sw5_Edit};
  dokuritu_CBox = {nullptr, nullptr, &dokuritu_CBox2, &dokuritu_CBox3, &dokuritu_CBox4, &dokuritu_CBox5};
  jikansa_Edit = {nullptr, nullptr, &jikansa_Edit2, &jikansa_Edit3, &jikansa_Edit4, &jikansa_Edit5};
  jikansa_UD = {nullptr, nullptr, &jikansa_UD2, &jikansa_UD3, &jikansa_UD4, &jikansa_UD5};

  // The layout sets all initial texts and checks before WireHandlers attaches any on_click or
  // on_mouse_up handler.
  BuildLayout();
  WireHandlers();
}

namespace {

// One control's place in its parent, caption (UTF-8, nullptr = none) and
// position in its parent's tab order (-1 = no tab stop).
struct Placement {
  // A reference: a Placement lives only inside the initializer list of one Place call, so it never
  // outlives its control.
  ui::Control& control;
  const char* caption;
  ui::Rect rect;
  int tab;
};

// Applies the rows in the order given. A null caption skips SetCaption, so edits and spinners keep
// their text. The tab value, -1 included, is passed on unchanged.
void Place(std::initializer_list<Placement> rows) {
  for (const Placement& row : rows) {
    if (row.caption) row.control.SetCaption(ui::Sj(row.caption), false);
    row.control.SetRect(row.rect);
    row.control.SetTabOrder(row.tab);
  }
}

// Heights for the 12-pixel font: one-line edits and spinners, check boxes
// and radio buttons, labels, buttons.
constexpr int kEditH = 20;
// Check boxes are 17 high against the 20 of an edit, so boxes in an edit row are placed 2 pixels
// lower to sit centred.
constexpr int kCheckH = 17;
// Labels are 12 high and are placed 4 pixels below their edit's top: (20 - 12) / 2 = 4.
constexpr int kLabelH = 12;
constexpr int kButtonH = 25;
// Each spinner's x is its field's x plus the field's width, for example kidobi_Edit at 30 with
// width 50 puts kidobi_UD at 80.
constexpr int kSpinW = 15;

// These hints match the spinner handlers below: a right press steps by the large unit (60 minutes,
// 30 seconds, 10 minutes) and an arrow click steps by 1.
constexpr const char* kTimeHint = "右クリックで時間が、左クリックで分が変更できます";
constexpr const char* kSecondsHint = "右クリックで30秒、左クリックで1秒変化します";
constexpr const char* kDelayHint = "右クリックで10分、左クリックで1分変化します";

}  // namespace

// Fixed pixel rectangles throughout, each relative to its parent; nothing here scales with the
// font or the window.
void TForm1::BuildLayout() {
  // The page control fills the window above the bottom row of buttons; its
  // pages' client area holds the groups at their fixed places.
  Place({
      {PageControl1, nullptr, {0, 0, 600, 348}, 0},
      {yomidasi, "ファイルの読出", {89, 356, 130, kButtonH}, 1},
      {hozon_Btn, "保存と登録", {235, 356, 130, kButtonH}, 2},
      {syuryo_Btn, "閉じる", {381, 356, 130, kButtonH}, 3},
  });
  // All three sheets share one rectangle inside the page control; only the active one shows.
  Place({
      {TabSheet1, "主要設定", {4, 24, 592, 320}, 0},
      {TabSheet3, "オプション", {4, 24, 592, 320}, 1},
      {TabSheet2, "予約語", {4, 24, 592, 320}, 2},
  });
  // Tab positions restart at 0 at GroupBox5 and at GroupBox10, so each run of numbers is one
  // parent's order.
  Place({
      {GroupBox6, "起動日設定", {10, 4, 295, 69}, 0},
      {GroupBox1, "起動曜日設定", {8, 80, 297, 73}, 1},
      {GroupBox3, "起動時間設定", {313, 5, 272, 148}, 2},
      {GroupBox4, "実行アプリケーション設定", {7, 158, 578, 153}, 3},
      {GroupBox5, "Windows終了設定", {16, 14, 361, 99}, 0},
      {GroupBox2, "実行メッセージ時間設定", {16, 120, 241, 73}, 1},
      {GroupBox7, "「一日一度だけ起動」の詳細", {264, 120, 321, 73}, 2},
      {GroupBox8, "タイマー起動時の自動最小化", {16, 198, 281, 99}, 3},
      {GroupBox9, "「Windows終了」の詳細", {308, 199, 277, 98}, 4},
      {GroupBox10, "実行ファイル及び実行時引数における予約語", {28, 23, 325, 162}, 0},
  });

  // Start date: the box, then the date field with its spinner below it.
  Place({
      {kidobi_CBox, "起動日を指定する", {12, 21, 130, kCheckH}, 0},
      {kidobi_Edit, nullptr, {30, 43, 50, kEditH}, 1},
      {kidobi_UD, nullptr, {80, 43, kSpinW, kEditH}, 2},
  });

  // Start weekdays: the box, then the seven days in one row, Sunday first.
  Place({{yobi_CBox, "起動曜日を指定する", {12, 21, 140, kCheckH}, 0}});
  {
    // Sunday comes first, so the row reads Sunday to Saturday left to right.
    const std::pair<ui::CheckBox*, const char*> days[] = {
        {&niti_CBox, "日"}, {&getu_CBox, "月"}, {&ka_CBox, "火"}, {&sui_CBox, "水"},
        {&moku_CBox, "木"}, {&kin_CBox, "金"}, {&do_CBox, "土"}};
    // The tab number doubles as the column index. The x of a column is 12 + 38 * (tab - 1): Sunday
    // sits at 12, Monday at 50 and Saturday at 240. A 36-wide box then leaves a 2-pixel gap.
    int tab = 1;
    for (const auto& [box, caption] : days) {
      Place({{*box, caption, {12 + 38 * (tab - 1), 47, 36, kCheckH}, tab}});
      ++tab;
    }
  }

  // Start time: immediate start with its window "from .. until", once a
  // day, then the timer start with its time.
  Place({
      {sokuji_RBtn, "即時起動", {12, 21, 90, kCheckH}, 0},
      {kara_Edit, nullptr, {24, 43, 40, kEditH}, 1},
      {kara_UD, nullptr, {64, 43, kSpinW, kEditH}, 2},
      {kara_Lbl, "から", {83, 47, 24, kLabelH}, -1},
      {made_Edit, nullptr, {109, 43, 40, kEditH}, 3},
      {made_UD, nullptr, {149, 43, kSpinW, kEditH}, 4},
      {aida_Lbl, "の間なら起動する", {168, 47, 98, kLabelH}, -1},
      {ikkai_CBox, "一日一度だけ起動する", {24, 69, 160, kCheckH}, 5},
      {timer_RBtn, "タイマー起動", {12, 93, 100, kCheckH}, 6},
      {timer_Edit, nullptr, {24, 115, 40, kEditH}, 7},
      {timer_UD, nullptr, {64, 115, kSpinW, kEditH}, 8},
      {ni_Lbl, "に起動する", {83, 119, 60, kLabelH}, -1},
  });

  // Programs: headings over the columns, then five rows. Tab order runs
  // row by row (program, arguments, browse, clear, independent box), then
  // through the four delays and their spinners.
  Place({
      {Label2, "実行ファイル", {54, 17, 72, kLabelH}, -1},
      {Label11, "実行時引数", {231, 17, 60, kLabelH}, -1},
      {Label12, "時間差", {510, 17, 36, kLabelH}, -1},
  });
  {
    // Slot 0 is null so that row numbers index directly. unit also has a null row 1, like the
    // delays.
    ui::Label* row_label[] = {nullptr, &Label10, &Label13, &Label16, &Label19, &Label22};
    const char* row_caption[] = {nullptr, "ＰＧＭ１", "ＰＧＭ2", "ＰＧＭ3", "ＰＧＭ4", "ＰＧＭ5"};
    ui::Button* browse[] = {nullptr, &sansyo_Btn1, &sansyo_Btn2, &sansyoBtn3, &sansyo_Btn4, &sansyo_Btn5};
    ui::Button* clear[] = {nullptr, &clear_Btn1, &clear_Btn2, &clear_Btn3, &clear_Btn4, &clear_Btn5};
    ui::Label* unit[] = {nullptr, nullptr, &Label3, &Label14, &Label7, &Label8};
    // One counter runs through both loops, so the delays continue after row 5's independent box.
    // Row 1 takes 0 to 3, rows 2 to 5 take five positions each (4 to 23), and the delays start at
    // 24. Row 2's delay field is 24 and row 5's spinner is 31.
    int tab = 0;
    for (int row = 1; row <= 5; ++row) {
      // Rows are 24 pixels apart: row 1 at 32, row 5 at 32 + 96 = 128.
      const int top = 32 + 24 * (row - 1);
      Place({
          {*row_label[row], row_caption[row], {6, top + 4, 46, kLabelH}, -1},
          {*jikko_Edit[row], nullptr, {54, top, 174, kEditH}, tab++},
          {*sw_Edit[row], nullptr, {231, top, 104, kEditH}, tab++},
          {*browse[row], "参照", {338, top, 36, kEditH}, tab++},
          {*clear[row], "ｸﾘｱ", {377, top, 34, kEditH}, tab++},
      });
      // Row 1 has no independent box, matching the null slot in dokuritu_CBox. For rows 2 to 5 the
      // box takes the fifth tab position of its row.
      if (row >= 2) Place({{*dokuritu_CBox[row], "独立実行する", {415, top + 2, 92, kCheckH}, tab++}});
    }
    for (int row = 2; row <= 5; ++row) {
      const int top = 32 + 24 * (row - 1);
      Place({
          {*jikansa_Edit[row], nullptr, {510, top, 32, kEditH}, tab++},
          {*jikansa_UD[row], nullptr, {542, top, kSpinW, kEditH}, tab++},
          {*unit[row], "分", {560, top + 4, 12, kLabelH}, -1},
      });
      // The delay fields start at "0" and take no typing, so only their spinners change them.
      jikansa_Edit[row]->SetText("0", false);
      jikansa_Edit[row]->SetReadOnly(true);
      // A screen reader names the row as the row's label shows it.
      jikansa_Edit[row]->SetAccessibleName(ui::Sj(row_caption[row] + std::string(" 時間差（分）")));
      jikansa_UD[row]->SetHint(ui::Sj(kDelayHint));
      jikansa_UD[row]->SetAccessibleName(ui::Sj(row_caption[row] + std::string(" 時間差の増減")));
    }
    // The accessible names follow the row captions, for example row 3's program field is named
    // "ＰＧＭ3 実行ファイル".
    for (int row = 1; row <= 5; ++row) {
      jikko_Edit[row]->SetAccessibleName(ui::Sj(row_caption[row] + std::string(" 実行ファイル")));
      sw_Edit[row]->SetAccessibleName(ui::Sj(row_caption[row] + std::string(" 実行時引数")));
    }
  }

  // Windows shutdown: the second choice reads on through its time field
  // to the closing parenthesis.
  Place({
      {syuryo1_RBtn, "全ての作業実行後Windowsを終了する", {12, 21, 240, kCheckH}, 0},
      {syuryo2_RBtn, "設定した時間にWindowsを終了する　（終了時間", {12, 47, 270, kCheckH}, 1},
      {syuryo2_Edit, nullptr, {284, 45, 40, kEditH}, 2},
      {syuryo2_UD, nullptr, {324, 45, kSpinW, kEditH}, 3},
      {Label25, "）", {341, 49, 12, kLabelH}, -1},
      {syuryo3_RBtn, "Windowsを終了しない", {12, 73, 160, kCheckH}, 4},
  });

  // Message and beep times: label, field, spinner, unit on each line.
  Place({
      {Label4, "実行までのメッセージ時間", {10, 25, 144, kLabelH}, -1},
      {message_Edit, nullptr, {158, 21, 36, kEditH}, 0},
      {message_UD, nullptr, {194, 21, kSpinW, kEditH}, 1},
      {Label6, "秒", {212, 25, 12, kLabelH}, -1},
      {Label1, "ビープ音発生時間", {10, 50, 96, kLabelH}, -1},
      {kensyutu_Edit, nullptr, {158, 46, 36, kEditH}, 2},
      {kensyutu_UD, nullptr, {194, 46, kSpinW, kEditH}, 3},
      {Label5, "秒", {212, 50, 12, kLabelH}, -1},
  });

  Place({
      {syosai_RBtn, "ＰＧＭ起動した時点でその日に起動したと見なす", {8, 20, 308, kCheckH}, 0},
      {syosai_RBtn2, "全ての処理を終了した時点でその日に起動したと見なす", {8, 44, 308, kCheckH}, 1},
  });

  // Minimising: the check box sits indented between the two choices.
  Place({
      {minimize_RBtn, "自動最小化する", {12, 21, 150, kCheckH}, 0},
      {smallstart_CBox, "最初から最小化された状態で起動する", {30, 45, 240, kCheckH}, 1},
      {nominimize_RBtn, "自動最小化しない", {12, 69, 150, kCheckH}, 2},
  });

  Place({
      {shutdown_RBtn, "ｺﾝﾋﾟｭｰﾀの電源を切れる状態にする", {12, 24, 240, kCheckH}, 0},
      {reboot_RBtn, "ｺﾝﾋﾟｭｰﾀを再起動する", {12, 56, 240, kCheckH}, 1},
  });

  // Reserved word: the box, a three-line note, then the two choices
  // indented, the date field right of the second.
  Place({
      {yoyakugo1_CBox, "yymmddを年月日を表す予約語として使用する", {12, 23, 290, kCheckH}, 0},
      {Label9, "（このチェックボックスをオンにすると実行ファイル及び", {12, 46, 305, kLabelH}, -1},
      {Label15, " 実行時引数の文字の中のyymmddを西暦の年月日に", {12, 60, 305, kLabelH}, -1},
      {Label17, " 置き換えて実行します）", {12, 74, 305, kLabelH}, -1},
      {kidojiymd_RBtn, "yymmddを起動時の年月日に置き換える", {28, 98, 260, kCheckH}, 1},
      {siteiymd_RBtn, "置き換える年月日を指定する", {28, 126, 180, kCheckH}, 2},
      {siteiymd_Edit, nullptr, {212, 124, 64, kEditH}, 3},
  });

  // Initial texts of the fields; the spinners' fields take no typing.
  const std::pair<ui::Edit*, const char*> fields[] = {
      {&kidobi_Edit, "01/01"}, {&kara_Edit, "00:00"},    {&made_Edit, "23:59"},   {&timer_Edit, "00:00"},
      {&syuryo2_Edit, "23:59"}, {&message_Edit, "30"}, {&kensyutu_Edit, "10"},
  };
  // The spinners' fields become read-only here, so their texts change only through the step
  // handlers below.
  for (const auto& [field, text] : fields) {
    field->SetText(text, false);
    field->SetReadOnly(true);
  }
  // siteiymd_Edit is not in the list above, so it stays typeable; ApplyReservedWordRule decides
  // whether it is enabled.
  siteiymd_Edit.SetText("970101", false);

  // Each spinner edits the field at its left.
  const std::pair<ui::UpDown*, ui::Edit*> spin_fields[] = {
      {&kidobi_UD, &kidobi_Edit},   {&kara_UD, &kara_Edit},         {&made_UD, &made_Edit},
      {&timer_UD, &timer_Edit},     {&syuryo2_UD, &syuryo2_Edit},   {&message_UD, &message_Edit},
      {&kensyutu_UD, &kensyutu_Edit}, {&jikansa_UD2, &jikansa_Edit2}, {&jikansa_UD3, &jikansa_Edit3},
      {&jikansa_UD4, &jikansa_Edit4}, {&jikansa_UD5, &jikansa_Edit5},
  };
  // The pairs list the spinners on the main settings page, the two second counts and the four
  // delays.
  for (const auto& [spinner, field] : spin_fields) spinner->SetAssociate(field);

  // The date spinner is the only one whose right press changes a different unit (month) from its
  // arrows (day).
  kidobi_UD.SetHint(ui::Sj("右クリックで月が、左クリックで日が変更できます"));
  for (ui::UpDown* ud : {&kara_UD, &made_UD, &timer_UD, &syuryo2_UD}) ud->SetHint(ui::Sj(kTimeHint));
  for (ui::UpDown* ud : {&message_UD, &kensyutu_UD}) ud->SetHint(ui::Sj(kSecondsHint));

  // Fields and spinners have no caption: a screen reader reads these names.
  const std::pair<ui::Control*, const char*> names[] = {
      {&kidobi_Edit, "起動日"},
      {&kidobi_UD, "起動日の変更"},
      {&kara_Edit, "開始時刻"},
      {&kara_UD, "開始時刻の変更"},
      {&made_Edit, "終了時刻"},
      {&made_UD, "終了時刻の変更"},
      {&timer_Edit, "タイマー起動時刻"},
      {&timer_UD, "タイマー起動時刻の変更"},
      {&syuryo2_Edit, "Windows終了時刻"},
      {&syuryo2_UD, "Windows終了時刻の変更"},
      {&message_Edit, "メッセージ時間（秒）"},
      {&message_UD, "メッセージ時間の変更"},
      {&kensyutu_Edit, "ビープ音発生時間（秒）"},
      {&kensyutu_UD, "ビープ音発生時間の変更"},
      {&siteiymd_Edit, "置き換える年月日"},
  };
  // Controls that have a caption were named through Place; only these uncaptioned ones need an
  // explicit name.
  for (const auto& [control, name] : names) control->SetAccessibleName(ui::Sj(name));

  // Initial choices; every other box starts unchecked.
  for (ui::RadioButton* choice :
       {&sokuji_RBtn, &syuryo3_RBtn, &syosai_RBtn, &minimize_RBtn, &shutdown_RBtn, &kidojiymd_RBtn}) {
    // One choice per radio group: immediate start, no shutdown, started-at-PGM-start,
    // auto-minimise, power-off state, and start-day date. ApplyAllRules in FormCreate enables and
    // disables the controls to match these.
    choice->SetChecked(true, false);
  }
}

// Each lambda captures this and forwards to the matching member handler. Browse buttons 1 to 5
// each have their own handler, while the clear handlers funnel into clear_BtnClick(row).
void TForm1::WireHandlers() {
  yomidasi.on_click = [this] { yomidasiClick(); };
  hozon_Btn.on_click = [this] { hozon_BtnClick(); };
  syuryo_Btn.on_click = [this] { syuryo_BtnClick(); };
  sansyo_Btn1.on_click = [this] { sansyo_Btn1Click(); };
  sansyo_Btn2.on_click = [this] { sansyo_Btn2Click(); };
  sansyoBtn3.on_click = [this] { sansyoBtn3Click(); };
  sansyo_Btn4.on_click = [this] { sansyo_Btn4Click(); };
  sansyo_Btn5.on_click = [this] { sansyo_Btn5Click(); };
  clear_Btn1.on_click = [this] { clear_Btn1Click(); };
  clear_Btn2.on_click = [this] { clear_Btn2Click(); };
  clear_Btn3.on_click = [this] { clear_Btn3Click(); };
  clear_Btn4.on_click = [this] { clear_Btn4Click(); };
  clear_Btn5.on_click = [this] { clear_Btn5Click(); };

  // Only releases are wired for these boxes and choices, so each enable rule runs after the
  // control has already changed its check.
  kidobi_CBox.on_mouse_up = [this](ui::MouseButton b) { kidobi_CBoxMouseUp(b); };
  yobi_CBox.on_mouse_up = [this](ui::MouseButton b) { yobi_CBoxMouseUp(b); };
  sokuji_RBtn.on_mouse_up = [this](ui::MouseButton b) { sokuji_RBtnMouseUp(b); };
  timer_RBtn.on_mouse_up = [this](ui::MouseButton b) { timer_RBtnMouseUp(b); };
  syuryo1_RBtn.on_mouse_up = [this](ui::MouseButton b) { syuryo1_RBtnMouseUp(b); };
  syuryo2_RBtn.on_mouse_up = [this](ui::MouseButton b) { syuryo2_RBtnMouseUp(b); };
  syuryo3_RBtn.on_mouse_up = [this](ui::MouseButton b) { syuryo3_RBtnMouseUp(b); };
  dokuritu_CBox2.on_mouse_up = [this](ui::MouseButton b) { dokuritu_CBox2MouseUp(b); };
  dokuritu_CBox3.on_mouse_up = [this](ui::MouseButton b) { dokuritu_CBox3MouseUp(b); };
  dokuritu_CBox4.on_mouse_up = [this](ui::MouseButton b) { dokuritu_CBox4MouseUp(b); };
  dokuritu_CBox5.on_mouse_up = [this](ui::MouseButton b) { dokuritu_CBox5MouseUp(b); };
  yoyakugo1_CBox.on_mouse_up = [this](ui::MouseButton b) { yoyakugo1_CBoxMouseUp(b); };
  kidojiymd_RBtn.on_mouse_up = [this](ui::MouseButton b) { kidojiymd_RBtnMouseUp(b); };
  siteiymd_RBtn.on_mouse_up = [this](ui::MouseButton b) { siteiymd_RBtnMouseUp(b); };
  minimize_RBtn.on_mouse_up = [this](ui::MouseButton b) { minimize_RBtnMouseUp(b); };
  nominimize_RBtn.on_mouse_up = [this](ui::MouseButton b) { nominimize_RBtnMouseUp(b); };

  // Each spinner gets both an arrow click (with a direction) and a mouse press (with a button).
  // The press handlers act on the right button only.
  kidobi_UD.on_click = [this](ui::Direction d) { kidobi_UDClick(d); };
  kidobi_UD.on_mouse_down = [this](ui::MouseButton b) { kidobi_UDMouseDown(b); };
  kara_UD.on_click = [this](ui::Direction d) { kara_UDClick(d); };
  kara_UD.on_mouse_down = [this](ui::MouseButton b) { kara_UDMouseDown(b); };
  made_UD.on_click = [this](ui::Direction d) { made_UDClick(d); };
  made_UD.on_mouse_down = [this](ui::MouseButton b) { made_UDMouseDown(b); };
  timer_UD.on_click = [this](ui::Direction d) { timer_UDClick(d); };
  timer_UD.on_mouse_down = [this](ui::MouseButton b) { timer_UDMouseDown(b); };
  syuryo2_UD.on_click = [this](ui::Direction d) { syuryo2_UDClick(d); };
  syuryo2_UD.on_mouse_down = [this](ui::MouseButton b) { syuryo2_UDMouseDown(b); };
  message_UD.on_click = [this](ui::Direction d) { message_UDClick(d); };
  message_UD.on_mouse_down = [this](ui::MouseButton b) { message_UDMouseDown(b); };
  kensyutu_UD.on_click = [this](ui::Direction d) { kensyutu_UDClick(d); };
  kensyutu_UD.on_mouse_down = [this](ui::MouseButton b) { kensyutu_UDMouseDown(b); };
  jikansa_UD2.on_click = [this](ui::Direction d) { jikansa_UD2Click(d); };
  jikansa_UD2.on_mouse_down = [this](ui::MouseButton b) { jikansa_UD2MouseDown(b); };
  jikansa_UD3.on_click = [this](ui::Direction d) { jikansa_UD3Click(d); };
  jikansa_UD3.on_mouse_down = [this](ui::MouseButton b) { jikansa_UD3MouseDown(b); };
  jikansa_UD4.on_click = [this](ui::Direction d) { jikansa_UD4Click(d); };
  jikansa_UD4.on_mouse_down = [this](ui::MouseButton b) { jikansa_UD4MouseDown(b); };
  jikansa_UD5.on_click = [this](ui::Direction d) { jikansa_UD5Click(d); };
  jikansa_UD5.on_mouse_down = [this](ui::MouseButton b) { jikansa_UD5MouseDown(b); };
}

TForm1::~TForm1() = default;

// WorkDir is taken before anything here runs, and RestoreWorkDir later returns to it.
// ApplyAllRules runs after Settings exists and before Form3 applies its edit mode.
void TForm1::FormCreate() {
  WorkDir = program_.Application.platform().GetCurrentDir();
  PageControl1.SetActivePage(&TabSheet1);
  Settings = std::make_unique<StartupSettings>(program_.Application.platform());
  ApplyAllRules();
  program_.Form3->ApplyEditMode();
}

// Settings is released first, and the working directory is restored only afterwards.
void TForm1::FormDestroy() {
  Settings.reset();
  RestoreWorkDir();
}

void TForm1::syuryo_BtnClick() { Close(); }

// row is 1 to 5 and indexes the arrays directly. Only the program and argument texts are emptied;
// the row's independent box and delay keep their values.
void TForm1::clear_BtnClick(int row) {
  jikko_Edit[row]->SetText("");
  sw_Edit[row]->SetText("");
}

void TForm1::clear_Btn1Click() { clear_BtnClick(1); }
void TForm1::clear_Btn2Click() { clear_BtnClick(2); }
void TForm1::clear_Btn3Click() { clear_BtnClick(3); }
void TForm1::clear_Btn4Click() { clear_BtnClick(4); }
void TForm1::clear_Btn5Click() { clear_BtnClick(5); }

// The release handlers ignore the button: a right or middle release re-runs
// the rule too, after whatever change the click made.
void TForm1::kidobi_CBoxMouseUp(ui::MouseButton) { ApplyStartDateRule(); }
// All seven day boxes follow yobi_CBox, whatever their own check.
void TForm1::yobi_CBoxMouseUp(ui::MouseButton) { ApplyWeekdayRule(); }
void TForm1::sokuji_RBtnMouseUp(ui::MouseButton) { ApplyStartModeRule(); }
void TForm1::timer_RBtnMouseUp(ui::MouseButton) { ApplyStartModeRule(); }
void TForm1::syuryo1_RBtnMouseUp(ui::MouseButton) { ApplyShutdownTimeRule(); }
void TForm1::syuryo2_RBtnMouseUp(ui::MouseButton) { ApplyShutdownTimeRule(); }
void TForm1::syuryo3_RBtnMouseUp(ui::MouseButton) { ApplyShutdownTimeRule(); }
void TForm1::dokuritu_CBox2MouseUp(ui::MouseButton) { ApplyDelayRule(); }
void TForm1::dokuritu_CBox3MouseUp(ui::MouseButton) { ApplyDelayRule(); }
void TForm1::dokuritu_CBox4MouseUp(ui::MouseButton) { ApplyDelayRule(); }
void TForm1::dokuritu_CBox5MouseUp(ui::MouseButton) { ApplyDelayRule(); }
void TForm1::yoyakugo1_CBoxMouseUp(ui::MouseButton) { ApplyReservedWordRule(); }
void TForm1::kidojiymd_RBtnMouseUp(ui::MouseButton) { ApplyReservedWordRule(); }
void TForm1::siteiymd_RBtnMouseUp(ui::MouseButton) { ApplyReservedWordRule(); }
void TForm1::minimize_RBtnMouseUp(ui::MouseButton) { ApplyMinimizeRule(); }
void TForm1::nominimize_RBtnMouseUp(ui::MouseButton) { ApplyMinimizeRule(); }

// The field and its spinner are enabled exactly while the start-date box is checked.
void TForm1::ApplyStartDateRule() {
  kidobi_Edit.SetEnabled(kidobi_CBox.checked());
  kidobi_UD.SetEnabled(kidobi_CBox.checked());
}

void TForm1::ApplyWeekdayRule() {
  for (ui::CheckBox* day : {&niti_CBox, &getu_CBox, &ka_CBox, &sui_CBox, &moku_CBox, &kin_CBox, &do_CBox}) {
    day->SetEnabled(yobi_CBox.checked());
  }
}

// The two radio buttons are read separately. With sokuji checked, the from/until window, the
// once-a-day box and their labels are enabled and the timer field, spinner and label are disabled;
// with timer checked, the reverse.
void TForm1::ApplyStartModeRule() {
  const bool window = sokuji_RBtn.checked();
  for (ui::Control* c : std::initializer_list<ui::Control*>{&kara_Edit, &made_Edit, &kara_UD, &made_UD, &ikkai_CBox,
                                                            &kara_Lbl, &aida_Lbl}) {
    c->SetEnabled(window);
  }
  const bool timer = timer_RBtn.checked();
  for (ui::Control* c : std::initializer_list<ui::Control*>{&timer_Edit, &timer_UD, &ni_Lbl}) {
    c->SetEnabled(timer);
  }
}

// Only the second choice has a time, so syuryo1 and syuryo3 both leave the field and spinner
// disabled.
void TForm1::ApplyShutdownTimeRule() {
  syuryo2_Edit.SetEnabled(syuryo2_RBtn.checked());
  syuryo2_UD.SetEnabled(syuryo2_RBtn.checked());
}

// Rows 2 to 5 each follow their own independent box, so row 3 can be enabled while row 4 is not.
void TForm1::ApplyDelayRule() {
  for (int row = 2; row <= 5; ++row) {
    jikansa_Edit[row]->SetEnabled(dokuritu_CBox[row]->checked());
    jikansa_UD[row]->SetEnabled(dokuritu_CBox[row]->checked());
  }
}

// The date field needs both conditions. With the reserved-word box off, both choices and the field
// are disabled even if siteiymd_RBtn is checked. Checking the box again with siteiymd chosen
// enables all three.
void TForm1::ApplyReservedWordRule() {
  const bool on = yoyakugo1_CBox.checked();
  kidojiymd_RBtn.SetEnabled(on);
  siteiymd_RBtn.SetEnabled(on);
  siteiymd_Edit.SetEnabled(on && siteiymd_RBtn.checked());
}

// The start-minimised box is usable only while auto-minimise is chosen.
void TForm1::ApplyMinimizeRule() { smallstart_CBox.SetEnabled(minimize_RBtn.checked()); }

// Each rule touches its own controls and no other rule's, so the order of these calls does not
// change the result.
void TForm1::ApplyAllRules() {
  ApplyStartDateRule();
  ApplyWeekdayRule();
  ApplyStartModeRule();
  ApplyShutdownTimeRule();
  ApplyDelayRule();
  ApplyReservedWordRule();
  ApplyMinimizeRule();
}

// On success it returns silently. On failure it shows the error dialog and closes the form.
void TForm1::RestoreWorkDir() {
  if (program_.Application.platform().SetCurrentDir(WorkDir)) return;
  program_.Application.MessageDlg(
      ui::Sj("カレントディレクトリのセットに失敗しました\r\nファイル操作を正常に行えませんでした"),
      platform::MsgType::Error, platform::mbOK);
  Close();
}

// --- Spinners -------------------------------------------------------------
// Each handler steps its own field's text and writes the result once; a text
// that cannot be read ends the handler before the field changes. An empty
// date field first becomes 12/31.

namespace {
// An empty date field is first set to this text, and the step or month change then starts from it.
constexpr const char* kEmptyDate = "12/31";
// Any direction other than Up counts as down, giving -1.
std::int16_t Sign(ui::Direction d) { return d == ui::Direction::Up ? 1 : -1; }
}  // namespace

// The step is in minutes: an arrow click passes ±1, a right press passes 60.
void TForm1::StepTimeField(ui::Edit& field, std::int16_t minutes) {
  field.SetText(StepTime(field.text(), minutes));
}

// The current year from the platform's clock is passed to StepDate along with the text and the
// step.
void TForm1::StepDateField(ui::Edit& field, std::int16_t days) {
  if (field.text().empty()) field.SetText(kEmptyDate);
  field.SetText(StepDate(field.text(), days, program_.Application.platform().Now().year));
}

// Month steps have no direction argument; only a right press calls this.
void TForm1::StepMonthField(ui::Edit& field) {
  if (field.text().empty()) field.SetText(kEmptyDate);
  field.SetText(StepMonth(field.text(), program_.Application.platform().Now().year));
}

// The bounds are inclusive limits given per field, for example 3 to 900 for the message time and 0
// to 300 for a delay.
void TForm1::StepClampedField(ui::Edit& field, std::int16_t delta, std::int16_t minimum, std::int16_t maximum) {
  field.SetText(StepCountClamped(field.text(), delta, minimum, maximum));
}

// Used only by right presses, with the large step: 30 for the second counts and 10 for the delays.
void TForm1::StepWrappedField(ui::Edit& field, std::int16_t step, std::int16_t minimum, std::int16_t maximum) {
  field.SetText(StepCountWrapped(field.text(), step, minimum, maximum));
}

void TForm1::kidobi_UDClick(ui::Direction d) { StepDateField(kidobi_Edit, Sign(d)); }
// A left press does nothing here; the arrow click handler does the day step.
void TForm1::kidobi_UDMouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepMonthField(kidobi_Edit);
}

void TForm1::kara_UDClick(ui::Direction d) { StepTimeField(kara_Edit, Sign(d)); }
// A right press adds 60 minutes, one hour, as the time hint says.
void TForm1::kara_UDMouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepTimeField(kara_Edit, 60);
}
void TForm1::made_UDClick(ui::Direction d) { StepTimeField(made_Edit, Sign(d)); }
void TForm1::made_UDMouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepTimeField(made_Edit, 60);
}
void TForm1::timer_UDClick(ui::Direction d) { StepTimeField(timer_Edit, Sign(d)); }
void TForm1::timer_UDMouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepTimeField(timer_Edit, 60);
}
void TForm1::syuryo2_UDClick(ui::Direction d) { StepTimeField(syuryo2_Edit, Sign(d)); }
void TForm1::syuryo2_UDMouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepTimeField(syuryo2_Edit, 60);
}

// The message time stays between 3 and 900 seconds; arrows step by 1 and a right press by 30.
void TForm1::message_UDClick(ui::Direction d) { StepClampedField(message_Edit, Sign(d), 3, 900); }
void TForm1::message_UDMouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepWrappedField(message_Edit, 30, 3, 900);
}
// The beep time allows 0 as its lower bound, unlike the message time's 3, with the same upper
// bound of 900.
void TForm1::kensyutu_UDClick(ui::Direction d) { StepClampedField(kensyutu_Edit, Sign(d), 0, 900); }
void TForm1::kensyutu_UDMouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepWrappedField(kensyutu_Edit, 30, 0, 900);
}

// Delays run from 0 to 300 minutes; arrows step by 1 and a right press by 10. Rows 3 to 5 below
// repeat this with their own fields.
void TForm1::jikansa_UD2Click(ui::Direction d) { StepClampedField(jikansa_Edit2, Sign(d), 0, 300); }
void TForm1::jikansa_UD2MouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepWrappedField(jikansa_Edit2, 10, 0, 300);
}
void TForm1::jikansa_UD3Click(ui::Direction d) { StepClampedField(jikansa_Edit3, Sign(d), 0, 300); }
void TForm1::jikansa_UD3MouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepWrappedField(jikansa_Edit3, 10, 0, 300);
}
void TForm1::jikansa_UD4Click(ui::Direction d) { StepClampedField(jikansa_Edit4, Sign(d), 0, 300); }
void TForm1::jikansa_UD4MouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepWrappedField(jikansa_Edit4, 10, 0, 300);
}
void TForm1::jikansa_UD5Click(ui::Direction d) { StepClampedField(jikansa_Edit5, Sign(d), 0, 300); }
void TForm1::jikansa_UD5MouseDown(ui::MouseButton b) {
  if (b == ui::MouseButton::Right) StepWrappedField(jikansa_Edit5, 10, 0, 300);
}
