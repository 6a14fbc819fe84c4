#pragma once
// The runner's program entry with its power seam passed in: the program
// passes the system's power-off, the tests a recording one.
#include "runner/services.h"

namespace runner {

// `argv` is UTF-8.
int Main(int argc, char** argv, Power& power);

#ifdef _WIN32
// The entry of wmain: the arguments turned into UTF-8 and the standard
// streams connected (see entry_win32.cpp), then Main.
int WideMain(int argc, wchar_t** argv, Power& power);
#endif

}  // namespace runner
