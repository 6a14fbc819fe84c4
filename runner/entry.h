#pragma once
// The runner's program entry with its power seam passed in: the program
// passes the system's power-off, the tests a recording one.
#include "runner/services.h"

namespace runner {

int Main(int argc, char** argv, Power& power);

}  // namespace runner
