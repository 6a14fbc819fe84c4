// Renders every window, page and kind of message dialog of the Windows
// program to PNG files, as Wine shows them, so that anyone can look at what
// a Windows user sees.
//   se_screenshots.exe <output-dir> [name-prefix]   (run by scripts/screenshots)
// Runs the real program over the Win32 renderer in a fresh temporary folder;
// each window is drawn, then copied from its own window surface with its
// frame; dialogs are photographed while open and then answered.
#include <windows.h>
#include <commctrl.h>
#include <wincodec.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Utest3.h"
#include "app/program.h"
#include "editor/Utest1.h"
#include "filechooser/Utest12.h"
#include "slots/Utest11.h"
#include "ui/error.h"
#include "ui/text.h"
#include "ui/win32/host_platform.h"
#include "ui/win32/message_dialog.h"
#include "ui/win32/renderer.h"
#include "ui/win32/win32_ui.h"

namespace fs = std::filesystem;

namespace {

fs::path g_out;
std::wstring g_prefix;
int g_written = 0;

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The image as a PNG file, 24 bits a pixel (GDI leaves the alpha byte empty).
bool WritePng(const fs::path& path, int w, int h, const std::vector<BYTE>& bgra) {
  std::vector<BYTE> bgr(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
    bgr[i * 3] = bgra[i * 4];
    bgr[i * 3 + 1] = bgra[i * 4 + 1];
    bgr[i * 3 + 2] = bgra[i * 4 + 2];
  }
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(&factory))) &&
            SUCCEEDED(factory->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromFilename(path.wstring().c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
            SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
            SUCCEEDED(frame->SetSize(static_cast<UINT>(w), static_cast<UINT>(h))) &&
            SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
            SUCCEEDED(frame->WritePixels(static_cast<UINT>(h), static_cast<UINT>(w) * 3,
                                         static_cast<UINT>(bgr.size()), bgr.data())) &&
            SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (factory) factory->Release();
  return ok;
}

// The picture of a top-level window, frame included, once it has drawn itself.
void Save(HWND window, const char* name) {
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC src = GetWindowDC(window);
  HDC mem = CreateCompatibleDC(src);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<BYTE> pixels(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + static_cast<size_t>(w) * h * 4);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(window, src);
  const fs::path path = g_out / (g_prefix + ui::win32::Wide(name) + L".png");
  if (WritePng(path, w, h, pixels)) {
    ++g_written;
    std::printf("%s\n", path.string().c_str());
  } else {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
  }
}

// The Windows platform that photographs each message dialog before
// answering it, and starts nothing.
class ShotPlatform : public ui::win32::HostPlatform {
 public:
  enum class Answer { Default, Escape };
  struct Shot {
    std::string name;
    Answer answer;
  };
  std::deque<Shot> next;

  platform::ModalResult MessageDialog(const std::string& text, platform::MsgType type, unsigned buttons) override {
    Arm();
    return HostPlatform::MessageDialog(text, type, buttons);
  }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    Arm();
    HostPlatform::ErrorBox(text, caption);
  }
  void Beep() override {}
  void ShellOpen(const std::string&, const std::string&, const std::string&, platform::ShowCommand) override {}
  bool OpenWebPage(const std::string&) override { return true; }

 private:
  void Arm() {
    Shot shot = next.empty() ? Shot{"dialog_" + std::to_string(++unnamed_), Answer::Escape} : next.front();
    if (!next.empty()) next.pop_front();
    ui::win32::on_dialog_shown = [shot_in = shot](HWND dialog) {
      const Shot shot = shot_in;  // the hook is cleared (and this lambda with it) here
      ui::win32::on_dialog_shown = nullptr;
      Save(dialog, shot.name.c_str());
      if (shot.answer == Answer::Escape) {
        // What Escape sends through the dialog manager.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
      }
      for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) PostMessageW(child, BM_CLICK, 0, 0);
      }
    };
  }
  int unnamed_ = 0;
};

void Touch(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                           ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  g_out = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(L"screenshots"));
  g_prefix = argc > 2 ? argv[2] : L"windows_";
  fs::create_directories(g_out);

  // The program keeps its files in the current folder: a fresh one, with a
  // few programs and a folder for the file chooser to show.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path work = fs::path(temp) / (L"se-screenshots-" + std::to_wstring(GetCurrentProcessId()));
  fs::remove_all(work);
  fs::create_directories(work / L"tools");
  for (const char* name : {"backup.bat", "バックアップ.exe", "report.txt", "sync.exe", "起動メモ.txt"}) {
    Touch(work / ui::win32::Wide(ui::Sj(name)));
  }
  fs::current_path(work);

  ShotPlatform platform;
  auto program = std::make_unique<Program>(platform);
  {
    ui::win32::Renderer renderer(program->Application);
    renderer.ShowMainForm();
    TForm3& main = *program->Form3;
    TForm1& editor = *program->Form1;
    TForm2& slot_chooser = *program->Form2;
    TsForm& chooser = *program->sForm;
    ui::Application& app = program->Application;

    Save(renderer.Window(main), "main");

    // The editor in Create mode, each page, as the main window opens it.
    main.settei_Btn.Click();
    const char* page_names[] = {"editor_create_page1", "editor_create_page2", "editor_create_page3"};
    for (size_t i = 0; i < editor.PageControl1.pages().size() && i < 3; ++i) {
      editor.PageControl1.SetActivePage(editor.PageControl1.pages()[i]);
      Save(renderer.Window(editor), page_names[i]);
    }
    editor.PageControl1.SetActivePage(editor.PageControl1.pages().front());

    // The slot chooser with both prompts.
    editor.SlotAction = 1;
    slot_chooser.ShowSlotPrompt();
    slot_chooser.Show();
    Save(renderer.Window(slot_chooser), "slots_save");
    editor.SlotAction = 2;
    slot_chooser.ShowSlotPrompt();
    Save(renderer.Window(slot_chooser), "slots_load");
    slot_chooser.Close();

    // The program file chooser on the work folder, one file selected.
    chooser.Show();
    chooser.Dirline.Select(platform.GetCurrentDir());
    chooser.FileLBox.Select(1);
    Save(renderer.Window(chooser), "filechooser");
    chooser.Close();

    // Dialogs of the real flows: save to slot 3 and register.
    platform.next = {{"dialog_information_register_question", ShotPlatform::Answer::Default},
                     {"dialog_information_registered", ShotPlatform::Answer::Default}};
    editor.hozon_Btn.Click();
    slot_chooser.Button3.Click();
    // Load from an empty slot: error with Yes and No.
    platform.next = {{"dialog_error_yesno_empty_slot", ShotPlatform::Answer::Escape}};
    editor.yomidasi.Click();
    slot_chooser.Button2.Click();
    slot_chooser.Close();
    // The test-run question: confirmation with Yes, No and Cancel.
    platform.next = {{"dialog_confirmation_testrun_question", ShotPlatform::Answer::Escape}};
    main.test_Btn.Click();
    // A warning (no flow of the program shows one; the dialog's look).
    platform.next = {{"dialog_warning", ShotPlatform::Answer::Default}};
    app.MessageDlg(ui::Sj("警告の例です\r\n二行目"), platform::MsgType::Warning, platform::mbOK);
    // The general error box, as the dispatch shows a failed handler.
    platform.next = {{"error_box", ShotPlatform::Answer::Default}};
    app.Dispatch([] { throw ui::AppError(ui::Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています")); });

    // The editor dressed for Review (the registered file loaded).
    platform.next = {{"dialog_unexpected", ShotPlatform::Answer::Escape}};
    main.kaijo_Btn.Click();
    editor.PageControl1.SetActivePage(editor.PageControl1.pages().front());
    Save(renderer.Window(editor), "editor_review_page1");

    // Cancelling the registration from the Review dressing.
    platform.next = {{"dialog_information_registration_cancelled", ShotPlatform::Answer::Default}};
    editor.hozon_Btn.Click();

    // The runner's report as the test run's poll shows it.
    {
      const char* report[] = {
          "テスト実行しました（起動条件の判定はしていません）",
          "テスト実行の指定（tstjikko.dat）があったため、起動条件を判定せずに実行します。本日 12/15（火曜日）19:36",
          "ＰＧＭ1: 19:36:11 に起動し、19:36:11 に終了しました（終了コード 0）: C:\\tools\\backup.bat",
          "ＰＧＭ2: 設定なし", "ＰＧＭ3: 設定なし", "ＰＧＭ4: 設定なし", "ＰＧＭ5: 設定なし",
          "終了処理: コンピュータの電源は切りません（35 行目 syuryo3）"};
      std::string bytes;
      for (const char* line : report) bytes += ui::Sj(line) + "\r\n";
      platform.WriteFile("errormsg.txt", bytes);
      main.PollActive = true;
      main.PollTicks = 0;
      platform.next = {{"dialog_error_runner_report", ShotPlatform::Answer::Default}};
      main.Timer1.Tick();
    }

    // Nothing registered: review shows an error with OK.
    if (platform.FileExists("kidodata.dat")) platform.RemoveFile("kidodata.dat");
    platform.next = {{"dialog_error_ok_not_registered", ShotPlatform::Answer::Default}};
    main.kaijo_Btn.Click();
  }
  program.reset();
  fs::current_path(temp);
  std::error_code ec;
  fs::remove_all(work, ec);
  std::printf("%d pictures in %s\n", g_written, g_out.string().c_str());
  CoUninitialize();
  return g_written > 0 ? 0 : 1;
}
