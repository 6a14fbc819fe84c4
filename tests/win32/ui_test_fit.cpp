// Every text of every window fits its native control, at the DPI the Wine
// prefix gives (CTest runs this program at 96 and at 144 DPI): the text's
// extent in the control's own font against the room the control leaves for
// it. Also every control lies inside its window's client area, and the
// window's fonts are made for its DPI.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/harness/program_fixture.h"
#include "ui/win32/renderer.h"
#include "ui/win32/win32_ui.h"

using namespace testing_support;

namespace {

std::wstring TextOf(HWND h) {
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
  return s;
}

// The extent of a text in the control's font: widest line, all lines.
SIZE Extent(HWND h, const std::wstring& text) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The cell height of the control's font (the form's pixel size).
int FontPixelHeight(HWND h) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight;
}

class FitTest : public ProgramTest {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                             ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    renderer = std::make_unique<ui::win32::Renderer>(program->Application);
    renderer->ShowMainForm();
  }
  void TearDown() override { renderer.reset(); }

  // Checks every control of a shown form that is on the screen now.
  void CheckForm(ui::Form& form) {
    HWND window = renderer->Window(form);
    ASSERT_TRUE(IsWindowVisible(window)) << form.name();
    const double scale = ui::win32::ScaleOf(window);
    const auto px = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
    RECT client{};
    GetClientRect(window, &client);
    for (ui::Control* c : form.controls()) {
      HWND h = renderer->Handle(*c);
      if (!h || !IsWindowVisible(h)) continue;
      SCOPED_TRACE(form.name() + "." + c->name());
      RECT r{};
      GetWindowRect(h, &r);
      MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
      if (c->kind() != ui::Kind::DriveComboBox) {  // its height is the open list's
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
            << "inside the client area " << client.right << "x" << client.bottom << ": " << r.left << "," << r.top
            << " " << r.right << "," << r.bottom;
      }
      if (c->kind() != ui::Kind::UpDown) {  // arrows only
        const int font_px = FontPixelHeight(h);
        const int want_px = px(c->font_height() > 0 ? c->font_height() : form.font_height());
        EXPECT_NEAR(font_px, want_px, 1) << "the font is made for this DPI";
      }

      RECT cr{};
      GetClientRect(h, &cr);
      const std::wstring text = c->kind() == ui::Kind::Edit || c->kind() == ui::Kind::Button ||
                                        c->kind() == ui::Kind::Label || c->kind() == ui::Kind::CheckBox ||
                                        c->kind() == ui::Kind::RadioButton || c->kind() == ui::Kind::GroupBox
                                    ? TextOf(h)
                                    : std::wstring();
      const SIZE e = Extent(h, text);
      switch (c->kind()) {
        case ui::Kind::Edit: {
          // The edit's formatting rectangle is the room its text has.
          RECT fr{};
          SendMessageW(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
          if (!text.empty() && text.size() <= 8) {  // fields sized for their value (paths scroll)
            EXPECT_LE(e.cx, fr.right - fr.left) << "the whole value shows: " << ui::win32::Narrow(text);
          }
          EXPECT_LE(e.cy, cr.bottom) << "a line's height";
          break;
        }
        case ui::Kind::Button:
          EXPECT_LE(e.cx + px(4), cr.right) << ui::win32::Narrow(text);
          EXPECT_LE(e.cy + px(2), cr.bottom);
          break;
        case ui::Kind::Label:
          EXPECT_LE(e.cx, cr.right) << ui::win32::Narrow(text);
          EXPECT_LE(e.cy, cr.bottom) << ui::win32::Narrow(text);
          break;
        case ui::Kind::CheckBox:
        case ui::Kind::RadioButton: {
          // The box or circle and its gap come before the text.
          const int glyph = px(13) + px(4);
          EXPECT_LE(glyph + e.cx, cr.right) << ui::win32::Narrow(text);
          EXPECT_LE(e.cy, cr.bottom);
          break;
        }
        case ui::Kind::GroupBox:
          EXPECT_LE(e.cx + px(8), cr.right) << ui::win32::Narrow(text);
          break;
        case ui::Kind::PageControl: {
          const int n = static_cast<int>(SendMessageW(h, TCM_GETITEMCOUNT, 0, 0));
          for (int i = 0; i < n; ++i) {
            wchar_t buf[128] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = buf;
            item.cchTextMax = 128;
            SendMessageW(h, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
            RECT ir{};
            SendMessageW(h, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&ir));
            const SIZE te = Extent(h, buf);
            EXPECT_LE(te.cx, ir.right - ir.left) << "tab " << i;
            EXPECT_LE(te.cy, ir.bottom - ir.top) << "tab " << i;
          }
          break;
        }
        default:
          break;
      }
    }
  }

  std::unique_ptr<ui::win32::Renderer> renderer;
};

TEST_F(FitTest, TheDpiIsTheOneThisRunAsksFor) {
  // CTest's second run uses a prefix at 144 DPI; without this a run at the
  // wrong DPI would pass unnoticed.
  const char* want = std::getenv("SE_EXPECT_DPI");
  const int dpi = static_cast<int>(ui::win32::ScaleOf(renderer->Window(main())) * 96 + 0.5);
  EXPECT_EQ(dpi, want ? std::atoi(want) : 96);
}

TEST_F(FitTest, MainWindow) { CheckForm(main()); }

TEST_F(FitTest, EditorPagesInBothModes) {
  for (int mode : {1, 2}) {
    main().EditMode = static_cast<std::uint8_t>(mode);
    main().ApplyEditMode();
    editor().Show();
    // Values that take the most room in the narrow fields.
    editor().kara_Edit.SetText("00:00");
    editor().made_Edit.SetText("23:59");
    for (ui::TabSheet* page : editor().PageControl1.pages()) {
      SCOPED_TRACE(page->name() + (mode == 1 ? " (create)" : " (review)"));
      editor().PageControl1.SetActivePage(page);
      CheckForm(editor());
    }
  }
}

TEST_F(FitTest, SlotChooserWithBothPrompts) {
  for (int action : {1, 2}) {
    editor().SlotAction = action;
    slots().ShowSlotPrompt();
    slots().Show();
    CheckForm(slots());
  }
}

TEST_F(FitTest, FileChooser) {
  chooser().Show();
  CheckForm(chooser());
}

}  // namespace
