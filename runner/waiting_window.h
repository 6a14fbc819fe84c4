#pragma once
// The waiting window of a timer start, whatever draws it (the Qt module,
// the Win32 window): its texts, and when it looks at the clock, minimises
// itself and ends, from the session's clock alone, so that a set or fast
// clock shows right.
//
//   if (waiting_window::Ends(now, at, day_start)) return Reached;
//   label->setText(waiting_window::LeftText(at - now));
//   timer.start(waiting_window::NextLookMs(now, at));
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runner/services.h"

namespace runner::waiting_window {

inline constexpr const char* kTitle = "vornakx - タイマー起動";
inline constexpr const char* kHeading = "タイマー起動の時刻まで待っています";
inline constexpr const char* kNowCaption = "現在の時刻";
inline constexpr const char* kStartCaption = "起動の時刻";
inline constexpr const char* kLeftCaption = "残り時間";
inline constexpr const char* kStartNow = "今すぐ実行";
inline constexpr const char* kCancel = "中止";

// Answers of the window functions (also the Qt module's return values).
inline constexpr int kReached = 0, kStartNowAnswer = 1, kCancelAnswer = 2, kInterrupted = 3, kNoWindow = -1;

// The wait is over for the window: the start has come, or the clock was
// set back before the start's day (the session then decides).
inline bool Ends(int64_t now_ms, int64_t at_ms, int64_t day_start_ms) {
  return now_ms >= at_ms || now_ms < day_start_ms;
}

// The time left as "H:MM:SS", rounded up to whole seconds: it shows 0:00:00
// only when the start has come.
inline std::string LeftText(int64_t left_ms) {
  const int64_t s = std::max<int64_t>(0, (left_ms + 999) / 1000);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

// A window shown at its size minimises itself kMinimiseAfterMs after it
// appeared (a clock set back counts as time gone by).
inline bool MinimiseDue(WaitShow show, int64_t shown_ms, int64_t now_ms) {
  return show == WaitShow::MinimiseOnceShown && (now_ms - shown_ms >= kMinimiseAfterMs || now_ms < shown_ms);
}

// Real milliseconds until the next look at the clock: the next whole second
// on the clock or the start, whichever is first, and at least every 200 ms,
// so that a setting of the clock shows soon.
inline int NextLookMs(int64_t now_ms, int64_t at_ms) {
  const int64_t to_second = 1000 - ((now_ms % 1000) + 1000) % 1000;
  return static_cast<int>(std::clamp<int64_t>(std::min(to_second, at_ms - now_ms), 1, 200));
}

}  // namespace runner::waiting_window
