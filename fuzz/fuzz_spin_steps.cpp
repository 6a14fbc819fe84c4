// The spinner step operations on any field text: a text that cannot be read
// raises the conversion error naming it and nothing else; a step gives a
// well-formed time, date or count; a step and the opposite step lead back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "editor/spin_steps.h"
#include "fuzz/fuzz_support.h"
#include "ui/error.h"

namespace {

bool Digits(const std::string& s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

void CheckTime(const std::string& t) {
  FUZZ_CHECK(t.size() == 5 && t[2] == ':' && Digits(t, 0, 2) && Digits(t, 3, 2));
  FUZZ_CHECK(std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(3, 2)) < 60);
}

void CheckDate(const std::string& d) {
  FUZZ_CHECK(d.size() == 5 && d[2] == '/' && Digits(d, 0, 2) && Digits(d, 3, 2));
  const int month = std::stoi(d.substr(0, 2)), day = std::stoi(d.substr(3, 2));
  FUZZ_CHECK(month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month));
}

// Runs one step; false when the text could not be read (the message must
// then quote the text).
template <typename F>
bool Step(const std::string& text, std::string& out, F step) {
  try {
    out = step();
    return true;
  } catch (const ui::AppError& e) {
    FUZZ_CHECK(std::string(e.what()).rfind("'" + text + "' ", 0) == 0);
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int op = data[0] % 5;
  // A step as large as ten days or ten years of steps; the 16-bit
  // arithmetic of the fields is not meant for more.
  const int raw = static_cast<std::int16_t>(data[1] | (data[2] << 8));
  const int year = 1999 + data[3] % 4;  // 2000 is a leap year, the others not
  std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
  text.resize(std::min(text.size(), text.find('\0')));  // a field's text ends at NUL
  std::string out, back, zero;
  switch (op) {
    case 0: {
      const auto minutes = static_cast<std::int16_t>(raw % 14400);
      if (!Step(text, out, [&] { return StepTime(text, minutes); })) return 0;
      CheckTime(out);
      FUZZ_CHECK(Step(out, back, [&] { return StepTime(out, static_cast<std::int16_t>(-minutes)); }));
      FUZZ_CHECK(Step(text, zero, [&] { return StepTime(text, 0); }));
      FUZZ_CHECK(back == zero);
      break;
    }
    case 1: {
      const auto days = static_cast<std::int16_t>(raw % 3660);
      if (!Step(text, out, [&] { return StepDate(text, days, year); })) return 0;
      CheckDate(out);
      // The result is read in the 366-day calendar: 02/29 stays readable.
      FUZZ_CHECK(Step(out, back, [&] { return StepDate(out, static_cast<std::int16_t>(-days), 2000); }));
      FUZZ_CHECK(Step(text, zero, [&] { return StepDate(text, 0, year); }));
      FUZZ_CHECK(back == zero);
      break;
    }
    case 2: {
      if (!Step(text, out, [&] { return StepMonth(text, year); })) return 0;
      CheckDate(out);
      const int month = MonthOfDate(text, year), day = DayOfDate(text, year);
      FUZZ_CHECK(MonthOfDate(out, 2000) == month % 12 + 1);
      FUZZ_CHECK(DayOfDate(out, 2000) == std::min(day, DaysInMonth(month % 12 + 1)));
      break;
    }
    case 3: {
      // Clamped counts: the result lies within the bounds and stays there.
      const auto low = static_cast<std::int16_t>(data[3] % 10), high = static_cast<std::int16_t>(300 + data[1]);
      const auto delta = static_cast<std::int16_t>(raw);
      if (!Step(text, out, [&] { return StepCountClamped(text, delta, low, high); })) return 0;
      const int v = std::stoi(out);
      FUZZ_CHECK(v >= low && v <= high && std::to_string(v) == out);
      FUZZ_CHECK(StepCountClamped(out, 0, low, high) == out);
      break;
    }
    case 4: {
      // Wrapped counts as the message time steps them: 3..900 by 30.
      if (!Step(text, out, [&] { return StepCountWrapped(text, 30, 3, 900); })) return 0;
      const int v = std::stoi(out);
      FUZZ_CHECK(std::to_string(v) == out && v >= 3);
      int before = 0;
      if (std::sscanf(text.c_str(), "%d", &before) == 1 && std::to_string(before) == text && before >= 3 &&
          before <= 900) {
        FUZZ_CHECK(v <= 900 && (v == before + 30 || v == before + 30 - 900 || v == 3));
      }
      break;
    }
  }
  return 0;
}
