#pragma once
// The settings as an ordered list of CP932 lines, with the file operations
// of the 49-line settings file.
//
//   StartupSettings s(platform);
//   s.Append("true");
//   s.SaveToFile("hozondt1.dat");   // every line + CR LF, atomically
//   s.LoadFromFile("kidodata.dat"); // CR, LF or CR LF; stops at the first NUL
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// Splits file bytes into lines: a line ends at CR, LF or CR LF; a break at
// the very end adds no empty line; the first NUL ends the text.
std::vector<std::string> SplitLines(std::string_view bytes);

// The registered settings, in the current directory: the file the runner reads.
inline constexpr const char* kRegisteredFile = "kidodata.dat";

class StartupSettings {
 public:
  explicit StartupSettings(platform::Platform& platform) : platform_(platform) {}

  void Clear() { lines_.clear(); }
  void Append(const std::string& line) { lines_.push_back(line); }
  int Count() const { return static_cast<int>(lines_.size()); }
  // The line at a 0-based position; outside the list: the list-index error.
  const std::string& LineAt(int position) const;
  const std::vector<std::string>& lines() const { return lines_; }

  // The file content: every line followed by CR LF.
  std::string Text() const;
  // Replaces the named file by Text(). Throws ui::AppError when the file
  // cannot be created or not all bytes can be written; the old file then
  // stays as it was.
  void SaveToFile(const std::string& name) const;
  // Replaces the list by the lines of the named file (SplitLines). Throws
  // ui::AppError when it cannot be opened; the list then keeps its content.
  void LoadFromFile(const std::string& name);

 private:
  platform::Platform& platform_;
  std::vector<std::string> lines_;
};
