#include <windows.h>

#include "runner/local_fields.h"

namespace runner {

platform::DateTime LocalFields(int64_t seconds) {
  // 100 ns steps since 1601-01-01 UTC.
  const uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
  FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  FileTimeToSystemTime(&ft, &utc);
  // The zone in force now, with its daylight-saving rules; a wait across a
  // change of the zone looks again.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  platform::DateTime d;
  d.year = local.wYear;
  d.month = local.wMonth;
  d.day = local.wDay;
  d.hour = local.wHour;
  d.minute = local.wMinute;
  d.second = local.wSecond;
  d.weekday = local.wDayOfWeek;
  return d;
}

}  // namespace runner
