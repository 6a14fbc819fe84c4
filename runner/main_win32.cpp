// vornakx.exe: runs the registered settings kidodata.dat of the current
// folder or of --dir, powering off through the system's shutdown.
#include "runner/entry.h"
#include "runner/win32/power_win32.h"

int wmain(int argc, wchar_t** argv) {
  runner::win32::WindowsPower power;
  return runner::WideMain(argc, argv, power);
}
