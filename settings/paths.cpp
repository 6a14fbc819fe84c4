#include "settings/paths.h"

#include "ui/text.h"

namespace {

bool IsSeparator(char c) { return c == ':' || c == '\\'; }

// Bytes taken by the character starting at `i`: 2 for a lead byte with a
// byte after it, else 1.
size_t CharLength(const std::string& s, size_t i) {
  return ui::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

}  // namespace

std::string FileNamePart(const std::string& path) {
  size_t start = 0;  // just after the last separator
  for (size_t i = 0; i < path.size(); i += CharLength(path, i)) {
    if (IsSeparator(path[i])) start = i + 1;
  }
  // Cut to whole characters only: half a character would turn the name into
  // a different, possibly unreadable one.
  size_t end = start;
  while (end < path.size()) {
    const size_t next = end + CharLength(path, end);
    if (next - start > kMaxFileNameBytes) break;
    end = next;
  }
  return path.substr(start, end - start);
}

std::string DirectoryPart(const std::string& path) {
  // Positions are 0-based here; `cut` is a byte count.
  size_t cut = 0;
  size_t i = 0;
  while (i < path.size()) {
    const char c = path[i];
    if (!IsSeparator(c)) {
      i += CharLength(path, i);
      continue;
    }
    if (i + 1 < path.size() && path[i + 1] == '\\') {
      cut = i + 2;  // "D:\" or "\\": the backslash stays
      i += 2;
      continue;
    }
    cut = (c == '\\' && i > 0) ? i : i + 1;  // a trailing backslash goes
    ++i;
  }
  return path.substr(0, cut);
}

std::string JoinProgramPath(const std::string& directory, const std::string& file_name) {
  // A short directory line that ends in a separator of its own (empty, a
  // drive such as "D:", a root such as "D:\", "\" or "\\") is followed
  // directly by the file name. Every other one lost a backslash when it was
  // split off, also a short relative one such as "." or "ab", and gets it
  // back. Longer lines always get one.
  if (directory.empty()) return file_name;
  if (directory.size() <= 3) {
    size_t last = 0;
    for (size_t i = 0; i < directory.size(); i += CharLength(directory, i)) last = i;
    if (IsSeparator(directory[last])) return directory + file_name;
  }
  return directory + "\\" + file_name;
}
