// Renders the runner's native windows (the countdown before a program
// starts, the waiting window of a timer start) to PNG files as Wine shows
// them, frame included.
//   se_runner_screenshots.exe <output-dir>      (run by scripts/screenshots)
#include <windows.h>
#include <wincodec.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "runner/win32/windows_win32.h"

namespace fs = std::filesystem;

namespace {

// Counts the PNG files written; wmain succeeds only when both pictures reach disk.
int g_written = 0;

// 2026-12-15 10:01:23 JST as the clock the windows read; they show it in the
// system's zone.
class FixedClock : public runner::Clock {
 public:
  int64_t NowMs() override { return 1'797'296'483'000; }
  // WaitUntil ignores its deadline and sleeps only 10 ms, so every wait returns quickly while the
  // fixed time never moves.
  void WaitUntil(int64_t) override { Sleep(10); }
};

// Drops the fourth byte of each pixel and keeps the B, G, R order; for example, w=3 and h=2 give 6
// pixels, 24 input bytes and 18 output bytes. The && chain stops at the first failing WIC call.
bool WritePng(const fs::path& path, int w, int h, const std::vector<BYTE>& bgra) {
  std::vector<BYTE> bgr(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
    for (size_t c = 0; c < 3; ++c) bgr[i * 3 + c] = bgra[i * 4 + c];
  }
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  // SetPixelFormat may replace this with the nearest format the encoder supports; the IsEqualGUID
  // check rejects any other format, so the stride of w*3 passed to WritePixels stays correct.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  const bool ok =
      SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(path.wstring().c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(static_cast<UINT>(w), static_cast<UINT>(h))) &&
      SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
      SUCCEEDED(frame->WritePixels(static_cast<UINT>(h), static_cast<UINT>(w) * 3, static_cast<UINT>(bgr.size()),
                                   bgr.data())) &&
      SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  // Each pointer is released only if set, because the chain may have stopped before creating it.
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (factory) factory->Release();
  return ok;
}

// The window with its frame, copied from the screen once it has drawn.
void Save(HWND window, const fs::path& path) {
  // The window belongs to the thread started in Shoot, so this forces a full repaint, frame
  // included, and then waits 300 ms for that thread to finish painting.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(300);
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The pixels come from the screen at the window's rectangle, so anything covering the window
  // lands in the picture too.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, giving rows in the order the PNG encoder writes
  // them.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // Flushes pending GDI work so the BitBlt has finished before the bits are read.
  GdiFlush();
  // A 32-bit row is w*4 bytes with no padding, so the copy takes exactly w*h*4 bytes.
  std::vector<BYTE> pixels(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + static_cast<size_t>(w) * h * 4);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  if (WritePng(path, w, h, pixels)) ++g_written;
  else std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
}

// Shows a window on a thread of its own, as the runner shows it, takes its
// picture and closes it.
template <typename Answer>
void Shoot(const wchar_t* cls, const fs::path& path, std::function<Answer()> show) {
  // Run and Wait block until their window closes, so show runs on its own thread while this thread
  // searches for the window.
  auto running = std::async(std::launch::async, std::move(show));
  HWND window = nullptr;
  // Polls every 10 ms, up to 500 times (about 5 s), until a visible window of the class appears.
  for (int i = 0; i < 500 && !(window && IsWindowVisible(window)); ++i) {
    Sleep(10);
    window = FindWindowW(cls, nullptr);
  }
  if (window) {
    Save(window, path);
    // Closing the window ends the Run or Wait call on the other thread.
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  // Waits for show to return and rethrows any exception it raised.
  running.get();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(L"screenshots");
  fs::create_directories(out);
  FixedClock clock;
  runner::NoInterrupts none;
  runner::win32::NativeCountdown countdown(clock, none, [] {});
  runner::win32::NativeWaiting waiting(clock, none);
  runner::CountdownRequest count;
  count.title = "ＰＧＭ1 を実行します";
  count.text = "C:\\Tools\\backup.exe /to D:\\Backup\\261216";
  count.seconds = 30;
  Shoot<runner::CountdownAnswer>(runner::win32::kCountdownClass, out / L"windows_runner_countdown.png",
                                 [&] { return countdown.Run(count); });
  runner::WaitRequest wait;
  // The start lies 97,000 ms (1 min 37 s) past the fixed time, and the day began one hour before
  // it.
  wait.at_ms = clock.NowMs() + 97'000;
  wait.day_start_ms = clock.NowMs() - 3'600'000;
  wait.start_text = "10:03";
  wait.show = runner::WaitShow::Normal;
  Shoot<runner::WaitAnswer>(runner::win32::kWaitingClass, out / L"windows_runner_waiting.png",
                            [&] { return waiting.Wait(wait); });
  std::printf("%d runner screenshots in %s\n", g_written, out.string().c_str());
  CoUninitialize();
  return g_written == 2 ? 0 : 1;
}
