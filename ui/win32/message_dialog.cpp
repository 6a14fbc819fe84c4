/*
 * Builds a modal message box from a popup window of its own class rather than from a system
 * dialog. Run measures the text, lays out the icon, the text and the chosen buttons at the new
 * window's scale, and centres the popup on its owner's monitor. It then disables the thread's
 * other visible windows and pumps messages itself until DialogProc writes an answer into the
 * DialogState passed as creation data. RunMessageDialog takes the title and icon from the message
 * type, while RunErrorBox uses the caller's caption with one OK button. A quit message that
 * arrives while the dialog is open ends it with the Escape answer and is then posted again.
 */
#include "ui/win32/message_dialog.h"

#include <algorithm>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "ui/text.h"
#include "ui/win32/win32_ui.h"

namespace ui::win32 {

// Empty unless a caller sets it. Run calls it after the dialog is shown and focused and before its
// loop starts, so input the handler posts is handled by that loop.
std::function<void(HWND)> on_dialog_shown;

namespace {

using platform::ModalResult;

// Registered by RegisterOnce on the first Run and shared by every dialog after that.
constexpr wchar_t kClassName[] = L"SeMessageDialog";

// Lives on Run's stack for the whole loop. Its address is the window's creation parameter, so
// DialogProc reaches it through GWLP_USERDATA. The loop runs until answer leaves None.
struct DialogState {
  unsigned buttons = 0;
  ModalResult answer = ModalResult::None;
  // The id that DM_GETDEFID reports, which is the button the dialog manager clicks on Enter.
  int default_id = 0;
  // Owned by the dialog; Run deletes it only after the window and its children are destroyed.
  HFONT font = nullptr;
};

// Cancel if that button is present, else No, else OK; for example mbYes | mbNo gives No. Run also
// uses this when the window cannot be made or the loop gets a quit message.
ModalResult EscapeAnswer(unsigned buttons) {
  if (buttons & platform::mbCancel) return ModalResult::Cancel;
  if (buttons & platform::mbNo) return ModalResult::No;
  return ModalResult::OK;
}

// Messages sent before WM_NCCREATE find no state pointer yet, hence the null checks in every case.
LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      // The break lets DefWindowProcW handle WM_NCCREATE too, so creation goes on.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
      break;
    case DM_GETDEFID:
      // IsDialogMessageW asks this to learn which button Enter should click.
      if (state) return MAKELRESULT(state->default_id, DC_HASDEFID);
      break;
    case WM_COMMAND:
      // For BN_CLICKED, lp is the sending button's handle. Handled commands return without
      // reaching DefWindowProcW.
      if (!state || HIWORD(wp) != BN_CLICKED) break;
      switch (LOWORD(wp)) {
        case IDYES: state->answer = ModalResult::Yes; return 0;
        case IDNO: state->answer = ModalResult::No; return 0;
        case IDOK:
          // Return with no OK button is the default button's click.
          state->answer = (state->buttons & platform::mbOK) ? ModalResult::OK : ModalResult::Yes;
          return 0;
        case IDCANCEL:
          // From the Cancel button itself, or Escape through the dialog manager.
          state->answer = lp ? ModalResult::Cancel : EscapeAnswer(state->buttons);
          return 0;
      }
      break;
    case WM_CLOSE:
      // The close box and Alt+F4 both answer Cancel, even with no Cancel button. Returning 0 keeps
      // DefWindowProcW from destroying the window; Run destroys it after the loop.
      if (state) state->answer = ModalResult::Cancel;
      return 0;
    case WM_CTLCOLORSTATIC:
      // The icon and text statics are drawn on the same button-face colour the class paints behind
      // them.
      SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterOnce() {
  // The first call registers the class; every later call returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  // The braces set cbSize, the first member, and zero the rest.
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = DialogProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

// The enabled, visible top-level windows of this thread: they are disabled
// while the dialog is open, and enabled again after.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lp) {
  // The vector arrives through lp. Windows already disabled are left out, so Run never enables a
  // window it did not disable itself. Returning TRUE keeps the enumeration going.
  auto* list = reinterpret_cast<std::vector<HWND>*>(lp);
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) list->push_back(hwnd);
  return TRUE;
}

// Shared by both public entry points. Its steps run in order: measure, create the children, size
// and place the window, disable the others, show it, loop, then undo all of this in reverse.
ModalResult Run(const std::string& text, const std::string& title, LPCWSTR icon_id, unsigned buttons) {
  RegisterOnce();
  DialogState state;
  state.buttons = buttons;
  // OK first, then Yes, then No, else Cancel; for example mbYes | mbNo makes IDYES the default.
  state.default_id = (buttons & platform::mbOK) ? IDOK : (buttons & platform::mbYes) ? IDYES
                     : (buttons & platform::mbNo) ? IDNO : IDCANCEL;

  std::vector<HWND> disabled;
  // The windows are collected before the dialog exists, so the dialog never disables itself.
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&disabled));
  // The owner is the active window, else the first collected one. An owned popup stays above its
  // owner.
  HWND owner = GetActiveWindow();
  if (!owner && !disabled.empty()) owner = disabled.front();

  HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName, Wide(title).c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 100, 100, owner,
                              nullptr, GetModuleHandleW(nullptr), &state);
  // If creation fails, nothing is shown and the caller gets the Escape answer.
  if (!hwnd) return EscapeAnswer(buttons);
  const double scale = ScaleOf(hwnd);
  // px rounds to the nearest pixel; at scale 1.5, px(420) gives 630.
  auto px = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
  state.font = CreateUiFont(Sj("ＭＳ Ｐゴシック"), 12, scale);

  // The text, wrapped at a comfortable width; its size decides the dialog's.
  const std::wstring wtext = Wide(text);
  // DT_CALCRECT with the right edge fixed wraps the text at that width and writes the wrapped
  // text's width and height back into tr.
  RECT tr{0, 0, px(420), 0};
  HDC dc = GetDC(hwnd);
  // The text is measured with the font it will be drawn in, so the static fits it exactly.
  HGDIOBJ old = SelectObject(dc, state.font);
  DrawTextW(dc, wtext.c_str(), static_cast<int>(wtext.size()), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);

  struct ButtonDef { unsigned bit; int id; const char* utf8; };
  // The table's order is the display order from left to right; the flags only choose which entries
  // appear.
  const ButtonDef defs[] = {{platform::mbYes, IDYES, "はい(&Y)"},
                            {platform::mbNo, IDNO, "いいえ(&N)"},
                            {platform::mbOK, IDOK, "OK"},
                            {platform::mbCancel, IDCANCEL, "ｷｬﾝｾﾙ"}};
  std::vector<const ButtonDef*> shown;
  for (const ButtonDef& d : defs) {
    if (buttons & d.bit) shown.push_back(&d);
  }
  // The icon size comes from system metrics already in device pixels, so it is not scaled again.
  const int margin = px(12), icon = GetSystemMetrics(SM_CXICON), gap = px(6);
  const int bw = px(75), bh = px(23);
  const int text_left = margin + icon + px(12);
  // The text row is at least as tall as the icon, so a one-line message does not cut it off.
  const int text_h = std::max<int>(tr.bottom, icon);
  // Two buttons at scale 1 give 2 × 75 + 6 = 156 pixels.
  const int row_w = static_cast<int>(shown.size()) * bw + (static_cast<int>(shown.size()) - 1) * gap;
  // The client area is as wide as the wider of the text row and the button row with its margins.
  const int client_w = std::max<int>(text_left + tr.right + margin, row_w + 2 * margin);
  // At scale 1 with a 32-pixel icon and one short line: 12 + 32 + 16 + 23 + 12 = 95.
  const int client_h = margin + text_h + px(16) + bh + margin;

  HWND icon_wnd = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, icon, icon,
                                  hwnd, nullptr, nullptr, nullptr);
  SendMessageW(icon_wnd, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon_id)), 0);
  // Text shorter than the icon is centred against it; with a 32-pixel icon and 16-pixel text, the
  // text moves down 8 pixels.
  HWND text_wnd = CreateWindowExW(0, L"STATIC", wtext.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                  text_left, margin + std::max(0, (icon - static_cast<int>(tr.bottom)) / 2),
                                  tr.right, tr.bottom, hwnd, nullptr, nullptr, nullptr);
  SendMessageW(text_wnd, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  // This starts the button row so that it is centred.
  int x = (client_w - row_w) / 2;
  HWND focus = nullptr;
  for (const ButtonDef* d : shown) {
    const bool is_default = d->id == state.default_id;
    // Each label goes through Sj and then Wide. The id passed as the menu handle becomes the
    // WM_COMMAND id that DialogProc checks.
    HWND b = CreateWindowExW(0, L"BUTTON", Wide(Sj(d->utf8)).c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x,
                             client_h - margin - bh, bw, bh, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(d->id)),
                             nullptr, nullptr);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    if (is_default) focus = b;
    x += bw + gap;
  }

  // Outer size from the client size; centred on the owner's screen.
  RECT wr{0, 0, client_w, client_h};
  // The same styles the window was made with, so the client area comes out at client_w by
  // client_h.
  AdjustWindowRectEx(&wr, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  const int ow = wr.right - wr.left, oh = wr.bottom - wr.top;
  MONITORINFO mi{sizeof mi};
  // rcWork leaves out the taskbar. Without an owner, the dialog's own monitor is used, or else the
  // primary one.
  GetMonitorInfoW(MonitorFromWindow(owner ? owner : hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& a = mi.rcWork;
  SetWindowPos(hwnd, HWND_TOP, a.left + (a.right - a.left - ow) / 2, a.top + (a.bottom - a.top - oh) / 2, ow, oh,
               SWP_NOACTIVATE);

  // Other windows are disabled only once the layout is done and just before the dialog shows.
  for (HWND w : disabled) EnableWindow(w, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  if (focus) SetFocus(focus);
  if (on_dialog_shown) on_dialog_shown(hwnd);

  MSG msg;
  bool quit = false;
  // IsDialogMessageW gives Tab, Enter, Escape and mnemonics their dialog meaning. Everything else
  // is dispatched, so timers and the other windows' painting keep running.
  while (state.answer == ModalResult::None) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // Zero is WM_QUIT and -1 is an error; both end the dialog with the Escape answer.
    if (got <= 0) {
      quit = true;
      state.answer = EscapeAnswer(buttons);
      break;
    }
    if (!IsDialogMessageW(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Windows are enabled again before the dialog is destroyed, so that activation can return to
  // them. Only windows that still exist are enabled.
  for (HWND w : disabled) {
    if (IsWindow(w)) EnableWindow(w, TRUE);
  }
  // The owner is activated before DestroyWindow, so focus goes back to it rather than to some
  // other application.
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  DestroyWindow(hwnd);
  DeleteObject(state.font);
  // The quit is posted again with the same exit code, so the caller's message loop also ends.
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return state.answer;
}

}  // namespace

// Titles in CP932; a type value outside the four cases gives an empty title.
std::string DialogTitle(platform::MsgType type) {
  switch (type) {
    case platform::MsgType::Warning: return Sj("警告");
    case platform::MsgType::Error: return Sj("ｴﾗｰ");
    case platform::MsgType::Information: return Sj("情報");
    case platform::MsgType::Confirmation: return Sj("確認");
  }
  return std::string();
}

platform::ModalResult RunMessageDialog(const std::string& text, platform::MsgType type, unsigned buttons) {
  // Starts as the warning icon, which is kept for any type outside the four cases.
  LPCWSTR icon = IDI_WARNING;
  switch (type) {
    case platform::MsgType::Warning: icon = IDI_WARNING; break;
    case platform::MsgType::Error: icon = IDI_ERROR; break;
    case platform::MsgType::Information: icon = IDI_INFORMATION; break;
    case platform::MsgType::Confirmation: icon = IDI_QUESTION; break;
  }
  return Run(text, DialogTitle(type), icon, buttons);
}

void RunErrorBox(const std::string& text, const std::string& caption) {
  // An error box has only OK, so the answer is dropped.
  Run(text, caption, IDI_ERROR, platform::mbOK);
}

}  // namespace ui::win32
