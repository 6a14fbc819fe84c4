// The settings reader with its line splitting, then the writer and the
// reader again: the lines are split without a break left in any of them,
// every text line comes back as it was read, and what is written, read and
// written again gives the same lines (program paths that the ":" and "\"
// rules change by design aside).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "editor/Utest1.h"
#include "fuzz/fuzz_support.h"
#include "settings/paths.h"
#include "settings/StartupSettings.h"
#include "ui/error.h"

namespace {

struct Editor {
  fuzz::QuietPlatform platform;
  Program program{platform};
};

TForm1& TheEditor() {
  static Editor* editor = new Editor;  // one program for the whole run
  return *editor->program.Form1;
}

// Lines the editor writes as they were read (free texts and spinner fields).
constexpr int kTextLines[] = {2, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 36, 41, 42, 43, 44, 49};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitLines(bytes);
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
  TForm1& editor = TheEditor();
  StartupSettings& settings = *editor.Settings;
  settings.Clear();
  for (const std::string& line : lines) settings.Append(line);
  // The list written as a file splits into the same lines.
  FUZZ_CHECK(SplitLines(settings.Text()) == lines);

  try {
    editor.ReadSettingsLines();
  } catch (const ui::AppError&) {
    FUZZ_CHECK(lines.size() < 49);  // only a missing line stops the reader
    return 0;
  }
  FUZZ_CHECK(lines.size() >= 49);
  settings.Clear();
  editor.WriteSettingsLines();
  FUZZ_CHECK(settings.Count() == 49);
  for (const int n : kTextLines) FUZZ_CHECK(settings.LineAt(n - 1) == lines[static_cast<size_t>(n - 1)]);
  const std::vector<std::string> first = settings.lines();
  FUZZ_CHECK(SplitLines(settings.Text()) == first);
  std::string paths[6];
  for (int row = 1; row <= 5; ++row) paths[row] = editor.jikko_Edit[row]->text();

  // Read and written again: the same lines, the program paths aside when
  // the ":" and "\" rules change them by design.
  editor.ReadSettingsLines();
  settings.Clear();
  editor.WriteSettingsLines();
  for (int n = 1; n <= 49; ++n) {
    if ((n >= 16 && n <= 20) || (n >= 26 && n <= 30)) continue;
    FUZZ_CHECK(settings.LineAt(n - 1) == first[static_cast<size_t>(n - 1)]);
  }
  for (int row = 1; row <= 5; ++row) {
    if (IsSlashPath(paths[row]) || fuzz::LinesGiveBack(paths[row])) {
      FUZZ_CHECK(editor.jikko_Edit[row]->text() == paths[row]);
      FUZZ_CHECK(settings.LineAt(15 + row - 1) == first[static_cast<size_t>(15 + row - 1)]);
      FUZZ_CHECK(settings.LineAt(25 + row - 1) == first[static_cast<size_t>(25 + row - 1)]);
    }
  }
  return 0;
}
