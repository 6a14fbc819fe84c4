#pragma once
// The step operations of the editor's spinners: pure functions of a field's
// text. All arithmetic is 16-bit signed, as the fields have always stepped.
//
//   StepTime("23:59", 1)            == "00:00"
//   StepDate("02/28", 1, 2025)      == "02/29"  // February always has 29 days
//   StepMonth("01/31", 2025)        == "02/29"
//   StepCountWrapped("871", 30, 3, 900) == "3"
//
// A text that cannot be read raises ui::AppError with the conversion message
// ("'%s' は時刻ではありません" and so on, %s the text) before anything is
// computed. Dates other than the exact "02/29" must name a real day of
// `year` (the current year of the clock, passed in by the caller).
#include <cstdint>
#include <string>

// A time text ("HH:MM", an optional ":SS" dropped) moved by `minutes`,
// cyclic over the 1440 minutes of a day.
std::string StepTime(const std::string& text, std::int16_t minutes);

// A date text ("MM/DD") moved by `days`, cyclic over the 366-day calendar.
std::string StepDate(const std::string& text, std::int16_t days, int year);

// The month (1..12) and day (1..31) of a date text.
int MonthOfDate(const std::string& text, int year);
int DayOfDate(const std::string& text, int year);

// Length of a month (1..12) in the 366-day calendar; 0 for any other number.
int DaysInMonth(int month);

// The same day of the next month, cut to that month's length; December is
// followed by January.
std::string StepMonth(const std::string& text, int year);

// A count text moved by `delta` and held within [minimum, maximum].
std::string StepCountClamped(const std::string& text, std::int16_t delta, std::int16_t minimum,
                             std::int16_t maximum);

// A count text moved by `step`; above `maximum` the maximum itself is
// subtracted, then the result is raised to at least `minimum`.
std::string StepCountWrapped(const std::string& text, std::int16_t step, std::int16_t minimum,
                             std::int16_t maximum);
