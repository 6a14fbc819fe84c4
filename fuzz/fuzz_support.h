#pragma once
// What the fuzz targets share: a checked property and a quiet platform.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_platform.h"
#include "settings/paths.h"
#include "ui/text.h"

// A property that must hold for every input; a violation aborts, which
// libFuzzer reports as a find and the corpus replay as a failed test.
#define FUZZ_CHECK(cond)                                                          \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

namespace fuzz {

// Real files and clock; dialogs answer OK, nothing sounds or starts.
class QuietPlatform : public platform::PosixPlatform {
 public:
  platform::ModalResult MessageDialog(const std::string&, platform::MsgType, unsigned) override {
    return platform::ModalResult::OK;
  }
  void ErrorBox(const std::string&, const std::string&) override {}
  void Beep() override {}
  void ShellOpen(const std::string&, const std::string&, const std::string&, platform::ShowCommand) override {}
};

// Whether a path that does not start with "/" comes back from its two lines
// under the ":" and "\" rules. Those rules change three kinds of path, by
// design: a file name longer than the file-name line is cut; a doubled
// backslash other than a network path's leading pair gains or loses one
// ("D:\a\\b.exe", "D:\\a.exe", "\\\a.exe"); a directory part longer than 3 bytes that ends in a
// separator gets a "\" more after it ("ab:c:x", "D:\x:\y").
inline bool LinesGiveBack(const std::string& path) {
  const std::string directory = DirectoryPart(path);
  size_t last = 0;  // start of the directory part's last character
  for (size_t i = 0; i < directory.size(); i += ui::IsLeadByte(static_cast<unsigned char>(directory[i])) ? 2 : 1) {
    last = i;
  }
  const bool ends_in_separator = !directory.empty() && (directory[last] == ':' || directory[last] == '\\');
  return FileNamePart(path).size() + 1 < kMaxFileNameBytes && path.find("\\\\", 1) == std::string::npos &&
         !(directory.size() > 3 && ends_in_separator);
}

}  // namespace fuzz
