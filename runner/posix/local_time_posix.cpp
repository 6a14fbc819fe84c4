/*
 * Turns whole seconds since 1970 into local calendar fields through the reentrant localtime_r and
 * platform::ToDateTime.
 */
#include <ctime>

#include "platform/posix/posix_platform.h"
#include "runner/local_fields.h"

namespace runner {

platform::DateTime LocalFields(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return platform::ToDateTime(tm);
}

}  // namespace runner
