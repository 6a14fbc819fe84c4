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

// Signature exported by the module: 0 elapsed, 1 start now, 2 cancel,
// -1 cannot show a window.
using QtCountdownFn = int (*)(const char* title, const char* text, int seconds, int beep_seconds, int shutdown);
inline constexpr const char* kQtCountdownSymbol = "vornakx_qt_countdown";

// A display is there to show a window on.
bool DisplayAvailable();

class WindowCountdown : public Countdown {
 public:
  WindowCountdown(std::string module_path, Countdown& fallback)
      : module_path_(std::move(module_path)), fallback_(fallback) {}
  CountdownAnswer Run(const CountdownRequest& request) override;

 private:
  std::string module_path_;
  Countdown& fallback_;
  bool tried_ = false;
  QtCountdownFn fn_ = nullptr;
};

}  // namespace runner
