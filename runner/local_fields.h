#pragma once
// The one thing local time needs from the system: the local calendar fields
// of an instant (whole seconds since 1970-01-01 00:00 UTC), weekday included.
// Per system (posix/local_time_posix.cpp, win32/local_time_win32.cpp).
#include <cstdint>

#include "platform/platform.h"

namespace runner {

platform::DateTime LocalFields(int64_t seconds);

}  // namespace runner
