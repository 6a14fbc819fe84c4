// The waiting window of the Qt module, loaded as the runner loads it and
// driven with real Qt input (offscreen), on a clock the test sets.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <functional>

#include <gtest/gtest.h>

#include "runner/countdown_module.h"
#include "runner/waiting_window.h"

namespace {

namespace ww = runner::waiting_window;
using runner::WaitShow;

// 2026-12-15 00:00 in the test's zone JST (UTC+9, no daylight saving).
constexpr int64_t kDayStart = 1'797'260'400'000;
constexpr int64_t kAt = kDayStart + (10 * 60 + 3) * 60'000;  // 10:03
int64_t g_now = 0;
int64_t Now(void*) { return g_now; }

int g_look = 0;
int Look() { return g_look; }

runner::QtWaitingFn Window() {
  static void* module = ::dlopen(VORNAKX_QT_MODULE, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(module, nullptr) << ::dlerror();
  return module ? reinterpret_cast<runner::QtWaitingFn>(::dlsym(module, runner::kQtWaitingSymbol)) : nullptr;
}

QWidget* Shown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "vornakx_waiting" && w->isVisible()) return w;
  }
  return nullptr;
}

QString Text(QWidget* w, const char* name) {
  auto* label = w->findChild<QLabel*>(name);
  return label ? label->text() : QString("(no label %1)").arg(name);
}

bool Minimised(QWidget* w) { return w->windowState().testFlag(Qt::WindowMinimized); }

// Shows the window for a wait for 10:03 and runs `drive` on it once it is
// up; returns the window's answer. A window that `drive` leaves open is
// closed, so a failing case ends.
int RunWindow(WaitShow show, const std::function<void(QWidget*)>& drive, int wake_fd = -1) {
  runner::QtWaitingFn fn = Window();
  if (!fn) return -100;
  bool driven = false;
  // Owned here: a window that never opens leaves no drive pending.
  QTimer starter;
  starter.setSingleShot(true);
  QObject::connect(&starter, &QTimer::timeout, [&] {
    QWidget* w = nullptr;
    [[maybe_unused]] const bool up = QTest::qWaitFor([&] { return (w = Shown()) != nullptr; }, 5000);
    driven = true;
    if (!w) return;
    drive(w);
    if ((w = Shown())) {
      ADD_FAILURE() << "the window is still open";
      w->close();
    }
  });
  starter.start(0);
  const int answer = fn("10:03", kAt, kDayStart, static_cast<int>(show), &Now, nullptr, wake_fd, &Look);
  EXPECT_TRUE(driven || answer == ww::kReached);
  return answer;
}

// After a change of the clock: the window has looked at it once it shows
// the time left that the clock gives.
void Shows(QWidget* w, const char* left) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return Text(w, "left") == left; }, 5000)) << Text(w, "left").toStdString();
}

class WaitingWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = kDayStart + ((10 * 60 + 1) * 60 + 23) * 1000 + 400;  // 10:01:23.4
    g_look = 0;
  }
};

TEST_F(WaitingWindow, ShowsTheSessionsClockAndEndsWhenItReachesTheStart) {
  std::vector<std::string> seen;
  const int answer = RunWindow(WaitShow::Normal, [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(ww::kTitle));
    EXPECT_EQ(Text(w, "now"), "10:01:23");
    EXPECT_EQ(Text(w, "start"), "10:03");
    EXPECT_EQ(Text(w, "left"), "0:01:37");  // 96.6 s rounded up
    g_now = kAt - 999;  // a fast clock, or one set forward
    Shows(w, "0:00:01");
    EXPECT_EQ(Text(w, "now"), "10:02:59");
    g_now = kAt;
    EXPECT_TRUE(QTest::qWaitFor([] { return Shown() == nullptr; }, 5000));
  });
  EXPECT_EQ(answer, ww::kReached);
}

TEST_F(WaitingWindow, EndsWhenTheClockIsSetBackBeforeTheDay) {
  const int answer = RunWindow(WaitShow::Normal, [&](QWidget*) {
    g_now = kDayStart - 1;
    EXPECT_TRUE(QTest::qWaitFor([] { return Shown() == nullptr; }, 5000));
  });
  EXPECT_EQ(answer, ww::kReached);
}

TEST_F(WaitingWindow, NotShownWhenTheStartHasCome) {
  g_now = kAt + 1;
  EXPECT_EQ(RunWindow(WaitShow::Normal, [](QWidget*) { ADD_FAILURE() << "shown"; }), ww::kReached);
}

struct ButtonCase {
  const char* name;
  std::function<void(QWidget*)> act;
  int answer;
};

TEST_F(WaitingWindow, ButtonsAndKeysAnswer) {
  auto click = [](const char* button) {
    return [button](QWidget* w) {
      auto* b = w->findChild<QPushButton*>(button);
      ASSERT_TRUE(b);
      QTest::mouseClick(b, Qt::LeftButton);
    };
  };
  const ButtonCase cases[] = {
      {"start now", click("start_now"), ww::kStartNowAnswer},
      {"cancel", click("cancel"), ww::kCancelAnswer},
      {"close box", [](QWidget* w) { w->close(); }, ww::kCancelAnswer},
      {"escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, ww::kCancelAnswer},
      // Return is no answer: the window goes on until a button is pressed.
      {"return, then start now",
       [&](QWidget* w) {
         QTest::keyClick(w, Qt::Key_Return);
         g_now += 1000;
         Shows(w, "0:01:36");
         ASSERT_TRUE(Shown());
         click("start_now")(w);
       },
       ww::kStartNowAnswer},
  };
  for (const ButtonCase& c : cases) {
    SetUp();
    EXPECT_EQ(RunWindow(WaitShow::Normal, c.act), c.answer) << c.name;
  }
}

TEST_F(WaitingWindow, MinimisedAsLines40And45Say) {
  struct Case {
    WaitShow show;
    bool at_first, after_3s;
  };
  for (const Case c : {Case{WaitShow::Normal, false, false}, Case{WaitShow::MinimiseOnceShown, false, true},
                       Case{WaitShow::MinimisedFromStart, true, true}}) {
    SetUp();
    const int answer = RunWindow(c.show, [&](QWidget* w) {
      EXPECT_EQ(Minimised(w), c.at_first) << int(c.show);
      g_now += runner::kMinimiseAfterMs - 1;
      Shows(w, "0:01:34");
      EXPECT_EQ(Minimised(w), c.at_first) << int(c.show) << " just before";
      g_now += 1;
      Shows(w, "0:01:34");
      EXPECT_TRUE(QTest::qWaitFor([&] { return Minimised(w) == c.after_3s; }, 5000)) << int(c.show);
      // Brought back by the user, it stays.
      w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
      g_now += 2000;
      Shows(w, "0:01:32");
      EXPECT_FALSE(Minimised(w)) << int(c.show);
      w->findChild<QPushButton*>("cancel")->click();
    });
    EXPECT_EQ(answer, ww::kCancelAnswer);
  }
}

// A signal or --cancel wakes the window; it ends only when the runner's
// look says something came (a program that ended is no reason).
TEST_F(WaitingWindow, WakeEndsTheWaitWhenSomethingCame) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int answer = RunWindow(
      WaitShow::Normal,
      [&](QWidget* w) {
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        g_now += 1000;
        Shows(w, "0:01:36");
        EXPECT_TRUE(Shown());
        char drain[8];
        [[maybe_unused]] ssize_t n = ::read(fds[0], drain, sizeof drain);
        g_look = 1;
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        EXPECT_TRUE(QTest::qWaitFor([] { return Shown() == nullptr; }, 5000));
      },
      fds[0]);
  EXPECT_EQ(answer, ww::kInterrupted);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(WaitingWindowText, TimeLeftRoundsUpToWholeSeconds) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00:00"}, {1, "0:00:01"}, {1000, "0:00:01"}, {1001, "0:00:02"}, {3'599'000, "0:59:59"},
      {3'600'001, "1:00:01"}, {86'400'000, "24:00:00"}, {-5, "0:00:00"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(ww::LeftText(ms), text) << ms;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
