/*
 * Connects the runner's countdown and waiting windows to functions in a Qt module that is loaded
 * at run time. When there is no module, no symbol, or the answer is unknown, each falls back to
 * the headless version it was given. The module handle is loaded per path and shared by both
 * windows, and each window looks up its own symbol on first use. While a module function runs,
 * g_interrupts points at the caller's interrupts so that the plain callback Look can read them,
 * and it is reset afterwards.
 */
#include "runner/countdown_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "runner/posix/signals.h"
#include "runner/waiting_window.h"

namespace runner {
namespace {

// Needed because the callback handed to the module is a plain function pointer with no context.
Interrupts* g_interrupts = nullptr;

// The module, loaded once for both windows; null when it cannot be.
void* Module(const std::string& path) {
  static std::string loaded_path;
  static void* handle = nullptr;
  static bool tried = false;
  // A failed load is remembered as well, so the same path is not tried again; only a different
  // path loads anew.
  if (!tried || loaded_path != path) {
    tried = true;
    loaded_path = path;
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) std::fprintf(stderr, "vornakx: no window (%s); waiting without one\n", ::dlerror());
  }
  return handle;
}

int64_t ClockNow(void* clock) { return static_cast<Clock*>(clock)->NowMs(); }

// Drains the wake pipe, then answers 2 for a stop signal, 1 for a cancel and 0 otherwise, so a
// stop wins over a cancel. These are the codes the countdown window acts on: 1 cancels and 2
// interrupts.
int Look() {
  posix::DrainWake();
  if (!g_interrupts) return 0;
  if (g_interrupts->StopSignal() != 0) return 2;
  return g_interrupts->CancelRequested() ? 1 : 0;
}

}  // namespace

// A non-empty value in any one of the three variables counts as a display.
bool DisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

CountdownAnswer WindowCountdown::Run(const CountdownRequest& request) {
  if (!tried_) {
    tried_ = true;
    if (void* handle = Module(module_path_)) fn_ = reinterpret_cast<QtCountdownFn>(::dlsym(handle, kQtCountdownSymbol));
  }
  if (fn_) {
    // Checked before the window opens, so a signal that came earlier never shows one.
    if (interrupts_.StopSignal() != 0) return CountdownAnswer::Interrupted;
    if (interrupts_.CancelRequested()) return CountdownAnswer::Cancel;
    g_interrupts = &interrupts_;
    const int answer = fn_(request.title.c_str(), request.text.c_str(), request.seconds, request.beep_seconds,
                           request.shutdown ? 1 : 0, posix::WakeFd(), &Look);
    g_interrupts = nullptr;
    switch (answer) {
      case 0: return CountdownAnswer::Elapsed;
      case 1: return CountdownAnswer::StartNow;
      case 2: return CountdownAnswer::Cancel;
      case 3: return CountdownAnswer::Interrupted;
      default: break;
    }
  }
  // Reached when no window can be shown, and also for any answer outside 0 to 3.
  return fallback_.Run(request);
}

bool WindowWaiting::ShowsWindow() {
  if (!tried_) {
    tried_ = true;
    if (void* handle = Module(module_path_)) fn_ = reinterpret_cast<QtWaitingFn>(::dlsym(handle, kQtWaitingSymbol));
  }
  return fn_ != nullptr;
}

WaitAnswer WindowWaiting::Wait(const WaitRequest& request) {
  if (ShowsWindow()) {
    // In the waiting window both a stop and a cancel give Interrupted.
    if (interrupts_.StopSignal() != 0 || interrupts_.CancelRequested()) return WaitAnswer::Interrupted;
    g_interrupts = &interrupts_;
    const int answer = fn_(request.start_text.c_str(), request.at_ms, request.day_start_ms,
                           static_cast<int>(request.show), &ClockNow, &clock_, posix::WakeFd(), &Look);
    g_interrupts = nullptr;
    switch (answer) {
      case waiting_window::kReached: return WaitAnswer::Reached;
      case waiting_window::kStartNowAnswer: return WaitAnswer::StartNow;
      case waiting_window::kCancelAnswer: return WaitAnswer::Cancel;
      case waiting_window::kInterrupted: return WaitAnswer::Interrupted;
      default: break;
    }
  }
  return fallback_.Wait(request);
}

}  // namespace runner
