#include "runner/win32/windows_win32.h"

#include <string>
#include <vector>

#include "runner/waiting_window.h"
#include "ui/text.h"
#include "ui/win32/win32_ui.h"

namespace runner::win32 {
namespace {

namespace ww = waiting_window;

constexpr const char* kFace = "ＭＳ Ｐゴシック";

std::wstring W(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// One control of a window, placed in 96-DPI pixels of the client area.
struct Control {
  const wchar_t* kind;  // L"STATIC" or L"BUTTON"
  std::wstring text;
  int id;
  int x, y, w, h;
  DWORD style = 0;
  bool large = false;  // the heading's font
};

// What the window procedure shares with the loop that owns the window.
struct State {
  int pressed = 0;     // the id of a pressed button, IDCANCEL for the close box
  int default_id = 0;  // the button Return presses, 0 for none
};

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_COMMAND:
      if (state && HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == kIdStartNow || LOWORD(wp) == kIdCancel)) {
        state->pressed = LOWORD(wp);
      }
      return 0;
    case DM_GETDEFID:
      return state && state->default_id ? MAKELRESULT(state->default_id, DC_HASDEFID) : 0;
    case WM_CLOSE:
      if (state) state->pressed = kIdCancel;
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void Register(const wchar_t* cls) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), cls, &wc)) return;
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.lpszClassName = cls;
  RegisterClassExW(&wc);
}

// A window of `cls` with its controls, scaled to its DPI and centred on the
// screen; not shown yet. Where no window can be made, the same loop runs
// without one (texts go nowhere, nothing can be pressed).
class Window {
 public:
  Window(const wchar_t* cls, const std::wstring& title, DWORD style, DWORD ex_style, int width, int height,
         const std::vector<Control>& controls, int default_id) {
    DeclareDpiAware();
    Register(cls);
    state_.default_id = default_id;
    hwnd_ = CreateWindowExW(ex_style, cls, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state_));
    const double scale = ui::win32::ScaleOf(hwnd_);
    auto px = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
    font_ = ui::win32::CreateUiFont(ui::Sj(kFace), 12, scale);
    large_ = CreateFontW(-px(16), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, W(kFace).c_str());
    for (const Control& c : controls) {
      DWORD style_of = WS_CHILD | WS_VISIBLE | c.style;
      if (std::wstring(c.kind) == L"BUTTON") style_of |= WS_TABSTOP | (c.id == default_id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      else style_of |= SS_NOPREFIX;
      HWND h = CreateWindowExW(0, c.kind, c.text.c_str(), style_of, px(c.x), px(c.y), px(c.w), px(c.h), hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), GetModuleHandleW(nullptr), nullptr);
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(c.large ? large_ : font_), FALSE);
    }
    RECT r{0, 0, px(width), px(height)};
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
                 w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ~Window() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (font_) DeleteObject(font_);
    if (large_) DeleteObject(large_);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Sets a control's text when it differs (no flicker once a second).
  void SetText(int id, const std::wstring& text) {
    if (!hwnd_) return;
    wchar_t buf[256];
    GetDlgItemTextW(hwnd_, id, buf, 256);
    if (text != buf) SetDlgItemTextW(hwnd_, id, text.c_str());
  }
  // Handles the messages that came, then waits up to `wait_ms` for more.
  // The id of a pressed button, or 0.
  int Pump(int wait_ms) {
    MSG msg;
    while (state_.pressed == 0 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that owns the program
        state_.pressed = kIdCancel;
        break;
      }
      if (!hwnd_ || !IsDialogMessageW(hwnd_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (state_.pressed == 0) MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(wait_ms), QS_ALLINPUT,
                                                         MWMO_INPUTAVAILABLE);
    return state_.pressed;
  }

 private:
  State state_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr, large_ = nullptr;
};

// Something from outside: 0 nothing, else how the window ends.
enum class Outside { Nothing, Cancel, Stop };
Outside Look(Interrupts& interrupts) {
  if (interrupts.StopSignal() != 0) return Outside::Stop;
  return interrupts.CancelRequested() ? Outside::Cancel : Outside::Nothing;
}

std::wstring HhMmSs(int64_t ms) {
  // The wall clock's instant in the local zone of the system.
  const int64_t ticks = (ms + 11'644'473'600'000LL) * 10'000;
  FILETIME ft{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  FileTimeToSystemTime(&ft, &utc);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  wchar_t buf[16];
  swprintf(buf, 16, L"%02u:%02u:%02u", local.wHour, local.wMinute, local.wSecond);
  return buf;
}

// Windows gives the first ShowWindow of a process the show command of its
// starter. The editor starts the runner hidden for a test run, which would
// keep the first countdown or waiting window from ever appearing: that
// first call is spent on a window of no use.
void SpendHiddenStartCommand() {
  static bool spent = false;
  if (spent) return;
  spent = true;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  if (!(si.dwFlags & STARTF_USESHOWWINDOW) || si.wShowWindow != SW_HIDE) return;
  HWND spare = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!spare) return;
  ShowWindow(spare, SW_SHOWDEFAULT);
  DestroyWindow(spare);
}

}  // namespace

// Sharp at any scaling: the runner declares itself per-monitor DPI aware
// before its first window (it has no manifest saying so), and each window
// lays itself out for its DPI.
void DeclareDpiAware() {
  static const bool done = [] {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    auto set_context = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2; refused harmlessly when already set.
    if (set_context) set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
    return true;
  }();
  (void)done;
}

CountdownAnswer NativeCountdown::Run(const CountdownRequest& request) {
  const int64_t end = clock_.NowMs() + int64_t{request.seconds} * 1000;
  if (request.seconds <= 0) return CountdownAnswer::Elapsed;
  const std::vector<Control> controls = {
      {L"STATIC", W(request.title), -1, 12, 10, 316, 20, 0, true},
      {L"STATIC", W(request.text), -1, 12, 36, 316, 30},
      {L"STATIC", L"", kIdLeft, 12, 72, 316, 16},
      {L"BUTTON", request.shutdown ? L"今すぐ実行" : L"今すぐ起動", kIdStartNow, 152, 98, 92, 24},
      {L"BUTTON", L"取り消し", kIdCancel, 252, 98, 76, 24},
  };
  // Return goes ahead before a program, but never powers off by mistake.
  Window window(kCountdownClass, W(request.title), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, WS_EX_TOPMOST, 340, 134,
                controls, request.shutdown ? kIdCancel : kIdStartNow);
  if (window.hwnd()) {
    SpendHiddenStartCommand();
    ShowWindow(window.hwnd(), SW_SHOWNORMAL);
    SetForegroundWindow(window.hwnd());
  }
  int64_t shown = -1;
  while (true) {
    switch (Look(interrupts_)) {
      case Outside::Stop: return CountdownAnswer::Interrupted;
      case Outside::Cancel: return CountdownAnswer::Cancel;
      case Outside::Nothing: break;
    }
    const int64_t now = clock_.NowMs();
    const int64_t left_ms = end - now;
    if (left_ms <= 0) return CountdownAnswer::Elapsed;
    const int64_t left = (left_ms + 999) / 1000;
    if (left != shown) {
      shown = left;
      window.SetText(kIdLeft, L"あと " + std::to_wstring(left) + L" 秒");
      if (left <= request.beep_seconds && beep_) beep_();
    }
    switch (window.Pump(ww::NextLookMs(now, end))) {
      case kIdStartNow: return CountdownAnswer::StartNow;
      case kIdCancel: return CountdownAnswer::Cancel;
      default: break;
    }
  }
}

WaitAnswer NativeWaiting::Wait(const WaitRequest& request) {
  const int64_t shown_ms = clock_.NowMs();
  if (ww::Ends(shown_ms, request.at_ms, request.day_start_ms)) return WaitAnswer::Reached;
  const std::vector<Control> controls = {
      {L"STATIC", W(ww::kHeading), -1, 12, 10, 256, 16},
      {L"STATIC", W(ww::kNowCaption), -1, 12, 34, 84, 16},
      {L"STATIC", L"", kIdNow, 100, 34, 168, 16},
      {L"STATIC", W(ww::kStartCaption), -1, 12, 54, 84, 16},
      {L"STATIC", W(request.start_text), kIdStart, 100, 54, 168, 16},
      {L"STATIC", W(ww::kLeftCaption), -1, 12, 74, 84, 16},
      {L"STATIC", L"", kIdLeft, 100, 74, 168, 16},
      {L"BUTTON", W(ww::kStartNow), kIdStartNow, 100, 100, 88, 24},
      {L"BUTTON", W(ww::kCancel), kIdCancel, 196, 100, 72, 24},
  };
  // A window of its own with a minimise box and a place in the task bar:
  // it may wait for hours. No default button: a stray Return must neither
  // start the programs early nor cancel them.
  Window window(kWaitingClass, W(ww::kTitle), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 280, 134,
                controls, 0);
  if (window.hwnd()) {
    SpendHiddenStartCommand();
    ShowWindow(window.hwnd(), request.show == WaitShow::MinimisedFromStart ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  }
  bool minimised_once = false;
  while (true) {
    if (Look(interrupts_) != Outside::Nothing) return WaitAnswer::Interrupted;
    const int64_t now = clock_.NowMs();
    if (ww::Ends(now, request.at_ms, request.day_start_ms)) return WaitAnswer::Reached;
    // Once only: a window the user has brought back stays. Minimised before
    // the texts change, so that a window showing a time is already in the
    // state that time asks for.
    if (!minimised_once && ww::MinimiseDue(request.show, shown_ms, now)) {
      minimised_once = true;
      if (window.hwnd()) ShowWindow(window.hwnd(), SW_MINIMIZE);
    }
    window.SetText(kIdNow, HhMmSs(now));
    window.SetText(kIdLeft, W(ww::LeftText(request.at_ms - now)));
    switch (window.Pump(ww::NextLookMs(now, request.at_ms))) {
      case kIdStartNow: return WaitAnswer::StartNow;
      case kIdCancel: return WaitAnswer::Cancel;
      default: break;
    }
  }
}

}  // namespace runner::win32
