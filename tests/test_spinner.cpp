// The spinners of the editor: the pure step operations on their own, then
// the eleven spinners as the user clicks them.
#include <set>
#include <string>
#include <vector>

#include "editor/spin_steps.h"
#include "tests/harness/program_fixture.h"
#include "ui/error.h"

using namespace testing_support;

namespace {

// The year passed to the date steps. The same cases give the same results in both years, so the
// year only decides how a non-exact spelling such as "2/29" is read.
constexpr int kLeapYear = 2024;
constexpr int kPlainYear = 2025;

// The message a failed read raises, as the error box shows it without the ".".
std::string ErrorOf(const std::function<void()>& step) {
  // Only ui::AppError is caught, so any other exception still fails the test. A call that succeeds
  // returns the "(no error)" sentinel, which differs from every message.
  try {
    step();
  } catch (const ui::AppError& e) {
    return e.what();
  }
  return "(no error)";
}

// The text is quoted exactly as given, so an empty text gives "'' " followed by the message. The
// error boxes show the same string with a final "." added.
std::string NotATime(const std::string& text) { return "'" + text + "' " + Sj("は時刻ではありません"); }
std::string NotADate(const std::string& text) { return "'" + text + "' " + Sj("は日付ではありません"); }
std::string NotAnInteger(const std::string& text) { return "'" + text + "' " + Sj("は整数ではありません"); }

// --- StepTime ------------------------------------------------------------------

TEST(StepTime, StepsAndWrapsOverTheDay) {
  // StepTime works in minutes modulo one day and always writes two-digit HH:MM. For example, 23:30
  // + 60 is 1410 + 60 = 1470 minutes, and 1470 - 1440 = 30, which is 00:30.
  struct Case { const char* text; int minutes; const char* expected; };
  const Case cases[] = {
      {"23:59", 1, "00:00"},  {"00:00", -1, "23:59"}, {"12:00", 1, "12:01"},  {"12:00", -1, "11:59"},
      {"23:30", 60, "00:30"}, {"09:45", 60, "10:45"}, {"12:00", 60, "13:00"}, {"23:00", 60, "00:00"},
      {"00:59", 1, "01:00"},  {"01:00", -1, "00:59"},
      // Further spellings read: one-digit numbers, a seconds part (dropped).
      {"7:5", 1, "07:06"},    {"12:34:56", 1, "12:35"}, {"23:59:59", 1, "00:00"}, {"0:0:0", -1, "23:59"},
  };
  for (const Case& c : cases) {
    // StepTime takes its step as std::int16_t, so the int in the table is narrowed here.
    EXPECT_EQ(StepTime(c.text, static_cast<std::int16_t>(c.minutes)), c.expected) << c.text << " " << c.minutes;
  }
}

TEST(StepTime, TextsThatAreNoTimeFailWithTheTimeError) {
  // Each of these is rejected. It has an hour of 24, a minute or second of 60, a part with three
  // digits or none, blanks, a sign, a dot, a suffix, a fourth part or non-ASCII bytes.
  for (const char* text : {"24:00", "12:60", "", "12", "12:", ":30", "12:3x", " 12:00", "12:00 ", "123:00",
                           "12:000", "12:00:60", "12:00:", "12:00:00:00", "ab:cd", "-1:00", "12.00", "12:00 PM",
                           "\x82\x50\x82\x51:00"}) {
    // The lambda captures `text` by reference, and it runs before the loop moves on.
    EXPECT_EQ(ErrorOf([&] { StepTime(text, 1); }), NotATime(text)) << text;
  }
}

// --- StepDate, MonthOfDate, DayOfDate, DaysInMonth -------------------------------

TEST(StepDate, StepsOneDayOnTheCalendarOf366Days) {
  // The calendar keeps 02/29 in every year, so "02/28" + 1 is "02/29" even in kPlainYear. A
  // one-digit input such as "1/2" comes back padded as "01/03".
  struct Case { const char* text; int days; const char* expected; };
  const Case cases[] = {
      {"12/31", 1, "01/01"}, {"01/01", -1, "12/31"}, {"02/28", 1, "02/29"}, {"02/29", 1, "03/01"},
      {"03/01", -1, "02/29"}, {"02/29", -1, "02/28"}, {"01/31", 1, "02/01"}, {"04/30", 1, "05/01"},
      {"1/2", 1, "01/03"},
  };
  // Both years expect the same table, which shows that the year never changes how a readable date
  // steps.
  for (int year : {kLeapYear, kPlainYear}) {
    for (const Case& c : cases) {
      EXPECT_EQ(StepDate(c.text, static_cast<std::int16_t>(c.days), year), c.expected)
          << c.text << " " << c.days << " in " << year;
    }
  }
}

TEST(StepDate, WalkingTheWholeYearVisits366DaysAndComesBack) {
  for (int year : {kLeapYear, kPlainYear}) {
    std::string day = "01/01";
    std::vector<std::string> forward;
    std::set<std::string> seen;
    // There are 366 steps from 01/01. Index 59 is 02/29 (31 days of January plus 28), and index
    // 365 is 12/31. One more step lands on 01/01 again.
    for (int i = 0; i < 366; ++i) {
      forward.push_back(day);
      seen.insert(day);
      day = StepDate(day, 1, year);
    }
    EXPECT_EQ(day, "01/01") << year;
    EXPECT_EQ(seen.size(), 366u) << year;
    EXPECT_TRUE(seen.count("02/29")) << year;
    EXPECT_EQ(forward[59], "02/29");
    EXPECT_EQ(forward[365], "12/31");
    // This walks back from 01/01: the first step gives forward[365] (12/31), and the last gives
    // forward[0]. ASSERT stops at the first mismatch instead of reporting hundreds of them.
    for (int i = 365; i >= 0; --i) {
      day = StepDate(day, -1, year);
      ASSERT_EQ(day, forward[i]) << "backwards in " << year;
    }
  }
}

// "02/29" is read in every year, but "2/29" only in a leap year.
TEST(StepDate, ExactlyZeroTwoSlashTwoNineIsReadInEveryYearOtherSpellingsOnlyInLeapYears) {
  EXPECT_EQ(StepDate("02/29", 1, kPlainYear), "03/01");
  EXPECT_EQ(StepDate("2/29", 1, kLeapYear), "03/01");
  EXPECT_EQ(ErrorOf([] { StepDate("2/29", 1, kPlainYear); }), NotADate("2/29"));
  EXPECT_EQ(ErrorOf([] { StepDate("02/29", 1, kPlainYear); }), "(no error)");
  // Year 2000 is a leap year because it is divisible by 400, while 1900 is divisible by 100 and
  // not by 400. The rule therefore follows the Gregorian calendar.
  EXPECT_EQ(StepDate("02/29", 1, 2000), "03/01");
  EXPECT_EQ(ErrorOf([] { StepDate("2/29", 1, 1900); }), NotADate("2/29"));
}

TEST(StepDate, TextsThatAreNoDateFailWithTheDateError) {
  // Each of these is rejected. It has a month or day out of range (04/31, 02/30, 12/32, 13/01,
  // 00/10), a part with three digits, blanks, a year, a dash or a third part.
  for (const char* text : {"13/01", "04/31", "00/10", "01/00", "", "0101", "1/2/3", "2025/03/01", "03-01",
                           " 03/01", "03/01 ", "003/01", "03/001", "12/32", "ab/cd", "-1/01", "02/30"}) {
    EXPECT_EQ(ErrorOf([&] { StepDate(text, 1, kLeapYear); }), NotADate(text)) << text;
    // MonthOfDate raises the same message, so the parsing is shared by both functions.
    EXPECT_EQ(ErrorOf([&] { MonthOfDate(text, kLeapYear); }), NotADate(text)) << text;
  }
}

TEST(MonthOfDate, MonthAndDayOfADateAndTheMonthLengths) {
  EXPECT_EQ(MonthOfDate("02/29", kPlainYear), 2);
  EXPECT_EQ(DayOfDate("02/29", kPlainYear), 29);
  EXPECT_EQ(MonthOfDate("12/05", kPlainYear), 12);
  EXPECT_EQ(DayOfDate("12/05", kPlainYear), 5);
  EXPECT_EQ(DayOfDate("7/4", kPlainYear), 4);
  // DaysInMonth takes no year, and February is always 29. A month outside 1..12 gives 0 rather
  // than an error.
  const int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(DaysInMonth(month), lengths[month - 1]) << month;
  EXPECT_EQ(DaysInMonth(0), 0);
  EXPECT_EQ(DaysInMonth(13), 0);
}

TEST(StepMonth, SameDayOfTheNextMonthCutToItsLength) {
  struct Case { const char* text; const char* expected; };
  // StepMonth keeps the day and cuts it to the next month's length. For example, 01/31 becomes
  // 02/29 and 03/31 becomes 04/30, while December wraps to January (12/31 becomes 01/31).
  const Case cases[] = {
      {"01/15", "02/15"}, {"01/29", "02/29"}, {"01/30", "02/29"}, {"01/31", "02/29"}, {"02/29", "03/29"},
      {"03/31", "04/30"}, {"08/31", "09/30"}, {"12/15", "01/15"}, {"12/31", "01/31"}, {"10/31", "11/30"},
      {"07/31", "08/31"}, {"02/28", "03/28"},
  };
  for (int year : {kLeapYear, kPlainYear}) {
    for (const Case& c : cases) EXPECT_EQ(StepMonth(c.text, year), c.expected) << c.text << " in " << year;
  }
  // A text that is not a date raises the date error before any month is added.
  EXPECT_EQ(ErrorOf([] { StepMonth("04/31", kLeapYear); }), NotADate("04/31"));
}

// --- Counts --------------------------------------------------------------------

struct CountCase {
  const char* text;
  int step, minimum, maximum;
  const char* expected;
};

TEST(StepCountClamped, HeldWithinTheRange) {
  // The text is parsed as a 32-bit integer, then its low 16 bits are kept, the step is added with
  // 16-bit wrap, and the result is clamped to [minimum, maximum]. For example, "65539" has low
  // bits 3, so 3 + 1 = 4. "-65535" has low bits 1, giving 2. "2147483647" has low bits 0xFFFF,
  // which is -1, giving 0. "1000" - 1 is 999, clamped to 900.
  const CountCase cases[] = {
      // message time 3..900
      {"3", -1, 3, 900, "3"}, {"900", 1, 3, 900, "900"}, {"30", 1, 3, 900, "31"}, {"4", -1, 3, 900, "3"},
      {"0", 1, 3, 900, "3"}, {"1000", 1, 3, 900, "900"}, {"1000", -1, 3, 900, "900"},
      // beep time 0..900, delays 0..300
      {"0", -1, 0, 900, "0"}, {"10", -1, 0, 900, "9"}, {"0", -1, 0, 300, "0"}, {"300", 1, 0, 300, "300"},
      {"-5", 1, 0, 300, "0"},
      // Signs and leading zeros are read; the value enters as its low 16 bits.
      {"+5", 1, 0, 300, "6"}, {"007", 1, 0, 300, "8"}, {"-0", 1, 0, 300, "1"},
      {"65536", 1, 0, 300, "1"}, {"65539", 1, 0, 300, "4"}, {"-65535", 1, 0, 300, "2"},
      {"32767", 1, 0, 300, "0"},     // 32767 + 1 wraps to -32768
      {"-32768", -1, 0, 300, "300"},  // -32768 - 1 wraps to 32767
      {"2147483647", 1, 0, 300, "0"}, {"-2147483648", 1, 0, 300, "1"},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(StepCountClamped(c.text, static_cast<std::int16_t>(c.step), static_cast<std::int16_t>(c.minimum),
                               static_cast<std::int16_t>(c.maximum)),
              c.expected)
        << c.text << " " << c.step;
  }
}

// The step is added. A sum above the maximum loses the maximum once, then anything below the
// minimum is raised to it. For example, 871 + 30 = 901, and 901 - 900 = 1, raised to 3. Also 1000
// + 30 = 1030, and 1030 - 900 = 130. 870 + 30 = 900 is not above, so it stays. 65827 has low bits
// 291, so 301 - 300 = 1.
TEST(StepCountWrapped, AboveTheMaximumTheMaximumIsSubtractedThenRaisedToTheMinimum) {
  const CountCase cases[] = {
      {"870", 30, 3, 900, "900"}, {"871", 30, 3, 900, "3"},  {"880", 30, 3, 900, "10"}, {"900", 30, 3, 900, "30"},
      {"1000", 30, 3, 900, "130"}, {"30", 30, 3, 900, "60"}, {"0", 30, 3, 900, "30"},
      {"871", 30, 0, 900, "1"},   {"900", 30, 0, 900, "30"},
      {"290", 10, 0, 300, "300"}, {"291", 10, 0, 300, "1"},  {"295", 10, 0, 300, "5"},  {"300", 10, 0, 300, "10"},
      {"0", 10, 0, 300, "10"},
      {"32767", 10, 0, 300, "0"},   // wraps to -32759, raised to the minimum
      {"65827", 10, 0, 300, "1"},   // low 16 bits: 291
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(StepCountWrapped(c.text, static_cast<std::int16_t>(c.step), static_cast<std::int16_t>(c.minimum),
                               static_cast<std::int16_t>(c.maximum)),
              c.expected)
        << c.text << " " << c.step;
  }
}

TEST(StepCount, TextsThatAreNoIntegerFailWithTheIntegerError) {
  // Both count steps reject the same texts. These are lone signs, blanks, fractions, hex,
  // exponents, doubled signs and anything outside the 32-bit range (2147483648, -2147483649),
  // which is checked before the cut to 16 bits.
  for (const char* text : {"", "-", "+", "abc", " 5", "5 ", "1.5", "$10", "0x10", "1e3", "--1", "+-1",
                           "99999999999999999999", "2147483648", "-2147483649",
                           "000000000000000000000000000000000000000000000000000000000000000099999999999"}) {
    EXPECT_EQ(ErrorOf([&] { StepCountClamped(text, 1, 0, 300); }), NotAnInteger(text)) << text;
    EXPECT_EQ(ErrorOf([&] { StepCountWrapped(text, 10, 0, 300); }), NotAnInteger(text)) << text;
  }
  // Leading zeros alone never overflow.
  EXPECT_EQ(StepCountClamped(std::string(200, '0') + "7", 1, 0, 300), "8");
}

// --- The eleven spinners in the editor --------------------------------------------

class SpinnerTest : public ProgramTest {
 protected:
  // One spinner with its field. up, down and right are the texts after a left click on the upper
  // arrow, a left click on the lower arrow and a right press, all from the field's default text.
  struct Spinner {
    const char* name;
    ui::UpDown& ud;
    ui::Edit& field;
    ui::ToggleControl* enabler;  // clicked first where the spinner starts disabled
    const char* up;              // results from the default text
    const char* down;
    const char* right;
  };

  // This is rebuilt from editor() on each call, so its references belong to the form current at
  // that moment. The test fetches it again after every Restart().
  std::vector<Spinner> Spinners() {
    TForm1& e = editor();
    // Read back from the table: made starts at 23:59 (up gives 00:00), message at 30 and kensyutu
    // at 10 (right adds 30), the delays at 0 (down stays 0 and right adds 10), and a right press
    // on the date is a month step.
    return {
        {"kidobi_UD", e.kidobi_UD, e.kidobi_Edit, &e.kidobi_CBox, "01/02", "12/31", "02/01"},
        {"kara_UD", e.kara_UD, e.kara_Edit, nullptr, "00:01", "23:59", "01:00"},
        {"made_UD", e.made_UD, e.made_Edit, nullptr, "00:00", "23:58", "00:59"},
        {"timer_UD", e.timer_UD, e.timer_Edit, &e.timer_RBtn, "00:01", "23:59", "01:00"},
        {"syuryo2_UD", e.syuryo2_UD, e.syuryo2_Edit, &e.syuryo2_RBtn, "00:00", "23:58", "00:59"},
        {"message_UD", e.message_UD, e.message_Edit, nullptr, "31", "29", "60"},
        {"kensyutu_UD", e.kensyutu_UD, e.kensyutu_Edit, nullptr, "11", "9", "40"},
        {"jikansa_UD2", e.jikansa_UD2, e.jikansa_Edit2, &e.dokuritu_CBox2, "1", "0", "10"},
        {"jikansa_UD3", e.jikansa_UD3, e.jikansa_Edit3, &e.dokuritu_CBox3, "1", "0", "10"},
        {"jikansa_UD4", e.jikansa_UD4, e.jikansa_Edit4, &e.dokuritu_CBox4, "1", "0", "10"},
        {"jikansa_UD5", e.jikansa_UD5, e.jikansa_Edit5, &e.dokuritu_CBox5, "1", "0", "10"},
    };
  }

  // The texts come in Spinners() order, so position i here is the same spinner as index i in the
  // test.
  std::vector<std::string> AllFieldTexts() {
    std::vector<std::string> texts;
    for (const Spinner& s : Spinners()) texts.push_back(s.field.text());
    return texts;
  }
};

TEST_F(SpinnerTest, EachSpinnerStepsItsOwnFieldOnceByLeftClickAndRightPressOnly) {
  const std::size_t count = Spinners().size();
  for (std::size_t index = 0; index < count; ++index) {
    // Each spinner starts from a fresh program, so a change made to an earlier spinner cannot leak
    // into its start text.
    Restart();
    const Spinner s = Spinners()[index];
    if (s.enabler) s.enabler->MouseClick(ui::MouseButton::Left);
    ASSERT_TRUE(s.ud.AcceptsInput()) << s.name;
    const std::string start = s.field.text();
    int writes = 0;
    // This counts notifications of the field, so the test also checks how often a gesture writes,
    // not only what it leaves.
    s.field.on_changed = [&](ui::Control&) { ++writes; };

    struct Gesture { const char* what; std::function<void()> act; const char* expected; };
    const Gesture gestures[] = {
        {"left up", [&] { s.ud.LeftClick(ui::Direction::Up); }, s.up},
        {"left down", [&] { s.ud.LeftClick(ui::Direction::Down); }, s.down},
        {"right press", [&] { s.ud.MouseDown(ui::MouseButton::Right); }, s.right},
        // A right press on the lower arrow steps forward as well: the
        // platform delivers no click for it, only the press.
        {"middle press", [&] { s.ud.MouseDown(ui::MouseButton::Middle); }, nullptr},
        {"left press alone", [&] { s.ud.MouseDown(ui::MouseButton::Left); }, nullptr},
    };
    for (const Gesture& g : gestures) {
      // The start text is set before `writes` is zeroed, so a notification from this reset is not
      // counted.
      s.field.SetText(start, false);
      writes = 0;
      std::vector<std::string> others = AllFieldTexts();
      g.act();
      // A null expectation means the gesture must leave the text alone. Exactly one write is
      // allowed when the text changes, and none otherwise.
      const std::string expected = g.expected ? g.expected : start;
      EXPECT_EQ(s.field.text(), expected) << s.name << " " << g.what;
      EXPECT_EQ(writes, expected != start ? 1 : 0) << s.name << " " << g.what;
      // No other field moved.
      std::vector<std::string> after = AllFieldTexts();
      for (std::size_t i = 0; i < after.size(); ++i) {
        if (i != index) {
          EXPECT_EQ(after[i], others[i]) << s.name << " moved field " << i;
        }
      }
    }
    // The handler captures the local `writes`, so it is removed before that variable goes out of
    // scope.
    s.field.on_changed = nullptr;
    // No default text is unreadable, so no spinner may have raised an error box.
    EXPECT_TRUE(fake.error_boxes.empty()) << s.name;
  }
}

TEST_F(SpinnerTest, HeldArrowRepeatsAreSmallStepsWithoutAPress) {
  TForm1& e = editor();
  // Click alone, as a held arrow repeats it with no mouse press, steps one minute each time. Three
  // clicks from kara's default 00:00 give 00:03, not the hour a right press adds.
  for (int i = 0; i < 3; ++i) e.kara_UD.Click(ui::Direction::Up);
  EXPECT_EQ(e.kara_Edit.text(), "00:03");
}

TEST_F(SpinnerTest, EdgeCasesThroughTheHandlers) {
  struct Case {
    const char* field;
    const char* text;
    const char* gesture;  // "up", "down", "right", "middle"
    const char* expected;
  };
  // An empty date is taken as 12/31. Up therefore gives 01/01, down gives 12/30 and right gives
  // the month step to 01/31. Message rows trace the wrapped step, for example 871 + 30 = 901, then
  // 1, raised to 3.
  const Case cases[] = {
      {"kara_Edit", "23:59", "up", "00:00"},    {"made_Edit", "00:00", "down", "23:59"},
      {"timer_Edit", "23:30", "right", "00:30"}, {"syuryo2_Edit", "09:45", "right", "10:45"},
      {"kidobi_Edit", "12/31", "up", "01/01"},  {"kidobi_Edit", "01/01", "down", "12/31"},
      {"kidobi_Edit", "02/28", "up", "02/29"},  {"kidobi_Edit", "02/29", "up", "03/01"},
      {"kidobi_Edit", "03/01", "down", "02/29"}, {"kidobi_Edit", "01/31", "right", "02/29"},
      {"kidobi_Edit", "12/31", "right", "01/31"}, {"kidobi_Edit", "03/31", "right", "04/30"},
      // An empty date field is taken as 12/31 by a click or the month step...
      {"kidobi_Edit", "", "up", "01/01"},       {"kidobi_Edit", "", "down", "12/30"},
      {"kidobi_Edit", "", "right", "01/31"},
      // ...but not by any other button.
      {"kidobi_Edit", "", "middle", ""},        {"kidobi_Edit", "", "left press", ""},
      {"message_Edit", "3", "down", "3"},       {"message_Edit", "900", "up", "900"},
      {"message_Edit", "870", "right", "900"},  {"message_Edit", "871", "right", "3"},
      {"message_Edit", "880", "right", "10"},   {"message_Edit", "900", "right", "30"},
      {"message_Edit", "0", "up", "3"},         {"message_Edit", "1000", "up", "900"},
      {"message_Edit", "1000", "down", "900"},  {"message_Edit", "1000", "right", "130"},
      {"kensyutu_Edit", "0", "down", "0"},      {"kensyutu_Edit", "871", "right", "1"},
      {"kensyutu_Edit", "900", "right", "30"},  {"jikansa_Edit2", "0", "down", "0"},
      {"jikansa_Edit3", "300", "up", "300"},    {"jikansa_Edit4", "290", "right", "300"},
      {"jikansa_Edit5", "291", "right", "1"},   {"jikansa_Edit2", "295", "right", "5"},
      {"jikansa_Edit3", "300", "right", "10"},
  };
  TForm1& e = editor();
  // Enable every spinner: the date, the timer time, the shutdown time and
  // the four delays start disabled. The time window goes with the timer
  // start, so its cases use the other fields' spinners only when enabled.
  e.kidobi_CBox.MouseClick(ui::MouseButton::Left);
  e.syuryo2_RBtn.MouseClick(ui::MouseButton::Left);
  for (ui::CheckBox* box : {&e.dokuritu_CBox2, &e.dokuritu_CBox3, &e.dokuritu_CBox4, &e.dokuritu_CBox5}) {
    box->MouseClick(ui::MouseButton::Left);
  }
  for (const Case& c : cases) {
    const std::string field_name = c.field;
    if (field_name == "timer_Edit") e.timer_RBtn.MouseClick(ui::MouseButton::Left);
    if (field_name == "kara_Edit" || field_name == "made_Edit") e.sokuji_RBtn.MouseClick(ui::MouseButton::Left);
    // Find returns a plain control, and the cast relies on the name denoting an Edit.
    auto& field = *static_cast<ui::Edit*>(e.Find(field_name));
    // The spinner's name comes from the field's. "jikansa_Edit2" becomes "jikansa" + "_UD" + "2";
    // the 5 is the length of "_Edit".
    const std::string ud_name = field_name.substr(0, field_name.find("_Edit")) + "_UD" +
                                field_name.substr(field_name.find("_Edit") + 5);
    auto& ud = *static_cast<ui::UpDown*>(e.Find(ud_name));
    ASSERT_TRUE(ud.AcceptsInput()) << ud_name;
    field.SetText(c.text);
    const std::string g = c.gesture;
    if (g == "up") ud.LeftClick(ui::Direction::Up);
    if (g == "down") ud.LeftClick(ui::Direction::Down);
    if (g == "right") ud.MouseDown(ui::MouseButton::Right);
    if (g == "middle") ud.MouseDown(ui::MouseButton::Middle);
    if (g == "left press") ud.MouseDown(ui::MouseButton::Left);
    EXPECT_EQ(field.text(), c.expected) << c.field << " '" << c.text << "' " << c.gesture;
  }
  // Every text in the table is readable (the empty date counts as 12/31), so no error box may
  // appear.
  EXPECT_TRUE(fake.error_boxes.empty());
}

// A right press on an empty date shows two texts, 12/31 first and then the month step from it.
TEST_F(SpinnerTest, AnEmptyDateFieldShowsTheYearsLastDayBeforeTheStep) {
  TForm1& e = editor();
  e.kidobi_CBox.MouseClick(ui::MouseButton::Left);
  e.kidobi_Edit.SetText("");
  std::vector<std::string> shown;
  e.kidobi_Edit.on_changed = [&](ui::Control& c) { shown.push_back(c.caption()); };
  e.kidobi_UD.MouseDown(ui::MouseButton::Right);
  e.kidobi_Edit.on_changed = nullptr;
  EXPECT_EQ(shown, (std::vector<std::string>{"12/31", "01/31"}));
}

TEST_F(SpinnerTest, OneDigitFebruaryTheTwentyNinthDependsOnTheClocksYear) {
  TForm1& e = editor();
  e.kidobi_CBox.MouseClick(ui::MouseButton::Left);

  // The year used to read the date comes from the fake clock, not from the editor.
  fake.now.year = 2024;
  e.kidobi_Edit.SetText("2/29");
  e.kidobi_UD.LeftClick(ui::Direction::Up);
  EXPECT_EQ(e.kidobi_Edit.text(), "03/01");
  EXPECT_TRUE(fake.error_boxes.empty());

  fake.now.year = 2026;
  e.kidobi_Edit.SetText("2/29");
  e.kidobi_UD.LeftClick(ui::Direction::Up);
  // 2026 is not a leap year, so "2/29" is not read. The field keeps its text and one error box
  // shows the message with its ".".
  EXPECT_EQ(e.kidobi_Edit.text(), "2/29");
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  EXPECT_EQ(fake.error_boxes[0].text, "'2/29' " + Sj("は日付ではありません") + ".");

  // The exact text is read in any year.
  e.kidobi_Edit.SetText("02/29");
  e.kidobi_UD.LeftClick(ui::Direction::Up);
  EXPECT_EQ(e.kidobi_Edit.text(), "03/01");
}

// Both paths are covered, the left click and the right press. Each unreadable text must raise
// exactly one box captioned "schedule-editor", with no write to the field.
TEST_F(SpinnerTest, UnreadableTextsShowTheConversionErrorAndLeaveTheFieldAsItWas) {
  TForm1& e = editor();
  e.kidobi_CBox.MouseClick(ui::MouseButton::Left);
  struct Case {
    ui::Edit& field;
    ui::UpDown& ud;
    const char* text;
    bool right;
    std::string message;
  };
  const Case cases[] = {
      {e.kara_Edit, e.kara_UD, "24:00", false, "'24:00' " + Sj("は時刻ではありません") + "."},
      {e.made_Edit, e.made_UD, "12:60", true, "'12:60' " + Sj("は時刻ではありません") + "."},
      {e.kara_Edit, e.kara_UD, "", false, "'' " + Sj("は時刻ではありません") + "."},
      {e.kidobi_Edit, e.kidobi_UD, "13/01", false, "'13/01' " + Sj("は日付ではありません") + "."},
      {e.kidobi_Edit, e.kidobi_UD, "04/31", true, "'04/31' " + Sj("は日付ではありません") + "."},
      {e.message_Edit, e.message_UD, "", false, "'' " + Sj("は整数ではありません") + "."},
      {e.kensyutu_Edit, e.kensyutu_UD, "99999999999999999999", true,
       "'99999999999999999999' " + Sj("は整数ではありません") + "."},
  };
  for (const Case& c : cases) {
    // This clears the box from the previous case, so the size check counts this case alone.
    fake.error_boxes.clear();
    c.field.SetText(c.text);
    int writes = 0;
    c.field.on_changed = [&](ui::Control&) { ++writes; };
    if (c.right) {
      c.ud.MouseDown(ui::MouseButton::Right);
    } else {
      c.ud.LeftClick(ui::Direction::Up);
    }
    c.field.on_changed = nullptr;
    EXPECT_EQ(c.field.text(), c.text) << c.text;
    EXPECT_EQ(writes, 0) << c.text;
    ASSERT_EQ(fake.error_boxes.size(), 1u) << c.text;
    EXPECT_EQ(fake.error_boxes[0].text, c.message);
    EXPECT_EQ(fake.error_boxes[0].caption, "schedule-editor");
  }
}

TEST_F(SpinnerTest, TwentyFourHundredShowsTheTimeErrorBox) {
  TForm1& e = editor();
  e.kara_Edit.SetText("24:00");
  e.kara_UD.LeftClick(ui::Direction::Up);
  ASSERT_EQ(fake.error_boxes.size(), 1u);
  // "'24:00' は時刻ではありません." in code page 932.
  EXPECT_EQ(fake.error_boxes[0].text,
            "'24:00' \x82\xCD\x8E\x9E\x8D\x8F\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1.");
  // The failed read leaves the field as it was.
  EXPECT_EQ(e.kara_Edit.text(), "24:00");
}

TEST_F(SpinnerTest, ADisabledSpinnerDeliversNothing) {
  TForm1& e = editor();
  // Disabled after creation: the date, the timer and shutdown times, the delays.
  struct Case { ui::UpDown& ud; ui::Edit& field; };
  // These spinners start disabled in a fresh editor. Neither a click on an arrow nor a right press
  // may change their fields.
  const Case cases[] = {{e.kidobi_UD, e.kidobi_Edit},   {e.timer_UD, e.timer_Edit},
                        {e.syuryo2_UD, e.syuryo2_Edit}, {e.jikansa_UD2, e.jikansa_Edit2},
                        {e.jikansa_UD5, e.jikansa_Edit5}};
  for (const Case& c : cases) {
    const std::string before = c.field.text();
    c.ud.LeftClick(ui::Direction::Up);
    c.ud.LeftClick(ui::Direction::Down);
    c.ud.MouseDown(ui::MouseButton::Right);
    EXPECT_EQ(c.field.text(), before) << c.ud.name();
  }
  // Not even an unreadable text is read.
  e.kidobi_Edit.SetText("");
  e.kidobi_UD.LeftClick(ui::Direction::Up);
  e.timer_Edit.SetText("xx");
  e.timer_UD.LeftClick(ui::Direction::Up);
  EXPECT_EQ(e.kidobi_Edit.text(), "");
  // Neither the empty date nor "xx" raised a box, so a disabled spinner does not even read its
  // field.
  EXPECT_TRUE(fake.error_boxes.empty());
  // A disabled editor window takes no spinner input either.
  e.SetEnabled(false);
  e.kara_UD.LeftClick(ui::Direction::Up);
  EXPECT_EQ(e.kara_Edit.text(), "00:00");
}

// The keyboard gesture of the model, which every renderer maps its keys to:
// the same handlers as the mouse, each handler seeing the events a click gives.
TEST_F(SpinnerTest, KeysRunTheMouseHandlersOfTheSpinner) {
  TForm1& e = editor();
  std::vector<std::string> events;
  // The wrappers record each event and then call the form's own handler, so the field still steps
  // as it would after a click.
  e.kara_UD.on_mouse_down = [&](ui::MouseButton b) {
    events.push_back(b == ui::MouseButton::Left ? "down-left" : b == ui::MouseButton::Right ? "down-right" : "down-other");
    e.kara_UDMouseDown(b);
  };
  e.kara_UD.on_click = [&](ui::Direction d) {
    events.push_back(d == ui::Direction::Up ? "click-up" : "click-down");
    e.kara_UDClick(d);
  };
  struct Case {
    ui::Key key;
    bool taken;
    std::vector<std::string> events;
    const char* after;  // from 10:00
  };
  // Up and Down act as a left press followed by a click on that arrow, which steps by one minute.
  // PageUp acts as a right press, adding an hour (10:00 gives 11:00). The other keys are not taken
  // and run nothing.
  const Case cases[] = {
      {ui::Key::Up, true, {"down-left", "click-up"}, "10:01"},
      {ui::Key::Down, true, {"down-left", "click-down"}, "09:59"},
      {ui::Key::PageUp, true, {"down-right"}, "11:00"},
      {ui::Key::PageDown, false, {}, "10:00"},
      {ui::Key::Left, false, {}, "10:00"},
      {ui::Key::Right, false, {}, "10:00"},
  };
  for (const Case& c : cases) {
    e.kara_Edit.SetText("10:00");
    events.clear();
    EXPECT_EQ(e.kara_UD.KeyDown(c.key), c.taken);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(e.kara_Edit.text(), c.after);
  }
  // A disabled spinner takes its keys but runs nothing.
  e.kara_UD.SetEnabled(false);
  events.clear();
  EXPECT_TRUE(e.kara_UD.KeyDown(ui::Key::Up));
  EXPECT_TRUE(events.empty());
}

TEST_F(SpinnerTest, EverySpinnerKnowsTheFieldItEdits) {
  TForm1& e = editor();
  int spinners = 0;
  // Each UpDown in the form must name its field, and that field must be read-only, so the spinner
  // is the only way to change it.
  for (ui::Control* c : e.controls()) {
    if (c->kind() != ui::Kind::UpDown) continue;
    ++spinners;
    auto* ud = static_cast<ui::UpDown*>(c);
    ASSERT_NE(ud->associate(), nullptr) << c->name();
    // kara_UD edits kara_Edit, jikansa_UD2 jikansa_Edit2: the names say which.
    std::string expected = c->name();
    // "_UD" is replaced by "_Edit", so "kara_UD" becomes "kara_Edit" and "jikansa_UD2" becomes
    // "jikansa_Edit2".
    expected.replace(expected.find("_UD"), 3, "_Edit");
    EXPECT_EQ(ud->associate()->name(), expected);
    EXPECT_TRUE(ud->associate()->read_only()) << expected;
  }
  // The count is exactly eleven, matching the rows of Spinners().
  EXPECT_EQ(spinners, 11);
}

}  // namespace
