#pragma once
// The countdown window, from the Qt module vornakx-qt.so beside the
// executable. The module is loaded only when a window is to be shown, so a
// run without windows (no display, message time 0) never pays for loading
// Qt. Without a display, or when the module cannot be loaded, the
// headless countdown waits the same.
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

}  // namespace runner
