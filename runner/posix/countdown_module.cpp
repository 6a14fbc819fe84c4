#include "runner/countdown_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "runner/posix/signals.h"

namespace runner {
namespace {

Interrupts* g_interrupts = nullptr;

int Look() {
  posix::DrainWake();
  if (!g_interrupts) return 0;
  if (g_interrupts->StopSignal() != 0) return 2;
  return g_interrupts->CancelRequested() ? 1 : 0;
}

}  // namespace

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
    if (void* handle = ::dlopen(module_path_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      fn_ = reinterpret_cast<QtCountdownFn>(::dlsym(handle, kQtCountdownSymbol));
    } else {
      std::fprintf(stderr, "vornakx: no countdown window (%s); waiting without one\n", ::dlerror());
    }
  }
  if (fn_) {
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
  return fallback_.Run(request);
}

}  // namespace runner
