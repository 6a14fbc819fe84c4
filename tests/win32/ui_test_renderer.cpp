// The Win32 renderer under Wine, driven by real window messages sent to the
// native controls, each case compared with a table of what must follow:
// spinners (right click, arrows, keys), a check box's rule on the mouse
// release, the message dialog's answers, and timer ticks during a dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/program_fixture.h"
#include "ui/win32/host_platform.h"
#include "ui/win32/message_dialog.h"
#include "ui/win32/renderer.h"
#include "ui/win32/win32_ui.h"

using namespace testing_support;
using platform::ModalResult;

namespace {

// Registers the common control classes once per process. The static flag makes later calls return
// at once, so each fixture and plain TEST can call it first, in any order gtest runs them.
void InitControls() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                           ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
}

// Mouse messages carry client coordinates with x in the low word and y in the high word, so At(5,
// 10) gives 0x000A0005.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// A client rectangle always starts at 0,0, so its right and bottom are the control's width and
// height; the tests aim their mouse positions from these.
RECT ClientOf(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return r;
}

// --- What the screen shows --------------------------------------------------------------

// The share of pure black pixels in a rectangle of the screen, read from the
// screen itself (not painted on demand as PrintWindow would): a window whose
// pixels never reached the screen shows the X root's black there.
double BlackShare(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // An empty or inverted rectangle counts as all black (1.0), so a caller that waits for painted
  // pixels keeps waiting instead of passing on nothing.
  if (w <= 0 || h <= 0) return 1.0;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, so row 0 of the bits is the rectangle's top row. At
  // 32 bits a pixel, rows have no padding, so the loop below can walk the pixels as one flat array
  // of w*h DWORDs.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // The BitBlt must have finished writing into the DIB section before its bits are read directly
  // through the pointer.
  GdiFlush();
  const auto* px = static_cast<const DWORD*>(bits);
  size_t black = 0;
  // Masking off the top byte ignores each pixel's unused fourth byte, so only pixels whose blue,
  // green and red are all zero count.
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) black += (px[i] & 0xFFFFFF) == 0;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // Example: a 100x50 rectangle holding 3000 black pixels gives 0.6, which the script below treats
  // as not yet painted because its threshold is 0.5.
  return static_cast<double>(black) / (static_cast<double>(w) * h);
}

// Screen coordinates including the frame, the same space BlackShare reads the screen in.
RECT WindowRectOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// --- Editor controls ------------------------------------------------------------------

class RendererTest : public ProgramTest {
 protected:
  // Every RendererTest starts with the editor open over the main window. If the click does not
  // show the editor, the ASSERT ends SetUp and gtest skips the test body.
  void SetUp() override {
    InitControls();
    renderer = std::make_unique<ui::win32::Renderer>(program->Application);
    renderer->ShowMainForm();
    main().settei_Btn.Click();  // the editor, in Create mode
    ASSERT_TRUE(editor().visible());
  }
  void TearDown() override { renderer.reset(); }

  // A missing handle records a non-fatal failure naming the control but still returns null, so the
  // test goes on.
  HWND H(ui::Control& c) {
    HWND h = renderer->Handle(c);
    EXPECT_NE(h, nullptr) << c.name();
    return h;
  }

  std::unique_ptr<ui::win32::Renderer> renderer;
};

TEST_F(RendererTest, SpinnerMessagesStepTheTimeField) {
  // The start-time spinner is enabled by "immediate start".
  editor().sokuji_RBtn.MouseClick(ui::MouseButton::Left);
  HWND ud = H(editor().kara_UD);
  HWND edit = H(editor().kara_Edit);
  ASSERT_TRUE(IsWindowEnabled(ud));
  const RECT r = ClientOf(ud);
  // These are points a quarter and three quarters down the spinner, in the middle of its upper and
  // lower arrow halves. For example, a 17x22 client gives upper (8,5) and lower (8,16).
  const LPARAM upper = At(r.right / 2, r.bottom / 4), lower = At(r.right / 2, r.bottom * 3 / 4);
  struct Step { const char* what; HWND to; UINT msg; WPARAM wp; LPARAM lp; const char* after; };
  // The steps build on one another: each expects the text the step before it left. A WM_KEYDOWN
  // lParam of 1 is a repeat count of one.
  const Step steps[] = {
      {"right press on the lower arrow: an hour", ud, WM_RBUTTONDOWN, MK_RBUTTON, lower, "01:00"},
      {"its release: nothing more", ud, WM_RBUTTONUP, 0, lower, "01:00"},
      {"left press on the lower arrow: a minute back", ud, WM_LBUTTONDOWN, MK_LBUTTON, lower, "00:59"},
      {"its release", ud, WM_LBUTTONUP, 0, lower, "00:59"},
      {"left press on the upper arrow", ud, WM_LBUTTONDOWN, MK_LBUTTON, upper, "01:00"},
      {"its release", ud, WM_LBUTTONUP, 0, upper, "01:00"},
      {"right press on the upper arrow: an hour too", ud, WM_RBUTTONDOWN, MK_RBUTTON, upper, "02:00"},
      {"its release", ud, WM_RBUTTONUP, 0, upper, "02:00"},
      {"Up in the field", edit, WM_KEYDOWN, VK_UP, 1, "02:01"},
      {"Down in the field", edit, WM_KEYDOWN, VK_DOWN, 1, "02:00"},
      {"Page Up in the field: the big step", edit, WM_KEYDOWN, VK_PRIOR, 1, "03:00"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // SendMessageW runs the window procedure and returns once it is done, so the result can be
    // checked at once without pumping a message loop.
    SendMessageW(s.to, s.msg, s.wp, s.lp);
    EXPECT_EQ(editor().kara_Edit.text(), s.after);
    wchar_t shown[32] = {};
    // The native edit is read as well as the model, so the two cannot disagree unnoticed.
    GetWindowTextW(edit, shown, 32);
    EXPECT_EQ(ui::win32::Narrow(shown), s.after) << "the field on the screen";
  }
}

TEST_F(RendererTest, ACheckBoxRuleRunsOnTheMouseRelease) {
  HWND box = H(editor().kidobi_CBox);
  HWND date = H(editor().kidobi_Edit);
  const RECT r = ClientOf(box);
  // inside is 5 px in from the left at half height; outside is 50 px beyond the bottom-right
  // corner, well off the control.
  const LPARAM inside = At(5, r.bottom / 2), outside = At(r.right + 50, r.bottom + 50);
  struct Step { const char* what; UINT msg; WPARAM wp; LPARAM lp; bool checked; bool date_enabled; };
  // The box toggles only when a left press is followed by a left release inside it. A right press
  // and release, or a release outside, leaves both the check and the date field as they were. The
  // date field's enabled state always follows the check.
  const Step steps[] = {
      {"press: nothing yet", WM_LBUTTONDOWN, MK_LBUTTON, inside, false, false},
      {"release over it: checked, the rule enables the date", WM_LBUTTONUP, 0, inside, true, true},
      {"right press", WM_RBUTTONDOWN, MK_RBUTTON, inside, true, true},
      {"right release: no toggle", WM_RBUTTONUP, 0, inside, true, true},
      {"press again", WM_LBUTTONDOWN, MK_LBUTTON, inside, true, true},
      {"released away from it: no click", WM_LBUTTONUP, 0, outside, true, true},
      {"press", WM_LBUTTONDOWN, MK_LBUTTON, inside, true, true},
      {"release: unchecked, the date disabled", WM_LBUTTONUP, 0, inside, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    SendMessageW(box, s.msg, s.wp, s.lp);
    EXPECT_EQ(editor().kidobi_CBox.checked(), s.checked);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED, s.checked) << "the box on the screen";
    EXPECT_EQ(IsWindowEnabled(date) != 0, s.date_enabled);
  }
  // Space: a keyboard toggle through the native click.
  SendMessageW(box, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(box, WM_KEYUP, VK_SPACE, 0);
  EXPECT_TRUE(editor().kidobi_CBox.checked());
}

TEST_F(RendererTest, TheCloseBoxHidesTheEditorAndTheTabsFollowTheModel) {
  HWND window = renderer->Window(editor());
  HWND tabs = H(editor().PageControl1);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  // The outer size the form gives, at this DPI.
  RECT wr{};
  GetWindowRect(window, &wr);
  const double scale = ui::win32::ScaleOf(window);
  // The outer size is the form's size times the DPI scale, rounded to the nearest pixel; a width
  // of 401 at scale 1.5 gives 601.5 + 0.5, truncated to 602.
  EXPECT_EQ(wr.right - wr.left, static_cast<int>(editor().width() * scale + 0.5));
  EXPECT_EQ(wr.bottom - wr.top, static_cast<int>(editor().height() * scale + 0.5));
  // The close box is handled as a hide: the editor's model and window both go invisible while the
  // main form stays shown.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(editor().visible());
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(main().visible());
}

// The tooltip windows a form's window owns.
std::vector<HWND> TooltipsOf(HWND form) {
  // Tooltips are top-level popup windows, so they are found by enumerating the thread's top-level
  // windows, not the form's children. Ownership ties each one to its form.
  struct Search { HWND form; std::vector<HWND> found; } search{form, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t cls[64] = {};
        GetClassNameW(h, cls, 64);
        // Returning TRUE keeps the enumeration going, so every matching tooltip is collected, not
        // just the first.
        if (lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0 && GetWindow(h, GW_OWNER) == s->form) s->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(RendererTest, ControlsOfAllWindowsShareOneFontPerSize) {
  // Every window built, the chooser without being shown.
  std::map<int, HFONT> by_height;
  for (ui::Form* form : {static_cast<ui::Form*>(&main()), static_cast<ui::Form*>(&editor()),
                         static_cast<ui::Form*>(&slots()), static_cast<ui::Form*>(&chooser())}) {
    // Asking for the window builds it, so the chooser's controls get handles and fonts without the
    // chooser being shown.
    renderer->Window(*form);
    for (ui::Control* c : form->controls()) {
      HWND h = renderer->Handle(*c);
      // A tab page is drawn by its tab control; a spinner shows no text.
      if (!h || c->kind() == ui::Kind::UpDown) continue;
      const int height = c->font_height() > 0 ? c->font_height() : form->font_height();
      const auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
      ASSERT_NE(font, nullptr) << c->name();
      // emplace leaves an existing entry in place, so it->second is the font of the first control
      // seen at that height. Every later control at the same height must share that exact handle;
      // for the first control the check is trivially equal.
      const auto [it, first] = by_height.emplace(height, font);
      EXPECT_EQ(it->second, font) << form->name() << "." << c->name() << " at " << height << " px";
    }
  }
  // The forms' 12 px and the chooser's 13 px fields.
  ASSERT_EQ(by_height.size(), 2u);
  EXPECT_NE(by_height[12], by_height[13]);
}

TEST_F(RendererTest, HintsAreTheSpinnersTipsAndAWindowWithoutHintsHasNoTooltip) {
  EXPECT_TRUE(TooltipsOf(renderer->Window(main())).empty());
  HWND window = renderer->Window(editor());
  const std::vector<HWND> tips = TooltipsOf(window);
  // The editor must own exactly one tooltip control, with every spinner registered as a tool on
  // it.
  ASSERT_EQ(tips.size(), 1u);
  int spinners = 0;
  for (ui::Control* c : editor().controls()) {
    if (c->kind() != ui::Kind::UpDown) continue;
    ++spinners;
    wchar_t text[256] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = window;
    // The tool is found by the form window plus the spinner's handle as its id, the keying the
    // lookup expects the renderer to use.
    ti.uId = reinterpret_cast<UINT_PTR>(H(*c));
    ti.lpszText = text;
    SendMessageW(tips[0], TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(std::wstring(text), ui::win32::Wide(c->hint())) << c->name();
    EXPECT_FALSE(c->hint().empty()) << c->name();
  }
  EXPECT_GT(spinners, 0);
  // The tool count equals the number of spinners, so no control other than a spinner carries a
  // tool.
  EXPECT_EQ(SendMessageW(tips[0], TTM_GETTOOLCOUNT, 0, 0), spinners);
}

TEST_F(RendererTest, TheTabKeyFollowsTheTabOrderAndFramesLieUnderWhatTheyHold) {
  struct Case { ui::Form& form; std::vector<const char*> tab_order; };
  const Case cases[] = {
      {main(), {"settei_Btn", "test_Btn", "kaijo_Btn", "help_Btn", "syuryo_Btn2"}},
      {slots(), {"Button1", "Button2", "Button3", "Button4", "Button5", "cancel_Btn"}},
      {chooser(), {"DriveCBox", "Dirline", "FileLBox", "Pass_Edit", "oK_Btn", "Button1"}},
  };
  auto control = [](ui::Form& form, const char* name) -> ui::Control* {
    for (ui::Control* c : form.controls()) {
      if (c->name() == name) return c;
    }
    return nullptr;
  };
  for (const Case& c : cases) {
    HWND window = renderer->Window(c.form);
    const size_t n = c.tab_order.size();
    for (size_t i = 0; i < n; ++i) {
      ui::Control* from = control(c.form, c.tab_order[i]);
      // The modulo wraps the last item back to the first, so Tab from the last control must cycle
      // to the start.
      ui::Control* to = control(c.form, c.tab_order[(i + 1) % n]);
      ASSERT_TRUE(from && to) << c.form.name();
      EXPECT_EQ(GetNextDlgTabItem(window, H(*from), FALSE), H(*to))
          << c.form.name() << ": Tab from " << from->name() << " goes to " << to->name();
    }
  }
  // The editor's frames: each group box under the controls it holds, the
  // tab control under everything.
  HWND window = renderer->Window(editor());
  std::map<HWND, int> depth;
  int d = 0;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT walks down the z-order. So a smaller depth
  // means nearer the top, and the last child, d - 1, lies under all the others.
  for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) depth[h] = d++;
  int boxes = 0;
  for (ui::Control* box : editor().controls()) {
    if (box->kind() != ui::Kind::GroupBox) continue;
    ++boxes;
    for (ui::Control* inner : box->children()) {
      EXPECT_LT(depth.at(H(*inner)), depth.at(H(*box))) << inner->name() << " under " << box->name();
    }
  }
  EXPECT_GT(boxes, 0);
  EXPECT_EQ(depth.at(H(editor().PageControl1)), d - 1);
}

// Steps run from a thread timer inside the program's own message loops (the
// renderer's and a message dialog's), one step a tick: each waits for the
// screen, then acts; the last ends the loop.
std::function<void()> script_tick;
// Thread timer callback; with no script set it does nothing, so a tick arriving after the test
// clears script_tick has no effect.
void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (script_tick) script_tick();
}

// The script runs in five steps. Step 0 waits for the editor to paint, then clicks sansyo_Btn1.
// Step 1 waits for the chooser to become visible. Step 2 waits for the chooser to paint, then
// moves it to 0,0. Step 3 waits for the uncovered editor strip to paint, then opens an error box.
// Step 4, ticking inside that box's loop, waits for the box to paint and closes it. Reaching step
// 5 shows every step ran.
TEST_F(RendererTest, TheChooserAndADialogReachTheScreenAtFirstShowOverADisabledEditor) {
  HWND editor_window = renderer->Window(editor());
  HWND chooser_window = nullptr;
  HWND dialog = nullptr;
  RECT first{}, uncovered{};
  int step = 0;
  DWORD since = GetTickCount();
  std::vector<std::string> failed;
  // Waits until the rectangle shows painted pixels; after a generous
  // deadline the step counts as failed and the script goes on.
  auto shown = [&](const RECT& r, const char* what) {
    // Under half black counts as painted. Otherwise the step waits until 10 seconds have passed
    // since it began, then records the failure and returns true, so the script never hangs.
    if (BlackShare(r) < 0.5) return true;
    if (GetTickCount() - since < 10000) return false;
    failed.push_back(what);
    return true;
  };
  auto next = [&] {
    ++step;
    // Each step gets its own deadline, counted from when it begins.
    since = GetTickCount();
  };
  ui::win32::on_dialog_shown = [&](HWND d) { dialog = d; };
  script_tick = [&] {
    switch (step) {
      case 0:
        if (!shown(WindowRectOf(editor_window), "the editor")) return;
        // A click as the mouse gives it, through the loop.
        PostMessageW(H(editor().sansyo_Btn1), BM_CLICK, 0, 0);
        next();
        return;
      case 1:
        if (!chooser().visible()) return;
        chooser_window = renderer->Window(chooser());
        first = WindowRectOf(chooser_window);
        next();
        return;
      case 2: {
        if (!shown(first, "the chooser at its first show")) return;
        // Moved aside, it uncovers the disabled editor.
        SetWindowPos(chooser_window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT moved = WindowRectOf(chooser_window);
        // The strip is the part of the chooser's first rectangle below where the moved chooser now
        // ends. For example, first top 100 and bottom 400 with the moved chooser's bottom at 300
        // leaves rows 300 to 400. If the moved chooser still covers everything, top is at or past
        // bottom and step 3 skips the check.
        uncovered = RECT{first.left, std::max(first.top, moved.bottom), first.right, first.bottom};
        next();
        return;
      }
      case 3:
        if (uncovered.top < uncovered.bottom && !shown(uncovered, "the editor where the chooser was")) return;
        // next() must come before RunErrorBox, which does not return until the dialog closes; the
        // ticks inside its loop then run case 4.
        next();
        // A message dialog over them, its loop running this script on.
        ui::win32::RunErrorBox(Sj("無効なドライブが指定されました"), Sj("ｴﾗｰ"));
        // Once the dialog is closed and RunErrorBox returns, this ends renderer->Run so the test
        // can check its results.
        PostQuitMessage(0);
        return;
      case 4:
        if (!dialog || !shown(WindowRectOf(dialog), "the message dialog at its first show")) return;
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        next();
        return;
      default:
        return;
    }
  };
  // A timer with no window is dispatched by whichever message loop is running, the renderer's or
  // the dialog's, every 50 ms.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ScriptTimer);
  renderer->Run();
  KillTimer(nullptr, timer);
  script_tick = nullptr;
  ui::win32::on_dialog_shown = nullptr;
  EXPECT_EQ(step, 5);
  EXPECT_TRUE(failed.empty()) << "not painted on the screen: " << testing::PrintToString(failed);
  // The chooser was never closed, so the editor beneath it must still be disabled.
  EXPECT_FALSE(IsWindowEnabled(editor_window)) << "the chooser still open";
}

// --- Message dialogs ----------------------------------------------------------------------

struct DialogCase {
  const char* what;
  unsigned buttons;
  // The hook calls this with the dialog's handle once the dialog is shown; it must post, not send,
  // so the answer arrives through the dialog's own loop.
  std::function<void(HWND)> gesture;
  ModalResult answer;
};

void PressKey(HWND dialog, WPARAM key) {
  HWND focus = GetFocus();
  // The key goes to the focused control if it belongs to the dialog, otherwise to the dialog
  // itself. A WM_KEYDOWN lParam of 1 is a repeat count of one.
  PostMessageW(focus && IsChild(dialog, focus) ? focus : dialog, WM_KEYDOWN, key, 1);
}

TEST(MessageDialog, AnswersByGesture) {
  InitControls();
  using platform::mbCancel;
  using platform::mbNo;
  using platform::mbOK;
  using platform::mbYes;
  auto escape = [](HWND d) { PressKey(d, VK_ESCAPE); };
  auto enter = [](HWND d) { PressKey(d, VK_RETURN); };
  auto close_box = [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); };
  // click(id) builds a gesture that posts BM_CLICK to the dialog's button with that control id.
  auto click = [](int id) {
    return [id](HWND d) { PostMessageW(GetDlgItem(d, id), BM_CLICK, 0, 0); };
  };
  // In these cases, Escape answers Cancel when a Cancel button is present, otherwise No when there
  // are Yes and No, otherwise OK. The close box answers Cancel even when Cancel is not offered.
  // Return takes the default button: Yes for Yes and No, OK whenever OK is present.
  const DialogCase cases[] = {
      {"Escape with Yes, No", mbYes | mbNo, escape, ModalResult::No},
      {"Escape with Yes, No, Cancel", mbYes | mbNo | mbCancel, escape, ModalResult::Cancel},
      {"Escape with OK", mbOK, escape, ModalResult::OK},
      {"Escape with OK, Cancel", mbOK | mbCancel, escape, ModalResult::Cancel},
      {"close box with Yes, No", mbYes | mbNo, close_box, ModalResult::Cancel},
      {"close box with OK", mbOK, close_box, ModalResult::Cancel},
      {"Return on the default Yes", mbYes | mbNo, enter, ModalResult::Yes},
      {"Return on the default OK", mbYes | mbNo | mbOK, enter, ModalResult::OK},
      {"No clicked", mbYes | mbNo | mbCancel, click(IDNO), ModalResult::No},
      {"Cancel clicked", mbYes | mbNo | mbCancel, click(IDCANCEL), ModalResult::Cancel},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.what);
    ui::win32::on_dialog_shown = c.gesture;
    EXPECT_EQ(ui::win32::RunMessageDialog(Sj("確認です"), platform::MsgType::Confirmation, c.buttons), c.answer);
  }
  ui::win32::on_dialog_shown = nullptr;
}

TEST(MessageDialog, TitleButtonsInOrderAndTheDefault) {
  InitControls();
  struct Case { platform::MsgType type; unsigned buttons; const char* title; std::vector<std::string> labels; int def; };
  const Case cases[] = {
      {platform::MsgType::Confirmation, platform::mbYes | platform::mbNo | platform::mbOK | platform::mbCancel, "確認",
       {"はい(&Y)", "いいえ(&N)", "OK", "ｷｬﾝｾﾙ"}, IDOK},
      {platform::MsgType::Warning, platform::mbYes | platform::mbNo, "警告", {"はい(&Y)", "いいえ(&N)"}, IDYES},
      {platform::MsgType::Error, platform::mbOK, "ｴﾗｰ", {"OK"}, IDOK},
      {platform::MsgType::Information, platform::mbNo | platform::mbCancel, "情報", {"いいえ(&N)", "ｷｬﾝｾﾙ"}, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string title;
    std::vector<std::string> labels;
    std::vector<int> left;
    int def = 0;
    // The hook records what the shown dialog holds, then closes it through the close box so
    // RunMessageDialog returns.
    ui::win32::on_dialog_shown = [&](HWND d) {
      wchar_t buf[256];
      GetWindowTextW(d, buf, 256);
      title = ui::win32::Narrow(buf);
      // Buttons are read in child order, which must match both the expected label order and,
      // through the sorted left edges, the order on the screen.
      for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameW(child, buf, 256);
        if (std::wstring(buf) != L"Button") continue;
        GetWindowTextW(child, buf, 256);
        labels.push_back(ui::win32::Narrow(buf));
        RECT r{};
        GetWindowRect(child, &r);
        left.push_back(r.left);
        // The low four bits of a button's style are its type. If several buttons were default, the
        // last one read would win.
        if ((GetWindowLongW(child, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) def = GetDlgCtrlID(child);
      }
      PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    // The answer is ignored here; only what the hook recorded is checked.
    ui::win32::RunMessageDialog(Sj("本文"), c.type, c.buttons);
    EXPECT_EQ(title, Sj(c.title));
    std::vector<std::string> expected;
    for (const std::string& l : c.labels) expected.push_back(Sj(l));
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(std::is_sorted(left.begin(), left.end())) << "left to right in that order";
    EXPECT_EQ(def, c.def);
  }
  ui::win32::on_dialog_shown = nullptr;
}

// --- Timer ticks during a dialog -------------------------------------------------------------

TEST(RendererTimer, TicksKeepArrivingWhileADialogIsOpenAndTheOtherWindowsAreDisabled) {
  InitControls();
  TempDir dir;
  // Builds its own platform, program and renderer rather than the fixture's, with no editor opened
  // first.
  ui::win32::HostPlatform host;
  Program program(host);
  ui::win32::Renderer renderer(program.Application);
  renderer.ShowMainForm();
  HWND main_window = renderer.Window(*program.Form3);
  ui::Timer& timer = program.Form3->Timer1;
  auto original = timer.on_timer;
  int ticks = 0;
  HWND open_dialog = nullptr;
  bool main_disabled_meanwhile = false;
  // Each tick still runs the form's own handler; a tick that arrives while
  // the dialog is open closes it. No clock is read: the dialog stays open
  // until a tick has come.
  timer.on_timer = [&] {
    if (original) original();
    if (!open_dialog) return;
    ++ticks;
    main_disabled_meanwhile = !IsWindowEnabled(main_window);
    PostMessageW(open_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  ui::win32::on_dialog_shown = [&](HWND d) { open_dialog = d; };
  // MessageDlg blocks in the dialog's loop, and the form's timer must keep ticking through that
  // loop for the dialog ever to close.
  const ModalResult answer = program.Application.MessageDlg(Sj("待っています"), platform::MsgType::Information,
                                                             platform::mbOK);
  ui::win32::on_dialog_shown = nullptr;
  // Only OK is offered, yet the close box answers Cancel, as in the close-box case of
  // AnswersByGesture.
  EXPECT_EQ(answer, ModalResult::Cancel);  // the close box
  EXPECT_GE(ticks, 1);
  EXPECT_TRUE(main_disabled_meanwhile);
  EXPECT_TRUE(IsWindowEnabled(main_window)) << "enabled again after";
  timer.on_timer = original;
}

}  // namespace
