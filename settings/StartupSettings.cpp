/*
 * Turns the settings list into file bytes and back. SplitLines breaks what the platform read into
 * lines, and Text joins the lines with CR LF for writing. Each platform failure becomes a
 * ui::AppError whose message names the file where the failure is about creating or opening it.
 */
#include "settings/StartupSettings.h"

#include "ui/error.h"
#include "ui/text.h"

std::vector<std::string> SplitLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(bytes.substr(start, i - start));
    // CR LF is taken as one break, so "a\r\nb" gives "a" and "b" with no empty line between; a
    // lone CR or LF ends a line by itself.
    i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  // Only a last line without a break is added here, so "a\r\n" gives just "a", and empty bytes or
  // a NUL at the start give an empty list.
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

const std::string& StartupSettings::LineAt(int position) const {
  if (position < 0 || position >= Count()) {
    throw ui::AppError(ui::Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています"));
  }
  return lines_[static_cast<size_t>(position)];
}

std::string StartupSettings::Text() const {
  size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void StartupSettings::SaveToFile(const std::string& name) const {
  switch (platform_.WriteFile(name, Text())) {
    case platform::WriteResult::Ok:
      return;
    case platform::WriteResult::CannotCreate:
      throw ui::AppError(ui::Sj("ﾌｧｲﾙ ") + name + ui::Sj(" を作成できません"));
    case platform::WriteResult::WriteFailed:
      throw ui::AppError(ui::Sj("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"));
  }
}

void StartupSettings::LoadFromFile(const std::string& name) {
  std::optional<std::string> bytes = platform_.ReadFile(name);
  if (!bytes) throw ui::AppError(ui::Sj("ﾌｧｲﾙ ") + name + ui::Sj(" は開けません"));
  lines_ = SplitLines(*bytes);
}
