#pragma once
// The moment a Windows program's first window has painted, as the start-up
// benchmark (scripts/bench-windows-editor) measures it: the window and all its
// controls have drawn and no paint is pending. Then the program prints one
// line to its standard output and ends:
//   shown <ms since entry> <peak working set in KiB>
//
//   FirstPaint::Start();                         // first thing at entry
//   ... create and show the window ...
//   FirstPaint watch(main_window);
//   while (GetMessageW(&msg, nullptr, 0, 0) > 0) { ...; if (watch.Done()) break; }
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>

class FirstPaint {
 public:
  static void Start() { QueryPerformanceCounter(&Entry()); }

  explicit FirstPaint(HWND window) : window_(window) {
    SetWindowSubclass(window_, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~FirstPaint() { RemoveWindowSubclass(window_, Proc, 1); }

  // After each dispatched message: true once the window has painted and no
  // window of this thread waits to paint (the report is printed then).
  bool Done() {
    if (!painted_ || HIWORD(GetQueueStatus(QS_PAINT)) != 0) return false;
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    std::printf("shown %.3f %llu\n", (now.QuadPart - Entry().QuadPart) * 1000.0 / freq.QuadPart,
                static_cast<unsigned long long>(pmc.PeakWorkingSetSize / 1024));
    std::fflush(stdout);
    return true;
  }

 private:
  static LARGE_INTEGER& Entry() {
    static LARGE_INTEGER t{};
    return t;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    const LRESULT r = DefSubclassProc(h, msg, wp, lp);
    if (msg == WM_PAINT) reinterpret_cast<FirstPaint*>(self)->painted_ = true;
    return r;
  }

  HWND window_;
  bool painted_ = false;
};
