#include "settings/StartupSettings.h"

#include "ui/error.h"
#include "ui/text.h"

const std::string& StartupSettings::LineAt(int position) const {
  if (position < 0 || position >= Count()) {
    throw ui::AppError(ui::Sj("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています"));
  }
  return lines_[static_cast<size_t>(position)];
}

// File operations: built with the settings file.
void StartupSettings::SaveToFile(const std::string&) const {}
void StartupSettings::LoadFromFile(const std::string&) {}
