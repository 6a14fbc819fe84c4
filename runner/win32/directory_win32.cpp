// --dir on Windows: the folder as the command line gives it (UTF-8).
#include <windows.h>

#include "runner/system.h"
#include "runner/win32/win_text.h"

namespace runner {

bool EnterDirectory(const std::string& dir, std::string& why) {
  if (SetCurrentDirectoryW(win32::Wide(dir).c_str())) return true;
  why = win32::ErrorText(GetLastError());
  return false;
}

}  // namespace runner
