// The runner's native windows under Wine: each runs on a thread of its own,
// as it runs on the runner's, and the test finds it by its class and sends
// it real messages (button clicks, keys, the close box), reads its texts and
// asks IsIconic, while it sets the clock the window counts on.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "runner/waiting_window.h"
#include "runner/win32/windows_win32.h"
#include "win32_test_support.h"

namespace {

using runner::CountdownAnswer;
using runner::WaitAnswer;
using runner::WaitShow;
using namespace runner::win32;

// A wait never blocks here: it moves `now` forward to a later deadline and never back, so time
// passes only when a test sets it. `now` is atomic because the window's thread reads it while the
// test thread writes it.
class TestClock : public runner::Clock {
 public:
  int64_t NowMs() override { return now; }
  void WaitUntil(int64_t deadline) override {
    if (deadline > now) now = deadline;
  }
  std::atomic<int64_t> now{0};
};

// The window's thread polls these values while a test case sets them from the test thread, hence
// the atomics.
class TestInterrupts : public runner::Interrupts {
 public:
  int StopSignal() override { return stop; }
  bool CancelRequested() override { return cancel; }
  std::atomic<int> stop{0};
  std::atomic<bool> cancel{false};
};

// Polls every 5 ms until `ms` has passed, then checks once more, so a condition that became true
// during the last sleep still counts. It returns false only when the condition never held.
bool Until(const std::function<bool()>& condition, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    Sleep(5);
  }
  return condition();
}

// The buffer is zeroed first, so a missing control reads as an empty string; longer texts are cut
// at 255 characters.
std::wstring TextOf(HWND window, int id) {
  wchar_t buf[256] = {};
  GetDlgItemTextW(window, id, buf, 256);
  return buf;
}

// The first call, with length -1, counts the terminator, so the string is sized n - 1. A failed
// conversion (n = 0) gives an empty string.
std::string Narrow(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Runs `body` on a thread of its own, finds the window of `cls` it shows,
// and runs `drive` on it. A window that `drive` leaves open is closed with
// its close box, so that a failing case ends.
template <typename Answer>
Answer Drive(const wchar_t* cls, std::function<Answer()> body, const std::function<void(HWND)>& drive) {
  // `std::launch::async` forces a thread of its own, so the window and its message loop live there
  // while this thread finds and drives it.
  auto running = std::async(std::launch::async, std::move(body));
  HWND window = nullptr;
  // Shown once its controls are there.
  Until([&] {
    window = runner_test::WindowOf(GetCurrentProcessId(), cls);
    return window ||
           running.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (window) drive(window);
  // After `drive`, the window gets five seconds to answer; if it has not, posting WM_CLOSE lets
  // `get()` return instead of blocking the whole test run.
  if (running.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the window is still open";
    if ((window = runner_test::WindowOf(GetCurrentProcessId(), cls))) PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return running.get();
}

// BM_CLICK is sent and handled before `Click` returns, while keys are posted to the top-level
// window rather than to a focused control.
void Click(HWND window, int id) { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }
void Key(HWND window, UINT vk) { PostMessageW(window, WM_KEYDOWN, vk, 0); }

constexpr int64_t kT0 = 1'797'296'483'400;  // 2026-12-15 01:01:23.4 UTC

// --- countdown -------------------------------------------------------------------------

class CountdownWindow : public ::testing::Test {
 protected:
  // The clock is reset to kT0 on every call, so cases run in a loop all start from the same
  // instant. The countdown object is built fresh each time, and its beep callback counts into
  // `beeps`.
  CountdownAnswer Run(bool shutdown, const std::function<void(HWND)>& drive, int seconds = 30) {
    clock.now = kT0;
    runner::CountdownRequest r;
    r.title = "ＰＧＭ1 を実行します";
    r.text = "C:\\tools\\backup.exe /all";
    r.seconds = seconds;
    r.beep_seconds = 2;
    r.shutdown = shutdown;
    NativeCountdown countdown(clock, interrupts, [this] { ++beeps; });
    return Drive<CountdownAnswer>(kCountdownClass, [&] { return countdown.Run(r); }, drive);
  }
  TestClock clock;
  TestInterrupts interrupts;
  std::atomic<int> beeps{0};
};

// With `seconds` = 5, the window first reads 5 seconds left; each added 1000 ms takes it down by
// one.
TEST_F(CountdownWindow, ElapsesOnTheClockAndBeepsInTheLastSeconds) {
  const CountdownAnswer answer = Run(false, [&](HWND w) {
    wchar_t title[128] = {};
    GetWindowTextW(w, title, 128);
    EXPECT_EQ(Narrow(title), "ＰＧＭ1 を実行します");
    EXPECT_TRUE(Until([&] { return TextOf(w, kIdLeft) == L"あと 5 秒"; })) << Narrow(TextOf(w, kIdLeft));
    EXPECT_FALSE(IsIconic(w));
    for (int left = 4; left >= 1; --left) {
      clock.now += 1000;
      EXPECT_TRUE(Until([&] { return TextOf(w, kIdLeft) == L"あと " + std::to_wstring(left) + L" 秒"; })) << left;
    }
    // By the time the text reads 1 second, exactly two beeps are expected, matching `beep_seconds`
    // = 2.
    EXPECT_EQ(beeps, 2);
    // The clock is now kT0 + 4999; the window must stay open, and the final millisecond at kT0 +
    // 5000 ends it as Elapsed.
    clock.now += 999;
    EXPECT_TRUE(IsWindow(w)) << "not before the last millisecond";
    clock.now += 1;
  }, 5);
  EXPECT_EQ(answer, CountdownAnswer::Elapsed);
}

TEST_F(CountdownWindow, ButtonsKeysAndTheCloseBoxAnswer) {
  struct Case {
    const char* what;
    bool shutdown;
    std::function<void(HWND)> act;
    CountdownAnswer answer;
  };
  // Return depends on `shutdown`: it starts a program now, but cancels a shutdown. The start-now
  // button still starts a shutdown.
  const Case cases[] = {
      {"今すぐ起動", false, [](HWND w) { Click(w, kIdStartNow); }, CountdownAnswer::StartNow},
      {"取り消し", false, [](HWND w) { Click(w, kIdCancel); }, CountdownAnswer::Cancel},
      {"close box", false, [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }, CountdownAnswer::Cancel},
      {"Escape", false, [](HWND w) { Key(w, VK_ESCAPE); }, CountdownAnswer::Cancel},
      {"Return before a program goes ahead", false, [](HWND w) { Key(w, VK_RETURN); }, CountdownAnswer::StartNow},
      {"Return before a shutdown cancels", true, [](HWND w) { Key(w, VK_RETURN); }, CountdownAnswer::Cancel},
      {"今すぐ実行 of a shutdown", true, [](HWND w) { Click(w, kIdStartNow); }, CountdownAnswer::StartNow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.shutdown, c.act), c.answer) << c.what;
    // `any` = true also finds hidden windows, so this checks that the window is destroyed, not
    // merely hidden.
    EXPECT_EQ(runner_test::WindowOf(GetCurrentProcessId(), kCountdownClass, true), nullptr)
        << c.what << ": the window is gone";
  }
}

TEST_F(CountdownWindow, CancelAndStopFromOutside) {
  EXPECT_EQ(Run(false, [&](HWND) { interrupts.cancel = true; }), CountdownAnswer::Cancel);
  // The fixture is shared by both runs, so the cancel flag is cleared before the stop signal is
  // tried.
  interrupts.cancel = false;
  EXPECT_EQ(Run(false, [&](HWND) { interrupts.stop = 15; }), CountdownAnswer::Interrupted);
}

// --- waiting window -------------------------------------------------------------------

constexpr int64_t kAt = kT0 + 96'600;  // 1:37 left, rounded up

class WaitingWindow : public ::testing::Test {
 protected:
  WaitAnswer Wait(WaitShow show, const std::function<void(HWND)>& drive) {
    clock.now = kT0;
    runner::WaitRequest r;
    r.at_ms = kAt;
    // One hour before kT0; a clock set back past this makes `Ends` true, which ends the wait.
    r.day_start_ms = kT0 - 3'600'000;
    r.start_text = "10:03";
    r.show = show;
    NativeWaiting waiting(clock, interrupts);
    return Drive<WaitAnswer>(kWaitingClass, [&] { return waiting.Wait(r); }, drive);
  }
  // After a change of the clock: the window has looked at it once it shows
  // the time left that the clock gives.
  static void Shows(HWND w, const std::wstring& left) {
    EXPECT_TRUE(Until([&] { return TextOf(w, kIdLeft) == left; })) << Narrow(TextOf(w, kIdLeft));
  }
  TestClock clock;
  TestInterrupts interrupts;
};

// The local time of an instant the other way round: the current bias.
std::wstring LocalHms(int64_t ms) {
  // 11'644'473'600'000 ms separate the FILETIME epoch of 1601 from 1970; multiplying by 10'000
  // gives 100 ns ticks, which are split into low and high halves.
  const int64_t ticks = (ms + 11'644'473'600'000LL) * 10'000;
  FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)}, local{};
  FileTimeToLocalFileTime(&utc, &local);
  SYSTEMTIME st{};
  FileTimeToSystemTime(&local, &st);
  wchar_t buf[16];
  swprintf(buf, 16, L"%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
  return buf;
}

TEST_F(WaitingWindow, ShowsTheClockAndEndsWhenItReachesTheStart) {
  const WaitAnswer answer = Wait(WaitShow::Normal, [&](HWND w) {
    wchar_t title[128] = {};
    GetWindowTextW(w, title, 128);
    EXPECT_EQ(Narrow(title), runner::waiting_window::kTitle);
    // 96'600 ms left rounds up to 97 s, shown as 0:01:37.
    Shows(w, L"0:01:37");
    EXPECT_EQ(TextOf(w, kIdNow), LocalHms(kT0));
    EXPECT_EQ(TextOf(w, kIdStart), L"10:03");
    clock.now = kAt - 999;  // a fast clock, or one set forward
    // 999 ms left still rounds up to one second.
    Shows(w, L"0:00:01");
    EXPECT_EQ(TextOf(w, kIdNow), LocalHms(kAt - 999));
    // Now equals `at_ms`, so `Ends` holds and the wait answers Reached.
    clock.now = kAt;
  });
  EXPECT_EQ(answer, WaitAnswer::Reached);
}

TEST_F(WaitingWindow, ButtonsKeysAndOutsideAnswer) {
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    WaitAnswer answer;
  };
  const Case cases[] = {
      {"今すぐ実行", [](HWND w) { Click(w, kIdStartNow); }, WaitAnswer::StartNow},
      {"中止", [](HWND w) { Click(w, kIdCancel); }, WaitAnswer::Cancel},
      {"close box", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }, WaitAnswer::Cancel},
      {"Escape", [](HWND w) { Key(w, VK_ESCAPE); }, WaitAnswer::Cancel},
      {"Return presses nothing",
       [&](HWND w) {
         Key(w, VK_RETURN);
         clock.now += 1000;
         // 95'600 ms left shows as 0:01:36, proving the window went on counting after Return
         // instead of answering.
         Shows(w, L"0:01:36");
         EXPECT_TRUE(IsWindow(w));
         Click(w, kIdStartNow);
       },
       WaitAnswer::StartNow},
      {"--cancel", [&](HWND) { interrupts.cancel = true; }, WaitAnswer::Interrupted},
      {"a stop", [&](HWND) { interrupts.stop = 15; }, WaitAnswer::Interrupted},
      {"the clock set back before the day", [&](HWND) { clock.now = kT0 - 7'200'000; }, WaitAnswer::Reached},
  };
  for (const Case& c : cases) {
    // Earlier cases set these values, so they are cleared before every case.
    interrupts.cancel = false;
    interrupts.stop = 0;
    EXPECT_EQ(Wait(WaitShow::Normal, c.act), c.answer) << c.what;
  }
}

TEST_F(WaitingWindow, MinimisedAsLines40And45Say) {
  struct Case {
    WaitShow show;
    bool at_first, after_3s;
  };
  // Normal never minimises, MinimiseOnceShown minimises only after kMinimiseAfterMs, and
  // MinimisedFromStart is iconic from the first look.
  for (const Case c : {Case{WaitShow::Normal, false, false}, Case{WaitShow::MinimiseOnceShown, false, true},
                       Case{WaitShow::MinimisedFromStart, true, true}}) {
    const WaitAnswer answer = Wait(c.show, [&](HWND w) {
      Shows(w, L"0:01:37");
      EXPECT_EQ(bool(IsIconic(w)), c.at_first) << int(c.show);
      // One millisecond short of kMinimiseAfterMs, so `MinimiseDue` is still false and the first
      // state must hold.
      clock.now += runner::kMinimiseAfterMs - 1;
      Shows(w, L"0:01:34");
      EXPECT_EQ(bool(IsIconic(w)), c.at_first) << int(c.show) << " just before";
      clock.now += 1000;
      Shows(w, L"0:01:33");
      EXPECT_EQ(bool(IsIconic(w)), c.after_3s) << int(c.show);
      // Brought back by the user, it stays.
      ShowWindow(w, SW_RESTORE);
      // Waiting until 0:01:31 shows guarantees the window has looked at the clock since the
      // restore, so a second minimise would be visible here.
      clock.now += 2000;
      Shows(w, L"0:01:31");
      EXPECT_FALSE(IsIconic(w)) << int(c.show);
      // Every case ends with the cancel button, so each answer is Cancel.
      Click(w, kIdCancel);
    });
    EXPECT_EQ(answer, WaitAnswer::Cancel);
  }
}

TEST_F(WaitingWindow, NotShownWhenTheStartHasCome) {
  // Called directly, without `Drive`: with the clock already at `at_ms`, `Wait` must return
  // Reached by itself, with no window there to answer it.
  NativeWaiting waiting(clock, interrupts);
  clock.now = kAt;
  runner::WaitRequest r;
  r.at_ms = kAt;
  r.day_start_ms = kT0 - 3'600'000;
  EXPECT_EQ(waiting.Wait(r), WaitAnswer::Reached);
}

}  // namespace
