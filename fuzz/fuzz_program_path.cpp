// Path split and join: the file-name line is never longer than 255 bytes;
// a path from "/" comes back exactly, with no line break in its lines; any
// other path's directory line is its start, and the path comes back unless
// it is one of the kinds the ":" and "\" rules change.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "settings/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));  // an edit ends at NUL
  const std::string directory = DirectoryPart(path);
  const std::string file_name = FileNamePart(path);
  FUZZ_CHECK(file_name.size() <= kMaxFileNameBytes);
  const std::string joined = JoinProgramPath(directory, file_name);
  if (IsSlashPath(path)) {
    FUZZ_CHECK(directory.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(file_name.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(IsSlashPath(directory));
    FUZZ_CHECK(joined == path);
  } else {
    FUZZ_CHECK(path.compare(0, directory.size(), directory) == 0);
    FUZZ_CHECK(path.find(file_name, directory.size()) != std::string::npos);
    if (fuzz::LinesGiveBack(path)) FUZZ_CHECK(joined == path);
  }
  return 0;
}
