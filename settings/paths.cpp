#include "settings/paths.h"

#include <string_view>
#include <vector>

#include "ui/text.h"

namespace {

bool IsSeparator(char c) { return c == ':' || c == '\\'; }

// Bytes taken by the character starting at `i`: 2 for a lead byte with a
// byte after it, else 1.
size_t CharLength(const std::string& s, size_t i) {
  return ui::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// --- Paths from "/" ---------------------------------------------------------

// Bytes a line cannot hold, and the escape byte itself.
bool NeedsEscape(char c) { return c == '%' || c == '\r' || c == '\n'; }

std::string Escape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (const char c : raw) {
    if (NeedsEscape(c)) {
      static const char kHex[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The inverse of Escape; a "%" without two hex digits after it stays as it
// is, and so does "%00": a NUL would end the edit's text and, saved, the file.
std::string Unescape(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%' && i + 2 < line.size()) {
      const int hi = HexValue(line[i + 1]), lo = HexValue(line[i + 2]);
      if (hi >= 0 && lo >= 0 && hi + lo > 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += line[i];
  }
  return out;
}

// Where a path from "/" is split: after its last "/", or further on so that
// the escaped rest fits the file-name line (never inside a character).
size_t SlashSplit(const std::string& path) {
  const size_t after_slash = path.rfind('/') + 1;
  std::vector<size_t> starts;  // character starts of the rest
  for (size_t i = after_slash; i < path.size(); i += CharLength(path, i)) starts.push_back(i);
  size_t split = path.size();
  size_t escaped = 0;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    size_t bytes = 0;
    for (size_t i = *it; i < split; ++i) bytes += NeedsEscape(path[i]) ? 3 : 1;
    if (escaped + bytes > kMaxFileNameBytes) break;
    escaped += bytes;
    split = *it;
  }
  return split;
}

}  // namespace

bool IsSlashPath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string FileNamePart(const std::string& path) {
  if (IsSlashPath(path)) return Escape(std::string_view(path).substr(SlashSplit(path)));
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
  if (IsSlashPath(path)) return Escape(std::string_view(path).substr(0, SlashSplit(path)));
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
  if (IsSlashPath(directory)) return Unescape(directory) + Unescape(file_name);
  if (directory.size() <= 3) {
    size_t last = 0;
    for (size_t i = 0; i < directory.size(); i += CharLength(directory, i)) last = i;
    if (IsSeparator(directory[last])) return directory + file_name;
  }
  return directory + "\\" + file_name;
}
