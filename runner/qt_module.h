#pragma once
// Shared by the windows of the Qt module vornakx-qt.so.
#include <QApplication>
#include <cstdlib>

#if defined(__GNUC__)
#define VORNAKX_QT_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VORNAKX_QT_EXPORT extern "C"
#endif

namespace runner::qt_module {

// The application of the process: the caller's when there is one (a test),
// else one of our own.
inline QApplication* EnsureApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  // A display that cannot be reached must not end the run: fall back to an
  // invisible window that still counts down.
  if (!std::getenv("QT_QPA_PLATFORM")) {
    ::setenv("QT_QPA_PLATFORM", std::getenv("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 0);
  }
  static int argc = 1;
  static char name[] = "vornakx";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

}  // namespace runner::qt_module
