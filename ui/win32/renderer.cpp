/*
 * Keeps the application's forms, controls and timers (the model) and their Win32 windows in step
 * both ways. On the model side, callbacks set on forms, controls, chooser controls and timers call
 * SyncForm, Sync and SyncChooser. Each of these compares a window with the model and changes only
 * what differs. A form's window and its children are built lazily by Build, when the form is first
 * shown or a handle is asked for. On the screen side, FormProc and a subclass on every child turn
 * notifications, mouse messages and key messages into model gestures run through Enter, then sync
 * back so that refused changes show as the model holds them. While syncing_ is set, notifications
 * caused by the renderer's own changes are not reported as input.
 */
#include "ui/win32/renderer.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

#include "ui/chooser_controls.h"
#include "ui/text.h"
#include "ui/win32/win32_ui.h"

namespace ui::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"SeForm";

// The renderer whose timers tick (one per program).
Renderer*& current() {
  // TimerProc is a plain callback with no user data, so it finds its renderer here. The
  // constructor sets this last, and the destructor clears it only if it still points to that
  // renderer.
  static Renderer* r = nullptr;
  return r;
}

// One per chooser control, kept in FormView::chooser and made on first use.
struct ChooserState {
  // Starts at the largest value, so the first sync counts as a new generation unless the model
  // reports that very value.
  std::uint64_t generation = ~std::uint64_t{0};
  // Maps each node to its tree item. A rebuild clears and refills it, and lazy expansion adds to
  // it.
  std::map<const ui::DirectoryOutline::Node*, HTREEITEM> items;  // folder tree
  // LVN_GETDISPINFOW hands the list view a pointer into this string, so the string must outlive
  // the notification handler; each request is answered before the next one comes.
  std::wstring text;                                             // file list: the name being shown
  int list_height = 0;  // drive box: the height asked for (its window is as high as the closed box)
};

}  // namespace

// One per built form, owned through a raw pointer in views_ and deleted by the destructor. Its
// address is stored in the form window's user data and in every child's subclass data, so it lives
// on the heap and never moves.
struct Renderer::FormView {
  Renderer* renderer = nullptr;
  ui::Form* form = nullptr;
  HWND hwnd = nullptr;
  HWND tooltip = nullptr;  // made for the first control with a hint
  double scale = 1.0;
  // Set on the first visible sync, so the window is centred only once; later moves by the user
  // stay.
  bool placed = false;
  // Compared with the form's show_count. Each new count shows the window once more and brings it
  // to the front.
  int shown_count = 0;
  // handles and controls mirror each other: the first maps model to window, the second maps window
  // to model. Tab sheets appear in neither.
  std::map<const ui::Control*, HWND> handles;
  std::map<HWND, ui::Control*> controls;
  std::map<const ui::Control*, ChooserState> chooser;
  ui::Control* in_mouse_up = nullptr;  // BN_CLICKED during a mouse release is no keyboard toggle
};

namespace {

// WindowOrder leaves these out of the tab chain but still visits their children. Group boxes and
// tab controls are added at the end; tab sheets never get a window.
bool IsContainer(ui::Kind k) { return k == ui::Kind::GroupBox || k == ui::Kind::PageControl || k == ui::Kind::TabSheet; }

// The colour behind a control: a tab page's inside a page, else the form's.
int BackgroundColour(const ui::Control& c) {
  // Any tab sheet among the ancestors decides, however deep the nesting.
  for (const ui::Control* p = c.parent(); p; p = p->parent()) {
    if (p->kind() == ui::Kind::TabSheet) return COLOR_WINDOW;
  }
  return COLOR_BTNFACE;
}

// Controls that grow to their text, so that nothing is cut (the form's
// places were made for "ＭＳ Ｐゴシック", whose replacement may run wider).
bool GrowsToText(ui::Kind k) {
  // Only these kinds are widened by Bounds, and only labels are made taller as well.
  return k == ui::Kind::Label || k == ui::Kind::CheckBox || k == ui::Kind::RadioButton;
}

ui::MouseButton ButtonOf(UINT msg) {
  // Every message other than a right or middle one counts as Left, including all the WM_LBUTTON
  // messages.
  switch (msg) {
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return ui::MouseButton::Right;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return ui::MouseButton::Middle;
    default: return ui::MouseButton::Left;
  }
}

std::wstring WindowText(HWND hwnd) {
  // One extra character makes room for the terminator. The string is then cut to the count
  // actually copied, so empty text gives an empty string.
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(hwnd, s.data(), static_cast<int>(s.size()))));
  return s;
}

void RegisterFormClass() {
  // The first call registers the class; every later call returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  // The large icon is resource 1 of the executable.
  wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  // The caption's own size from the icon file, not shrunk from the large one.
  wc.hIconSm = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
}

}  // namespace

// --- Life -----------------------------------------------------------------------------

Renderer::Renderer(ui::Application& app) : app_(app) {
  // The class must exist before Build makes the first form window.
  RegisterFormClass();
  // WM_QUIT wakes Run even while it waits in GetMessageW. A message dialog's own loop posts it
  // again after ending.
  app_.on_terminate = [] { PostQuitMessage(0); };
  for (ui::Form* form : app_.forms()) {
    form->on_changed = [this](ui::Form& f) { SyncForm(f); };
    for (ui::Timer* timer : form->timers()) {
      // Remembered so the destructor can clear each timer's callback.
      hooked_timers_.push_back(timer);
      // Any Win32 timer already serving this model timer is killed first. This way a new interval
      // or a disable never leaves two timers, or a stale one, ticking.
      auto start = [this, timer] {
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
          if (it->second == timer) {
            KillTimer(nullptr, it->first);
            timers_.erase(it);
            break;
          }
        }
        if (!timer->enabled()) return;
        // Thread timers: their ticks arrive through every message loop,
        // a message dialog's included.
        const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(timer->interval_ms()), TimerProc);
        // A zero id means SetTimer failed, and that model timer then never ticks.
        if (id) timers_[id] = timer;
      };
      // Runs at construction, so an enabled timer ticks before any form is shown.
      start();
      // The lambda keeps the last period and state it saw. A notification about anything else
      // changes neither and does nothing, while disabling and then enabling again restarts the
      // timer each time.
      timer->on_changed = [this, timer, start, period = timer->interval_ms(), on = timer->enabled()](ui::Timer& t) mutable {
        // Only a real change of period or state restarts the clock.
        if (t.interval_ms() == period && t.enabled() == on) return;
        period = t.interval_ms();
        on = t.enabled();
        start();
      };
    }
  }
  // Set last, so TimerProc sees this renderer only once every timer has been hooked.
  current() = this;
}

Renderer::~Renderer() {
  // From here on Sync, SyncChooser, SyncForm and Enter return at once, because DestroyWindow below
  // still sends notifications and the model may still call back.
  shutting_down_ = true;
  app_.on_terminate = nullptr;
  // Callbacks are cleared so that a model outliving the renderer never calls into a deleted
  // object.
  for (ui::Timer* timer : hooked_timers_) timer->on_changed = nullptr;
  for (auto& [id, timer] : timers_) KillTimer(nullptr, id);
  timers_.clear();
  for (auto& [form, view] : views_) {
    for (ui::Control* c : form->controls()) {
      c->on_changed = nullptr;
      if (auto* d = dynamic_cast<ui::DriveComboBox*>(c)) d->on_view_changed = nullptr;
      if (auto* t = dynamic_cast<ui::DirectoryOutline*>(c)) t->on_view_changed = nullptr;
      if (auto* l = dynamic_cast<ui::FileListBox*>(c)) l->on_view_changed = nullptr;
    }
    // The window is destroyed before the view is deleted, because the children's subclass
    // procedures read the view until WM_NCDESTROY.
    if (view->hwnd) DestroyWindow(view->hwnd);
    delete view;
  }
  // Fonts are deleted only after every window that used them is gone.
  for (auto& [key, font] : fonts_) DeleteObject(font);
  for (ui::Form* form : app_.forms()) form->on_changed = nullptr;
  if (current() == this) current() = nullptr;
}

void Renderer::Enter(const std::function<void()>& gesture) {
  // Every screen gesture reaches the model through app_.Dispatch. After shutdown starts, gestures
  // are dropped.
  if (shutting_down_) return;
  app_.Dispatch(gesture);
}

void CALLBACK Renderer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  Renderer* r = current();
  if (!r) return;
  auto it = r->timers_.find(id);
  // A killed timer may still have a WM_TIMER queued; its id is gone from the map, so the tick is
  // ignored.
  if (it == r->timers_.end()) return;
  ui::Timer* timer = it->second;
  r->Enter([timer] { timer->Tick(); });
}

void Renderer::ShowMainForm() {
  // Does nothing when the application has no main form.
  if (ui::Form* main = app_.main_form()) main->Show();
}

int Renderer::Run() {
  MSG msg;
  // The model's terminated flag is checked after each message. WM_QUIT or a GetMessageW error also
  // ends the loop, and the result is always 0.
  while (!app_.terminated()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    if (PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

bool Renderer::PreTranslate(MSG& msg) {
  // GA_ROOT turns a child's message into its form window, which is what views_ holds.
  HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  for (auto& [form, view] : views_) {
    if (view->hwnd != top) continue;
    // F5 goes to the model before the dialog manager or the focused control sees it. A disabled
    // form gets none.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F5 && form->enabled()) {
      ui::Form* f = form;
      Enter([f] { f->KeyDown(ui::Key::F5); });
      return true;
    }
    // Other messages for a form window go through IsDialogMessageW for Tab, arrows and mnemonics.
    // True means it consumed the message.
    return IsDialogMessageW(view->hwnd, &msg) != 0;
  }
  return false;
}

// Both accessors build the form on demand, so asking for a handle can create a hidden window.
// Handle gives null for a tab sheet or a control whose window failed.
HWND Renderer::Window(ui::Form& form) { return Build(form).hwnd; }

HWND Renderer::Handle(ui::Control& control) {
  FormView& view = Build(control.form());
  auto it = view.handles.find(&control);
  return it == view.handles.end() ? nullptr : it->second;
}

// --- Building ---------------------------------------------------------------------------

Renderer::FormView& Renderer::Build(ui::Form& form) {
  // The map entry is made here. A view whose window does not exist is rebuilt in the same struct,
  // so pointers to it stay valid.
  FormView*& slot = views_[&form];
  if (slot && slot->hwnd) return *slot;
  if (!slot) slot = new FormView;
  FormView& view = *slot;
  view.renderer = this;
  view.form = &form;

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  view.hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Wide(form.caption()).c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, form.width(), form.height(), nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
  // The user data is stored before the procedure is swapped, so FormProc finds the view on its
  // very first message. Messages during CreateWindowExW went to DefWindowProcW.
  SetWindowLongPtrW(view.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&view));
  SetWindowLongPtrW(view.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormProc));
  view.scale = ScaleOf(view.hwnd);
  // The outer size the form gives, frame included, at this window's DPI.
  const int width = static_cast<int>(form.width() * view.scale + 0.5);
  const int height = static_cast<int>(form.height() * view.scale + 0.5);
  RECT made{};
  GetWindowRect(view.hwnd, &made);
  if (made.right - made.left != width || made.bottom - made.top != height) {
    SetWindowPos(view.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Made in their window order, so that the tab order needs no moves; the
  // tab controls first (their pages' controls are placed in their display
  // area), then moved under everything.
  std::vector<ui::Control*> order = WindowOrder(form);
  // Tab controls move to the front with everything else kept in order, so they exist before their
  // pages' controls need TCM_ADJUSTRECT from them in PlaceOf.
  std::stable_partition(order.begin(), order.end(), [](ui::Control* c) { return c->kind() == ui::Kind::PageControl; });
  for (ui::Control* control : order) {
    HWND h = Create(*control, view);
    // Tab sheets and failed windows get no entry in either map.
    if (!h) continue;
    view.handles[control] = h;
    view.controls[h] = control;
    // Subclass id 1 carries the view pointer. ControlProc removes the subclass at WM_NCDESTROY.
    SetWindowSubclass(h, ControlProc, 1, reinterpret_cast<DWORD_PTR>(&view));
    control->on_changed = [this](ui::Control& c) { Sync(c); };
    if (control->kind() == ui::Kind::UpDown) {
      // One tooltip window per form, made when the first up-down control is created.
      if (!view.tooltip) {
        view.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                       0, 0, 0, 0, view.hwnd, nullptr, nullptr, nullptr);
      }
      TTTOOLINFOW ti{sizeof ti};
      // TTF_IDISHWND makes uId the control's window, and TTF_SUBCLASS lets the tooltip watch that
      // window's mouse messages itself.
      ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      ti.hwnd = view.hwnd;
      ti.uId = reinterpret_cast<UINT_PTR>(h);
      std::wstring hint = Wide(control->hint());
      ti.lpszText = hint.data();
      SendMessageW(view.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
  }
  // Set for every chooser of the form, with or without a window; SyncChooser returns when it finds
  // no handle.
  for (ui::Control* control : form.controls()) {
    switch (control->kind()) {
      case ui::Kind::DriveComboBox:
        static_cast<ui::DriveComboBox*>(control)->on_view_changed = [this, control] { SyncChooser(*control); };
        break;
      case ui::Kind::DirectoryOutline:
        static_cast<ui::DirectoryOutline*>(control)->on_view_changed = [this, control] { SyncChooser(*control); };
        break;
      case ui::Kind::FileListBox:
        static_cast<ui::FileListBox*>(control)->on_view_changed = [this, control] { SyncChooser(*control); };
        break;
      default:
        break;
    }
  }
  // Tab controls go under all siblings so they never cover the controls of their pages;
  // WindowOrder also puts them last.
  for (ui::Control* control : order) {
    if (control->kind() != ui::Kind::PageControl || !view.handles.count(control)) continue;
    SetWindowPos(view.handles.at(control), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // While this is set, Sync skips the text, font and read-only work that Create has already done,
  // and only places, enables and shows.
  just_made_ = true;
  Layout(view);
  just_made_ = false;
  // The tab order is set after layout. SyncForm then shows the window if the form is visible.
  ApplyTabOrder(view);
  SyncForm(form);
  return view;
}

HWND Renderer::Create(ui::Control& control, FormView& view) {
  const wchar_t* cls = nullptr;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD ex = 0;
  // A negative tab order means no tab stop.
  if (control.tab_order() >= 0) style |= WS_TABSTOP;
  switch (control.kind()) {
    case ui::Kind::Button: cls = L"BUTTON"; style |= BS_PUSHBUTTON; break;
    case ui::Kind::Label: cls = L"STATIC"; style |= SS_LEFT | SS_NOPREFIX; break;
    case ui::Kind::GroupBox: cls = L"BUTTON"; style |= BS_GROUPBOX; break;
    case ui::Kind::PageControl: cls = WC_TABCONTROLW; break;
    case ui::Kind::TabSheet: return nullptr;  // a page of its tab control
    case ui::Kind::Edit:
      cls = L"EDIT";
      style |= ES_AUTOHSCROLL;
      if (static_cast<ui::Edit&>(control).read_only()) style |= ES_READONLY;
      ex = WS_EX_CLIENTEDGE;
      break;
    // The state comes from the model only: no automatic toggling.
    case ui::Kind::CheckBox: cls = L"BUTTON"; style |= BS_CHECKBOX; break;
    case ui::Kind::RadioButton: cls = L"BUTTON"; style |= BS_RADIOBUTTON; break;
    // UDS_ARROWKEYS lets the control step on arrow keys while it has the focus.
    case ui::Kind::UpDown: cls = UPDOWN_CLASSW; style |= UDS_ARROWKEYS; break;
    // The window's height is that of its dropped list (see Bounds); the closed box follows the
    // font.
    case ui::Kind::DriveComboBox: cls = WC_COMBOBOXW; style |= CBS_DROPDOWNLIST | WS_VSCROLL; break;
    case ui::Kind::DirectoryOutline:
      cls = WC_TREEVIEWW;
      style |= TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
      ex = WS_EX_CLIENTEDGE;
      break;
    case ui::Kind::FileListBox:
      // A virtual list: the names stay in the model, rows are drawn on demand.
      cls = WC_LISTVIEWW;
      style |= LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
      ex = WS_EX_CLIENTEDGE;
      break;
  }
  // Made as the model has it (text, place, font, shown or not), so that the
  // first synchronisation finds nothing left to change.
  std::wstring text;
  switch (control.kind()) {
    case ui::Kind::Button: case ui::Kind::Label: case ui::Kind::GroupBox:
    case ui::Kind::Edit: case ui::Kind::CheckBox: case ui::Kind::RadioButton:
      text = Wide(control.caption());
      break;
    default:
      break;
  }
  // Visibility and enabled state are set at creation, so the first Sync finds nothing to change.
  if (ShownOnScreen(control)) style |= WS_VISIBLE;
  if (!EnabledOnScreen(control)) style |= WS_DISABLED;
  const RECT r = Bounds(control, view);
  HWND h = CreateWindowExW(ex, cls, text.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, view.hwnd,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!h) return nullptr;
  // The height asked for is recorded here, because the window itself reports only the closed box's
  // height.
  if (control.kind() == ui::Kind::DriveComboBox) view.chooser[&control].list_height = r.bottom - r.top;
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control, view)), FALSE);
  // Margins are zero from the start; Sync explains why they are cleared again after a font change.
  if (control.kind() == ui::Kind::Edit) SendMessageW(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  if (control.kind() == ui::Kind::PageControl) {
    auto& pc = static_cast<ui::PageControl&>(control);
    int i = 0;
    for (ui::TabSheet* page : pc.pages()) {
      std::wstring text = Wide(page->caption());
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      // Tabs are inserted in page order, so a tab's index equals the page's index in pages().
      SendMessageW(h, TCM_INSERTITEMW, i++, reinterpret_cast<LPARAM>(&item));
    }
  } else if (control.kind() == ui::Kind::UpDown) {
    // The position sits mid-range, so neither arrow reaches a limit. OnNotify cancels every move,
    // so the position stays at 500.
    SendMessageW(h, UDM_SETRANGE32, 0, 1000);
    SendMessageW(h, UDM_SETPOS32, 0, 500);
  } else if (control.kind() == ui::Kind::FileListBox) {
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH;
    // The starting width; SyncChooser widens the column to the client width on every sync.
    col.cx = 100;
    SendMessageW(h, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    SendMessageW(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  }
  return h;
}

HFONT Renderer::FontFor(const ui::Control& control, FormView& view) {
  // The control's height is used if set, else the form's, else 12. The face is always the form's.
  int height = control.font_height() > 0 ? control.font_height() : view.form->font_height();
  if (height <= 0) height = 12;
  // One font per face, size and DPI for all windows, made once.
  HFONT& font = fonts_[FontKey{view.form->font_name(), height, static_cast<int>(view.scale * 96 + 0.5)}];
  if (!font) font = CreateUiFont(view.form->font_name(), height, view.scale);
  return font;
}

// Where a control lies in its form's client area, in this window's pixels.
RECT Renderer::PlaceOf(const ui::Control& control, const FormView& view) const {
  const double s = view.scale;
  int x = 0, y = 0;
  // Ancestor offsets are summed in model units and scaled once at the end. For example, a control
  // at left 10 inside a group box at left 20 at scale 1.5 lands at 45.
  for (const ui::Control* p = control.parent(); p; p = p->parent()) {
    if (p->kind() == ui::Kind::TabSheet) {
      // A page's controls lie in its tab control's display area.
      const ui::Control* pc = p->parent();
      // A tab sheet's own rect is ignored and replaced by its tab control's display-area origin,
      // turned back into model units. If the tab control has no window, no offset is added.
      auto it = pc ? view.handles.find(pc) : view.handles.end();
      if (it != view.handles.end()) {
        RECT r{0, 0, static_cast<LONG>(pc->rect().width * s), static_cast<LONG>(pc->rect().height * s)};
        SendMessageW(it->second, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        x += static_cast<int>(r.left / s + 0.5);
        y += static_cast<int>(r.top / s + 0.5);
      }
    } else {
      x += p->rect().left;
      y += p->rect().top;
    }
  }
  const ui::Rect& r = control.rect();
  RECT out;
  out.left = static_cast<LONG>((x + r.left) * s + 0.5);
  out.top = static_cast<LONG>((y + r.top) * s + 0.5);
  out.right = static_cast<LONG>((x + r.left + r.width) * s + 0.5);
  out.bottom = static_cast<LONG>((y + r.top + r.height) * s + 0.5);
  return out;
}

bool Renderer::EnabledOnScreen(const ui::Control& control) const {
  // A control is enabled on screen only if it and every ancestor are enabled. The form's own
  // enabled state is applied to its window in SyncForm.
  for (const ui::Control* c = &control; c; c = c->parent()) {
    if (!c->enabled()) return false;
  }
  return true;
}

bool Renderer::ShownOnScreen(const ui::Control& control) const {
  // A control is hidden if it or any ancestor is hidden, or if any ancestor tab sheet is not its
  // tab control's active page.
  for (const ui::Control* c = &control; c; c = c->parent()) {
    if (!c->visible()) return false;
    if (c->kind() == ui::Kind::TabSheet) {
      auto* pc = static_cast<const ui::PageControl*>(c->parent());
      if (pc && pc->active_page() != c) return false;
    }
  }
  return true;
}

void Renderer::Layout(FormView& view) {
  // Each control once: none needs its children done again.
  const bool was = whole_form_;
  // whole_form_ stops Sync from recursing into pages and group boxes, since this loop reaches
  // every control anyway. The old value is restored so that nested calls keep theirs.
  whole_form_ = true;
  for (ui::Control* c : view.form->controls()) Sync(*c);
  whole_form_ = was;
}

std::vector<ui::Control*> Renderer::WindowOrder(const ui::Form& form) {
  // Children of one parent in their tab order (others after, in creation
  // order), each followed by its own children: the window order, which is
  // the order the dialog manager's Tab follows.
  std::vector<ui::Control*> chain;
  std::function<void(const std::vector<ui::Control*>&)> visit = [&](const std::vector<ui::Control*>& level) {
    std::vector<ui::Control*> ordered(level.begin(), level.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](ui::Control* a, ui::Control* b) {
      // Negative orders sort as INT_MAX, after all set ones, and the stable sort keeps ties in
      // creation order. For example, orders 2, -1, 0 give 0, 2, -1.
      return (a->tab_order() < 0 ? INT_MAX : a->tab_order()) < (b->tab_order() < 0 ? INT_MAX : b->tab_order());
    });
    for (ui::Control* c : ordered) {
      // Containers are skipped here but still descended into; their children follow in the chain.
      if (!IsContainer(c->kind())) chain.push_back(c);
      visit(c->children());
    }
  };
  std::vector<ui::Control*> top;
  for (ui::Control* c : form.controls()) {
    // Controls with no parent start the walk; the rest are reached through them.
    if (!c->parent()) top.push_back(c);
  }
  visit(top);
  // Frames under everything they hold: group boxes next, the tab control
  // at the bottom (it would cover a group box on its page).
  for (ui::Control* c : form.controls()) {
    if (c->kind() == ui::Kind::GroupBox) chain.push_back(c);
  }
  for (ui::Control* c : form.controls()) {
    if (c->kind() == ui::Kind::PageControl) chain.push_back(c);
  }
  return chain;
}

void Renderer::ApplyTabOrder(FormView& view) {
  // Controls already in this order (as they were made) are left where they are.
  HWND after = HWND_TOP;
  for (ui::Control* c : WindowOrder(*view.form)) {
    auto it = view.handles.find(c);
    if (it == view.handles.end()) continue;
    const HWND h = it->second;
    const HWND now_after = after == HWND_TOP ? GetWindow(view.hwnd, GW_CHILD) : GetWindow(after, GW_HWNDNEXT);
    // A window is moved only when it is not already next, so an order already in place costs no
    // SetWindowPos calls.
    if (now_after != h) SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = h;
  }
}

// --- Model to screen ---------------------------------------------------------------------

void Renderer::Sync(ui::Control& control) {
  // A form not built yet is skipped; Build syncs every control when it makes the window.
  if (shutting_down_) return;
  auto vit = views_.find(&control.form());
  if (vit == views_.end() || !vit->second->hwnd) return;
  FormView& view = *vit->second;
  // A tab sheet has no window. Outside a whole-form pass, syncing it means syncing its children,
  // whose visibility depends on it.
  if (control.kind() == ui::Kind::TabSheet) {
    // A page's caption is its tab's; its visibility is its controls'.
    if (!whole_form_) {
      for (ui::Control* c : control.children()) Sync(*c);
    }
    return;
  }
  auto hit = view.handles.find(&control);
  if (hit == view.handles.end()) return;
  HWND h = hit->second;
  // Saved and restored rather than cleared, because Sync nests through pages, group boxes and
  // SyncChooser.
  const bool was = syncing_;
  syncing_ = true;

  // A control just made has the model's text, font and read-only state.
  HFONT font = FontFor(control, view);
  // The font is sent only when it differs from what the window reports.
  if (!just_made_ && reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)) != font) {
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Narrow fields (a time in 40 pixels) keep their whole text: the sunken
    // edge's own inner pixel is the only margin (a new font resets them).
    if (control.kind() == ui::Kind::Edit) SendMessageW(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  }
  const std::wstring caption = Wide(control.caption());
  switch (control.kind()) {
    case ui::Kind::Button:
    case ui::Kind::Label:
    case ui::Kind::GroupBox:
      if (!just_made_ && WindowText(h) != caption) SetWindowTextW(h, caption.c_str());
      break;
    case ui::Kind::Edit: {
      if (just_made_) break;
      auto& model = static_cast<ui::Edit&>(control);
      // The read-only state is sent on every sync outside creation.
      SendMessageW(h, EM_SETREADONLY, model.read_only(), 0);
      if (WindowText(h) != caption) {
        // The selection is kept and clamped to the new length; 5..8 with a new text of length 6
        // becomes 5..6. The EN_CHANGE that SetWindowTextW causes is ignored because syncing_ is
        // set.
        DWORD start = 0, end = 0;
        SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        SetWindowTextW(h, caption.c_str());
        const DWORD n = static_cast<DWORD>(caption.size());
        SendMessageW(h, EM_SETSEL, std::min(start, n), std::min(end, n));
      }
      break;
    }
    case ui::Kind::CheckBox:
    case ui::Kind::RadioButton: {
      if (!just_made_ && WindowText(h) != caption) SetWindowTextW(h, caption.c_str());
      const bool checked = static_cast<ui::ToggleControl&>(control).checked();
      // The check is sent only when it differs, since the boxes never toggle themselves.
      if ((SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) != checked) {
        SendMessageW(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      break;
    }
    case ui::Kind::PageControl: {
      auto& pc = static_cast<ui::PageControl&>(control);
      const auto& pages = pc.pages();
      int i = 0;
      for (ui::TabSheet* page : pages) {
        // Tab captions are rewritten only after creation, because Create inserted them already.
        if (just_made_) break;
        std::wstring text = Wide(page->caption());
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(h, TCM_SETITEMW, i++, reinterpret_cast<LPARAM>(&item));
      }
      auto it = std::find(pages.begin(), pages.end(), pc.active_page());
      // An active page not found among the pages gives -1, which clears the tab selection.
      const int index = it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
      if (SendMessageW(h, TCM_GETCURSEL, 0, 0) != index) {
        SendMessageW(h, TCM_SETCURSEL, index, 0);
      }
      break;
    }
    // view.tooltip exists here, because Build made it for the first up-down control.
    case ui::Kind::UpDown: {
      if (just_made_) break;
      std::wstring hint = Wide(control.hint());
      TTTOOLINFOW ti{sizeof ti};
      ti.hwnd = view.hwnd;
      ti.uId = reinterpret_cast<UINT_PTR>(h);
      ti.lpszText = hint.data();
      SendMessageW(view.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
      break;
    }
    case ui::Kind::DriveComboBox:
    case ui::Kind::DirectoryOutline:
    case ui::Kind::FileListBox:
    case ui::Kind::TabSheet:
      break;
  }

  const RECT r = Bounds(control, view);
  RECT now{};
  GetWindowRect(h, &now);
  // The window's screen rect is mapped to the form's client coordinates through its two corner
  // points.
  MapWindowPoints(HWND_DESKTOP, view.hwnd, reinterpret_cast<POINT*>(&now), 2);
  // For the drive box, the recorded list height stands in for the window's height, which is only
  // the closed box's; otherwise every sync would resize it.
  int* list_height = control.kind() == ui::Kind::DriveComboBox ? &view.chooser[&control].list_height : nullptr;
  const int now_height = list_height ? *list_height : now.bottom - now.top;
  if (now.left != r.left || now.top != r.top || now.right - now.left != r.right - r.left ||
      now_height != r.bottom - r.top) {
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (list_height) *list_height = r.bottom - r.top;
  }
  const bool enabled = EnabledOnScreen(control);
  if ((IsWindowEnabled(h) != 0) != enabled) EnableWindow(h, enabled);
  // The control's own visibility (its form may still be hidden).
  const bool shown = ShownOnScreen(control);
  // SW_SHOWNA shows a control without activating it.
  if (((GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0) != shown) ShowWindow(h, shown ? SW_SHOWNA : SW_HIDE);
  // Selecting another tab needs every page synced, so the old page's controls hide and the new
  // page's show.
  if (control.kind() == ui::Kind::PageControl && !whole_form_) {
    // Another page: its controls show, the others' hide.
    for (ui::TabSheet* page : static_cast<ui::PageControl&>(control).pages()) Sync(*page);
  }
  if (control.kind() == ui::Kind::GroupBox && !whole_form_) {
    for (ui::Control* c : control.children()) Sync(*c);
  }
  // syncing_ is restored before SyncChooser, which saves and sets it on its own.
  if (control.kind() == ui::Kind::DriveComboBox || control.kind() == ui::Kind::DirectoryOutline ||
      control.kind() == ui::Kind::FileListBox) {
    syncing_ = was;
    SyncChooser(control);
    return;
  }
  syncing_ = was;
}

// Where a control lies in its form's client area and how big it is: its
// place, grown to its text where it grows.
RECT Renderer::Bounds(const ui::Control& control, FormView& view) {
  // Controls that grow to text only get wider (and labels taller), never smaller. A 60-pixel place
  // whose text needs 72 becomes 72.
  RECT r = PlaceOf(control, view);
  if (GrowsToText(control.kind())) {
    const SIZE need = TextRoom(control, view);
    r.right = std::max<LONG>(r.right, r.left + need.cx);
    if (control.kind() == ui::Kind::Label) r.bottom = std::max<LONG>(r.bottom, r.top + need.cy);
  }
  // A drop-down list's height is its list's; the closed box is sized by the font.
  if (control.kind() == ui::Kind::DriveComboBox) r.bottom = r.top + static_cast<int>(200 * view.scale);
  return r;
}

// The size a label, check box or radio button needs for its whole text
// (measured on its form's window, so also before the control exists).
SIZE Renderer::TextRoom(const ui::Control& control, FormView& view) {
  // DT_CALCRECT without DT_WORDBREAK measures one unwrapped line. The measurement uses the form
  // window's DC, so it also works before the control exists.
  const std::wstring text = Wide(control.caption());
  HDC dc = GetDC(view.hwnd);
  HGDIOBJ old = SelectObject(dc, FontFor(control, view));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(view.hwnd, dc);
  SIZE need{r.right, r.bottom};
  if (control.kind() != ui::Kind::Label) {
    // The box or circle and the gap before the text.
    need.cx += static_cast<LONG>(19 * view.scale + 0.5);
  }
  return need;
}

// Called from Sync and from the choosers' own view callbacks. It works per kind and, like Sync,
// changes only what differs.
void Renderer::SyncChooser(ui::Control& control) {
  if (shutting_down_) return;
  auto vit = views_.find(&control.form());
  if (vit == views_.end() || !vit->second->hwnd) return;
  FormView& view = *vit->second;
  auto hit = view.handles.find(&control);
  if (hit == view.handles.end()) return;
  HWND h = hit->second;
  ChooserState& st = view.chooser[&control];
  const bool was = syncing_;
  syncing_ = true;
  switch (control.kind()) {
    case ui::Kind::DriveComboBox: {
      auto& model = static_cast<ui::DriveComboBox&>(control);
      const int n = static_cast<int>(SendMessageW(h, CB_GETCOUNT, 0, 0));
      // Drives are compared entry by entry, and the list is rebuilt only when they differ, so an
      // open list is not reset for nothing.
      bool same = n == static_cast<int>(model.drives().size());
      for (int i = 0; same && i < n; ++i) {
        wchar_t buf[MAX_PATH] = {};
        SendMessageW(h, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
        same = Wide(model.drives()[i]) == buf;
      }
      if (!same) {
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (const std::string& d : model.drives()) {
          SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(d).c_str()));
        }
      }
      // Index -1 clears the selection.
      if (SendMessageW(h, CB_GETCURSEL, 0, 0) != model.item_index()) SendMessageW(h, CB_SETCURSEL, model.item_index(), 0);
      break;
    }
    case ui::Kind::DirectoryOutline: {
      auto& model = static_cast<ui::DirectoryOutline&>(control);
      // Rebuilt whole: the folders read so far, opened along the way to the
      // selected one; a folder not read yet shows a button to open it.
      std::set<const ui::DirectoryOutline::Node*> open;
      // Expanded folders are kept only within one generation. After a new generation, only the
      // path to the selected folder is opened.
      if (st.generation == model.generation()) {
        for (auto& [node, item] : st.items) {
          if (SendMessageW(h, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) {
            open.insert(node);
          }
        }
      }
      for (const auto* n = model.selected(); n; n = n->parent) {
        // The selected folder's ancestors are opened, but not the folder itself.
        if (n != model.selected()) open.insert(n);
      }
      st.generation = model.generation();
      // Redraw is off while the tree is rebuilt. syncing_ is still set, so the expand and
      // selection notifications this causes are not reported as input.
      SendMessageW(h, WM_SETREDRAW, FALSE, 0);
      SendMessageW(h, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
      st.items.clear();
      std::function<void(const ui::DirectoryOutline::Node&, HTREEITEM)> add =
          [&](const ui::DirectoryOutline::Node& node, HTREEITEM parent) {
            std::wstring text = Wide(node.name);
            TVINSERTSTRUCTW ins{};
            ins.hParent = parent;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
            ins.item.pszText = text.data();
            // Each item keeps its node's address; OnNotify reads it back, so nodes must stay valid
            // while their items exist.
            ins.item.lParam = reinterpret_cast<LPARAM>(&node);
            // An unread folder always gets an expand button, so opening it can read it lazily. A
            // read folder with no children gets none.
            ins.item.cChildren = (!node.read || !node.children.empty()) ? 1 : 0;
            HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(h, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
            st.items[&node] = item;
            for (const auto& child : node.children) add(*child, item);
          };
      add(model.root(), TVI_ROOT);
      // Folders are expanded only after the whole tree is inserted, so every item exists.
      for (const auto* n : open) {
        auto it = st.items.find(n);
        if (it != st.items.end()) SendMessageW(h, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(it->second));
      }
      auto sel = st.items.find(model.selected());
      if (sel != st.items.end()) SendMessageW(h, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(sel->second));
      SendMessageW(h, WM_SETREDRAW, TRUE, 0);
      // Scrolled to the selected folder once the tree draws again.
      if (sel != st.items.end()) SendMessageW(h, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(sel->second));
      InvalidateRect(h, nullptr, TRUE);
      break;
    }
    case ui::Kind::FileListBox: {
      auto& model = static_cast<ui::FileListBox&>(control);
      RECT cr{};
      GetClientRect(h, &cr);
      // The only column spans the client width, so full-row selection covers the whole row.
      SendMessageW(h, LVM_SETCOLUMNWIDTH, 0, cr.right - cr.left);
      // The item count changes only with a new generation. Rows are fetched later through
      // LVN_GETDISPINFOW.
      if (st.generation != model.generation()) {
        st.generation = model.generation();
        SendMessageW(h, LVM_SETITEMCOUNT, model.items().size(), 0);
        InvalidateRect(h, nullptr, TRUE);
      }
      // This gives the first selected row, or -1 when none is selected.
      const int shown = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      if (shown != model.item_index()) {
        LVITEMW clear{};
        clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Index -1 applies to every row; with state 0, it clears selection and focus everywhere.
        SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
        if (model.item_index() >= 0) {
          LVITEMW set{};
          set.state = set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
          SendMessageW(h, LVM_SETITEMSTATE, model.item_index(), reinterpret_cast<LPARAM>(&set));
          SendMessageW(h, LVM_ENSUREVISIBLE, model.item_index(), FALSE);
        }
      }
      break;
    }
    default:
      break;
  }
  syncing_ = was;
}

void Renderer::SyncForm(ui::Form& form) {
  // Uses the same guard as Sync.
  if (shutting_down_) return;
  auto it = views_.find(&form);
  const bool built = it != views_.end() && it->second->hwnd;
  if (!built) {
    if (!form.visible()) return;  // built when first shown
    Build(form);                  // ends in SyncForm again
    return;
  }
  FormView& view = *it->second;
  const std::wstring caption = Wide(form.caption());
  if (WindowText(view.hwnd) != caption) SetWindowTextW(view.hwnd, caption.c_str());
  // The form's enabled state is set on its window here; EnabledOnScreen does not include it.
  if ((IsWindowEnabled(view.hwnd) != 0) != form.enabled()) EnableWindow(view.hwnd, form.enabled());
  if (!form.visible()) {
    ShowWindow(view.hwnd, SW_HIDE);
    return;
  }
  // The window is centred once on the primary monitor's work area. MonitorFromPoint at 0,0 picks
  // that monitor.
  if (!view.placed) {
    view.placed = true;
    RECT wr{};
    GetWindowRect(view.hwnd, &wr);
    MONITORINFO mi{sizeof mi};
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT& a = mi.rcWork;
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    SetWindowPos(view.hwnd, nullptr, a.left + (a.right - a.left - w) / 2, a.top + (a.bottom - a.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A new Show call raises the window. A form that is merely visible while its window is hidden is
  // shown without being raised.
  if (view.shown_count != form.show_count()) {
    view.shown_count = form.show_count();
    ShowWindow(view.hwnd, SW_SHOW);
    // Showing activates it; only a window that did not come to the front
    // (another process's has the focus) is asked to.
    if (GetForegroundWindow() != view.hwnd) {
      SetForegroundWindow(view.hwnd);
      BringWindowToTop(view.hwnd);
    }
  } else if (!IsWindowVisible(view.hwnd)) {
    ShowWindow(view.hwnd, SW_SHOW);
  }
}

// --- Screen to model -------------------------------------------------------------------------

LRESULT CALLBACK Renderer::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* view = reinterpret_cast<FormView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Returns to default handling until the view and its renderer are set.
  if (!view || !view->renderer) return DefWindowProcW(hwnd, msg, wp, lp);
  return view->renderer->OnMessage(*view, hwnd, msg, wp, lp);
}

LRESULT Renderer::OnMessage(FormView& view, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE: {
      // The close box: the model decides (hide, or end the program).
      ui::Form* form = view.form;
      Enter([form] { form->CloseBox(); });
      return 0;
    }
    case WM_COMMAND: {
      HWND child = reinterpret_cast<HWND>(lp);
      auto it = view.controls.find(child);
      // While syncing_ is set, the command comes from the renderer's own change and is ignored.
      if (it == view.controls.end() || syncing_) break;
      ui::Control& c = *it->second;
      const WORD code = HIWORD(wp);
      if (c.kind() == ui::Kind::Button && code == BN_CLICKED) {
        auto& b = static_cast<ui::Button&>(c);
        Enter([&b] { b.Click(); });
      } else if ((c.kind() == ui::Kind::CheckBox || c.kind() == ui::Kind::RadioButton) && code == BN_CLICKED) {
        // Space (or a mnemonic): a keyboard toggle. A mouse release is reported by itself.
        if (view.in_mouse_up == &c) return 0;
        auto& t = static_cast<ui::ToggleControl&>(c);
        Enter([&t] { t.KeyToggle(); });
        // The box is synced back afterwards, so the native check matches the model even when the
        // model refused the toggle.
        Sync(c);
      } else if (c.kind() == ui::Kind::Edit && code == EN_CHANGE) {
        auto& e = static_cast<ui::Edit&>(c);
        const std::string text = Narrow(WindowText(child));
        Enter([&e, &text] { e.Type(text); });
        Sync(c);  // a refused or converted text shows as the model holds it
      } else if (c.kind() == ui::Kind::DriveComboBox) {
        auto& d = static_cast<ui::DriveComboBox&>(c);
        if (code == CBN_DROPDOWN) {
          // Drives come and go: read them each time the list opens.
          Enter([&d] { d.RefreshDrives(); });
        } else if (code == CBN_SELCHANGE) {
          // The list's index is passed to the model, and the chooser is then synced back to what
          // the model chose.
          const int index = static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0));
          Enter([&d, index] { d.Select(index); });
          SyncChooser(c);
        }
      }
      return 0;
    }
    case WM_NOTIFY:
      return OnNotify(view, reinterpret_cast<NMHDR*>(lp));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels and boxes on a tab page take the page's colour, the others the form's.
      auto it = view.controls.find(reinterpret_cast<HWND>(lp));
      if (it != view.controls.end() && it->second->kind() == ui::Kind::Edit) break;  // a read-only edit's own look
      const int colour = it != view.controls.end() ? BackgroundColour(*it->second) : COLOR_BTNFACE;
      SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(colour));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
    }
    case WM_DPICHANGED: {
      // Another monitor's scale: fonts and places again, at the suggested size.
      view.scale = HIWORD(wp) / 96.0;
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(view);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Renderer::OnNotify(FormView& view, NMHDR* hdr) {
  auto it = view.controls.find(hdr->hwndFrom);
  if (it == view.controls.end()) return 0;
  ui::Control& c = *it->second;
  switch (c.kind()) {
    case ui::Kind::PageControl:
      // Only a user's tab change is reported; one made by Sync is ignored.
      if (hdr->code == TCN_SELCHANGE && !syncing_) {
        auto& pc = static_cast<ui::PageControl&>(c);
        const int index = static_cast<int>(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0));
        Enter([&pc, index] { pc.SelectTab(index); });
        Sync(pc);  // the model may keep its page
      }
      return 0;
    case ui::Kind::UpDown:
      if (hdr->code == UDN_DELTAPOS) {
        // Each step of an arrow, the repeats while held included; the
        // control's own position never moves.
        auto* nm = reinterpret_cast<NMUPDOWN*>(hdr);
        auto& ud = static_cast<ui::UpDown&>(c);
        // A positive delta steps Up. Returning 1 cancels the native position change.
        const ui::Direction d = nm->iDelta > 0 ? ui::Direction::Up : ui::Direction::Down;
        if (nm->iDelta != 0) Enter([&ud, d] { ud.Click(d); });
        return 1;
      }
      return 0;
    case ui::Kind::DirectoryOutline: {
      auto& tree = static_cast<ui::DirectoryOutline&>(c);
      if (hdr->code == TVN_ITEMEXPANDINGW) {
        auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
        // Only user expansions are acted on. Collapses and expansions made by a rebuild are
        // ignored.
        if (nm->action != TVE_EXPAND || syncing_) return 0;
        const auto* node = reinterpret_cast<const ui::DirectoryOutline::Node*>(nm->itemNew.lParam);
        if (node && !node->read) {
          HTREEITEM item = nm->itemNew.hItem;
          const bool was = syncing_;
          // The children are inserted under the expanding item directly instead of rebuilding, so
          // the rest of the tree keeps its state. syncing_ hides the notifications this causes.
          syncing_ = true;
          Enter([&tree, node] { tree.Expand(*node); });
          ChooserState& st = view.chooser[&c];
          for (const auto& child : node->children) {
            std::wstring text = Wide(child->name);
            TVINSERTSTRUCTW ins{};
            ins.hParent = item;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
            ins.item.pszText = text.data();
            ins.item.lParam = reinterpret_cast<LPARAM>(child.get());
            // Every new child gets an expand button, even one already read; opening it later
            // corrects this.
            ins.item.cChildren = 1;
            st.items[child.get()] = reinterpret_cast<HTREEITEM>(
                SendMessageW(hdr->hwndFrom, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
          }
          // A folder that turned out empty loses its expand button.
          if (node->children.empty()) {
            TVITEMW item_info{};
            item_info.mask = TVIF_CHILDREN | TVIF_HANDLE;
            item_info.hItem = item;
            item_info.cChildren = 0;
            SendMessageW(hdr->hwndFrom, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item_info));
          }
          syncing_ = was;
        }
        return 0;
      }
      if (hdr->code == TVN_SELCHANGEDW && !syncing_) {
        auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
        const auto* node = reinterpret_cast<const ui::DirectoryOutline::Node*>(nm->itemNew.lParam);
        if (node) {
          Enter([&tree, node] { tree.Select(*node); });
          SyncChooser(c);
        }
      }
      return 0;
    }
    case ui::Kind::FileListBox: {
      auto& list = static_cast<ui::FileListBox&>(c);
      if (hdr->code == LVN_GETDISPINFOW) {
        auto* di = reinterpret_cast<NMLVDISPINFOW*>(hdr);
        // Only in-range row indexes are answered, checked against the model's current items.
        if ((di->item.mask & LVIF_TEXT) && di->item.iItem >= 0 &&
            di->item.iItem < static_cast<int>(list.items().size())) {
          ChooserState& st = view.chooser[&c];
          st.text = Wide(list.items()[static_cast<size_t>(di->item.iItem)]);
          di->item.pszText = st.text.data();
        }
        return 0;
      }
      if (hdr->code == LVN_ITEMCHANGED && !syncing_) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // Only a row becoming selected counts; deselection notifications are ignored.
        if (nm->iItem >= 0 && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
          const int index = nm->iItem;
          Enter([&list, index] { list.Select(index); });
          SyncChooser(c);
        }
        return 0;
      }
      if (hdr->code == NM_DBLCLK && !syncing_) {
        const int index = reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem;
        // A double click away from any row gives -1 and is reported without an index.
        if (index >= 0) {
          Enter([&list, index] { list.DoubleClick(index); });
        } else {
          Enter([&list] { list.DoubleClick(); });
        }
        return 0;
      }
      if (hdr->code == LVN_KEYDOWN && reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey == VK_F5) return 0;
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT CALLBACK Renderer::ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  // Every subclassed child goes through OnControlMessage first. When it does not set handled, the
  // native procedure runs after the model has seen the message.
  auto* view = reinterpret_cast<FormView*>(data);
  auto it = view->controls.find(hwnd);
  if (it != view->controls.end()) {
    bool handled = false;
    const LRESULT r = view->renderer->OnControlMessage(*it->second, hwnd, msg, wp, lp, handled);
    if (handled) return r;
  }
  // The subclass is removed as the window is destroyed, before the view can be deleted.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlProc, 1);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT Renderer::OnControlMessage(ui::Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  // Returns 0 with handled unset when the form has no view, so native handling goes on.
  auto vit = views_.find(&c.form());
  if (vit == views_.end()) return 0;
  FormView& view = *vit->second;
  switch (c.kind()) {
    case ui::Kind::GroupBox:
      // The group box erases nothing itself, because its paint below fills its whole inside.
      if (msg == WM_ERASEBKGND) {
        handled = true;
        return 1;
      }
      // The inside is filled with its background colour, then the native frame is drawn into the
      // same DC passed through wp. A paint call that already brings a DC is left to the native
      // code.
      if (msg == WM_PAINT && !wp) {
        // Its inside first (the controls under it leave it to it), then the frame.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc{};
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(BackgroundColour(c)));
        DefSubclassProc(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        EndPaint(hwnd, &ps);
        handled = true;
        return 0;
      }
      return 0;
    case ui::Kind::CheckBox:
    case ui::Kind::RadioButton: {
      auto& t = static_cast<ui::ToggleControl&>(c);
      switch (msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: {
          const ui::MouseButton b = ButtonOf(msg);
          Enter([&t, b] { t.MouseDown(b); });
          // A left press also goes on natively, for the pressed look and mouse capture; right and
          // middle presses stop here.
          if (b != ui::MouseButton::Left) {
            handled = true;
            return 0;
          }
          return 0;  // the native press look follows
        }
        case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
          // The native release first (its click is no keyboard toggle), then
          // the model's: a release over the control toggles and runs the rule.
          const ui::MouseButton b = ButtonOf(msg);
          const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
          RECT rc{};
          GetClientRect(hwnd, &rc);
          // The native left release runs first, with in_mouse_up set, so its BN_CLICKED is not
          // taken as a keyboard toggle. The model's MouseUp runs only if the release is inside the
          // control; dragging off and releasing reports nothing.
          if (b == ui::MouseButton::Left) {
            view.in_mouse_up = &c;
            DefSubclassProc(hwnd, msg, wp, lp);
            view.in_mouse_up = nullptr;
          }
          if (PtInRect(&rc, p)) {
            Enter([&t, b] { t.MouseUp(b); });
            Sync(c);
          }
          handled = true;
          return 0;
        }
        case WM_GETDLGCODE:
          // The model moves between radio buttons, not the dialog manager.
          if (c.kind() == ui::Kind::RadioButton) {
            handled = true;
            // DLGC_WANTARROWS keeps the dialog manager from moving between radio buttons on
            // arrows, so WM_KEYDOWN below gets them.
            return DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTARROWS;
          }
          return 0;
        case WM_KEYDOWN:
          if (c.kind() == ui::Kind::RadioButton) {
            ui::Key key;
            switch (wp) {
              case VK_UP: key = ui::Key::Up; break;
              case VK_DOWN: key = ui::Key::Down; break;
              case VK_LEFT: key = ui::Key::Left; break;
              case VK_RIGHT: key = ui::Key::Right; break;
              default: return 0;
            }
            ui::RadioButton* next = nullptr;
            auto& rb = static_cast<ui::RadioButton&>(c);
            // The model returns the radio button to focus next, or null to leave the focus where
            // it is.
            Enter([&rb, key, &next] { next = rb.KeyArrow(key); });
            if (next) {
              auto h = view.handles.find(next);
              if (h != view.handles.end()) SetFocus(h->second);
            }
            handled = true;
            return 0;
          }
          return 0;
      }
      return 0;
    }
    case ui::Kind::UpDown: {
      auto& ud = static_cast<ui::UpDown&>(c);
      switch (msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
          // The press reports its button; the arrow's step (and the repeat
          // while held) follows from the native control.
          Enter([&ud] { ud.MouseDown(ui::MouseButton::Left); });
          return 0;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: {
          const ui::MouseButton b = ButtonOf(msg);
          Enter([&ud, b] { ud.MouseDown(b); });
          handled = true;
          return 0;
        }
      }
      return 0;
    }
    case ui::Kind::Edit: {
      if (msg != WM_KEYDOWN) return 0;
      // A field with a spinner takes the spinner's keys.
      for (ui::Control* other : c.form().controls()) {
        if (other->kind() != ui::Kind::UpDown) continue;
        auto& ud = static_cast<ui::UpDown&>(*other);
        if (ud.associate() != &c) continue;
        ui::Key key;
        switch (wp) {
          case VK_UP: key = ui::Key::Up; break;
          case VK_DOWN: key = ui::Key::Down; break;
          case VK_PRIOR: key = ui::Key::PageUp; break;
          case VK_NEXT: key = ui::Key::PageDown; break;
          default: return 0;
        }
        bool used = false;
        Enter([&ud, key, &used] { used = ud.KeyDown(key); });
        // If the model did not use the key, the field's native handling gets it.
        handled = used;
        return 0;
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace ui::win32
