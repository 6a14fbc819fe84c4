#pragma once
// The countdown window and the waiting window, from the Qt module
// vornakx-qt.so beside the executable. The module is loaded only when a window is to be shown, so a
// run without windows (no display, message time 0) never pays for loading
// Qt. Without a display, or when the module cannot be loaded, the
// headless countdown waits the same.
#include <cstdint>
#include <memory>
#include <string>

#include "runner/services.h"

namespace runner {

// Signature exported by the module. `wake_fd` becomes readable when
// something arrives from outside; `look` then says what: 0 nothing, 1
// --cancel, 2 a stop signal. Returns 0 elapsed, 1 start now, 2 cancel,
// 3 stopped by a signal, -1 cannot show a window.
using QtCountdownFn = int (*)(const char* title, const char* text, int seconds, int beep_seconds, int shutdown,
                              int wake_fd, int (*look)());
inline constexpr const char* kQtCountdownSymbol = "vornakx_qt_countdown_v2";

// Signature of the waiting window in the module: `now_ms(clock)` reads the
// session's clock; `show` is a WaitShow; `wake_fd` and `look` as above
// (any answer but 0 ends the wait as interrupted). Returns an answer of
// waiting_window.h.
using QtWaitingFn = int (*)(const char* start_text, int64_t at_ms, int64_t day_start_ms, int show,
                            int64_t (*now_ms)(void*), void* clock, int wake_fd, int (*look)());
inline constexpr const char* kQtWaitingSymbol = "vornakx_qt_waiting_v1";

// A display is there to show a window on.
bool DisplayAvailable();

class WindowCountdown : public Countdown {
 public:
  WindowCountdown(std::string module_path, Countdown& fallback, Interrupts& interrupts)
      : module_path_(std::move(module_path)), fallback_(fallback), interrupts_(interrupts) {}
  CountdownAnswer Run(const CountdownRequest& request) override;

 private:
  std::string module_path_;
  Countdown& fallback_;
  Interrupts& interrupts_;
  bool tried_ = false;
  QtCountdownFn fn_ = nullptr;
};

// The waiting window of a timer start; the fallback waits unseen when the
// module cannot be loaded.
class WindowWaiting : public Waiting {
 public:
  WindowWaiting(std::string module_path, Waiting& fallback, Interrupts& interrupts, Clock& clock)
      : module_path_(std::move(module_path)), fallback_(fallback), interrupts_(interrupts), clock_(clock) {}
  bool ShowsWindow() override;
  WaitAnswer Wait(const WaitRequest& request) override;

 private:
  std::string module_path_;
  Waiting& fallback_;
  Interrupts& interrupts_;
  Clock& clock_;
  bool tried_ = false;
  QtWaitingFn fn_ = nullptr;
};

}  // namespace runner
