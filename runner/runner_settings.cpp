/*
 * Checks the 49 lines of kidodata.dat and turns them into RunnerSettings. The line lambdas stop at
 * the first problem found and hand back a SettingsProblem that names the 1-based line and gives a
 * reason a user can read. Times, dates and counts are read by small strict parsers that accept
 * only digits in a fixed shape. The program paths, arguments, directories and the given yymmdd are
 * kept as their raw CP932 bytes. Each of them is rejected if any byte does not form a CP932
 * character.
 */
#include "runner/runner_settings.h"

#include <cctype>
#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#endif

#include "ui/text.h"

namespace runner {
namespace {

// Only the exact text "true" counts as set: "True", " true" or an empty line all read as false.
bool Truth(const std::string& s) { return s == "true"; }

// An empty range is false, so an empty hour, minute or count is refused before std::stoi could
// throw on it.
bool Digits(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// Callers must pass a month from 1 to 12. February always has 29 days here, so 02/29 is accepted
// in any year.
int DaysInMonth(int month) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

std::string Quoted(const std::string& cp932) { return "「" + ui::ToUtf8(cp932) + "」"; }

#ifdef _WIN32
// Whether the bytes decode as CP932 without a replacement. The system's
// converter gives round-trip code points to the bytes 0x80, 0xA0 and
// 0xFD-0xFF, so the shape of each character is checked first.
bool DecodesAsCp932(const std::string& bytes) {
  // Called only with one or two bytes, never with an empty string.
  const unsigned char c = static_cast<unsigned char>(bytes[0]);
  // A lone byte outside 0xA1..0xDF is refused here, before the system converter could accept it as
  // a round-trip code point.
  if (bytes.size() == 1 && !(c >= 0xA1 && c <= 0xDF)) return false;
  if (bytes.size() == 2) {
    const unsigned char t = static_cast<unsigned char>(bytes[1]);
    // A second byte below 0x40, equal to 0x7F or above 0xFC cannot follow a lead byte.
    if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  }
  // With MB_ERR_INVALID_CHARS the converter returns 0 on any invalid sequence, so only a clean
  // decode gives a positive length.
  return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0;
}
#else
// The bytes are converted to UTF-8 and refused if the result contains the replacement sequence.
bool DecodesAsCp932(const std::string& bytes) { return ui::ToUtf8(bytes).find("\xEF\xBF\xBD") == std::string::npos; }
#endif

// The first byte that does not belong to a CP932 character, or npos. Such
// a byte would be read as U+FFFD and start a different program.
size_t BadCp932At(const std::string& text) {
  // ASCII bytes pass as they are. A lead byte is checked together with its following byte and then
  // skipped as a pair. Example: a lead byte that is the last byte of the text returns its own
  // index.
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    if (ui::IsLeadByte(c)) {
      const size_t end = i + 2;
      if (end > text.size() || !DecodesAsCp932(text.substr(i, 2))) return i;
      ++i;
      continue;
    }
    if (!DecodesAsCp932(text.substr(i, 1))) return i;
  }
  return std::string::npos;
}

}  // namespace

bool ParseTimeOfDay(const std::string& text, TimeOfDay& out) {
  const size_t colon = text.find(':');
  // The colon must be at index 1 or 2, with exactly two digits after it. "7:05" passes (colon 1,
  // size 4). "07:5" and "123:00" fail.
  if (colon == std::string::npos || colon > 2 || text.size() != colon + 3) return false;
  if (!Digits(text, 0, colon) || !Digits(text, colon + 1, text.size())) return false;
  const int h = std::stoi(text.substr(0, colon));
  const int m = std::stoi(text.substr(colon + 1));
  // The digits cannot be negative, so only the upper bounds need checking.
  if (h > 23 || m > 59) return false;
  out = {h, m};
  return true;
}

bool ParseMonthDay(const std::string& text, int& month, int& day) {
  const size_t slash = text.find('/');
  // The month may have one or two digits, and so may the day. "2/29" passes (slash 1, size 4), and
  // so does "12/31".
  if (slash == std::string::npos || slash > 2 || text.size() < slash + 2 || text.size() > slash + 3) return false;
  if (!Digits(text, 0, slash) || !Digits(text, slash + 1, text.size())) return false;
  const int m = std::stoi(text.substr(0, slash));
  const int d = std::stoi(text.substr(slash + 1));
  // The month is range-checked before DaysInMonth indexes its table, so "13/01" never reaches the
  // table. "02/30" fails because February allows 29 days.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(m)) return false;
  month = m;
  day = d;
  return true;
}

bool ParseCount(const std::string& text, int max, int& out) {
  // At most nine digits keeps std::stoi within int. "86401" with max 86400 is refused.
  if (text.empty() || text.size() > 9 || !Digits(text, 0, text.size())) return false;
  const int v = std::stoi(text);
  if (v > max) return false;
  out = v;
  return true;
}

std::variant<RunnerSettings, SettingsProblem> ParseRunnerSettings(const std::vector<std::string>& lines) {
  if (lines.size() < static_cast<size_t>(kSettingsLines)) {
    return SettingsProblem{0, "kidodata.dat が " + std::to_string(lines.size()) +
                                  " 行しかありません（49 行必要です）。設定を保存し直してください"};
  }
  // Maps 1-based file line numbers to the vector, so L(1) is lines[0].
  auto L = [&](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };
  RunnerSettings s;
  auto time_at = [&](int n, TimeOfDay& out) -> std::variant<std::monostate, SettingsProblem> {
    if (ParseTimeOfDay(L(n), out)) return std::monostate{};
    return SettingsProblem{n, Quoted(L(n)) + " は時刻として読めません（00:00 から 23:59 の HH:MM）"};
  };
  auto count_at = [&](int n, int max, int& out) -> std::variant<std::monostate, SettingsProblem> {
    if (ParseCount(L(n), max, out)) return std::monostate{};
    return SettingsProblem{n, Quoted(L(n)) + " は数として読めません（0 から " + std::to_string(max) + " の整数）"};
  };
// Evaluates a check and returns its SettingsProblem at once, so the first bad line in this order
// is the one reported.
#define RUNNER_CHECK(expr)                                                   \
  do {                                                                       \
    auto r_ = (expr);                                                        \
    if (auto* p_ = std::get_if<SettingsProblem>(&r_)) return std::move(*p_); \
  } while (0)

  s.date_given = Truth(L(1));
  if (s.date_given && !ParseMonthDay(L(2), s.month, s.day)) {
    return SettingsProblem{2, Quoted(L(2)) + " は日付として読めません（MM/DD、例 02/29）"};
  }
  for (int i = 0; i < 7; ++i) s.weekdays[static_cast<size_t>(i)] = Truth(L(3 + i));
  s.weekdays_given = Truth(L(37));
  s.immediate = Truth(L(10));
  // Only the time lines used by the start kind are checked: the window (11, 12) for an immediate
  // start, the timer (13) otherwise.
  if (s.immediate) {
    RUNNER_CHECK(time_at(11, s.window_from));
    RUNNER_CHECK(time_at(12, s.window_until));
  } else {
    RUNNER_CHECK(time_at(13, s.timer));
  }
  RUNNER_CHECK(count_at(14, 86400, s.beep_seconds));
  RUNNER_CHECK(count_at(15, 86400, s.message_seconds));
  // What is started must be exactly what was written: bytes that are not
  // CP932 make the file unusable, never a guessed program.
  auto cp932_at = [&](int n) -> std::variant<std::monostate, SettingsProblem> {
    const size_t bad = BadCp932At(L(n));
    if (bad == std::string::npos) return std::monostate{};
    char hex[8];
    // The bad byte is reported in hex together with its 1-based position. For example, a bad byte
    // at index 4 is reported as byte 5.
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(L(n)[bad]));
    return SettingsProblem{n, std::to_string(bad + 1) + " バイト目に CP932（Shift_JIS）として読めないバイト " + hex +
                                  " があります。設定を保存し直してください"};
  };
  for (int r = 0; r < kRows; ++r) {
    // All three path lines of a row are checked before any of them is stored.
    for (const int n : {16 + r, 21 + r, 26 + r}) RUNNER_CHECK(cp932_at(n));
    ProgramRow& row = s.rows[static_cast<size_t>(r)];
    row.file_name = L(16 + r);
    row.arguments = L(21 + r);
    row.directory = L(26 + r);
    if (r > 0) {
      row.independent = Truth(L(31 + r - 1));
      // The delay is read only for an independent, non-empty row, otherwise it stays 0.
      if (row.independent && !row.Empty()) RUNNER_CHECK(count_at(41 + r - 1, 100000, row.delay_minutes));
    }
  }
  if (L(35) == "syuryo1") {
    s.shutdown = ShutdownMode::AfterAll;
  } else if (L(35) == "syuryo2") {
    s.shutdown = ShutdownMode::AtTime;
    RUNNER_CHECK(time_at(36, s.shutdown_time));
  } else {
    s.shutdown = ShutdownMode::Never;
  }
  s.once_a_day = Truth(L(38));
  s.started_when_all_ended = Truth(L(39));
  s.minimise_at_timer = Truth(L(40));
  s.start_minimised = Truth(L(45));
  s.power_off = Truth(L(46));
  s.replace_yymmdd = Truth(L(47));
  s.yymmdd_is_start_date = L(48) == "kidojiymd";
  s.given_yymmdd = L(49);
  if (s.replace_yymmdd && !s.yymmdd_is_start_date) RUNNER_CHECK(cp932_at(49));
#undef RUNNER_CHECK
  return s;
}

}  // namespace runner
