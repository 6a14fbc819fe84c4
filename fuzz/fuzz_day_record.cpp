// The runner reading its once-a-day record: the first line must be exactly
// YYYY-MM-DD. A date it accepts is written back as the very same text.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "runner/decision.h"
#include "settings/StartupSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lines.empty()) return 0;
  const auto date = runner::ParseDate(lines[0]);
  if (!date) return 0;
  FUZZ_CHECK(runner::FormatDate(*date) == lines[0]);
  FUZZ_CHECK(date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31);
  return 0;
}
