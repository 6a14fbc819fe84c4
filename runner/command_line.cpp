#include "runner/command_line.h"

#include <cstdio>

#include "settings/paths.h"
#include "ui/text.h"

namespace runner {
namespace {

// ASCII reads the same in both; skipping the converter for it keeps the
// code page tables unloaded until the first program has started.
std::string Utf8Of(const std::string& cp932) {
  for (char c : cp932) {
    if (static_cast<unsigned char>(c) >= 0x80) return ui::ToUtf8(cp932);
  }
  return cp932;
}

}  // namespace

std::vector<std::string> SplitWindowsArgs(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (true) {
    while (i < n && blank(s[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(s[i]))) {
      if (s[i] == '\\') {
        size_t slashes = 0;
        while (i < n && s[i] == '\\') ++slashes, ++i;
        if (i < n && s[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (s[i] == '"') {
        if (quoted && i + 1 < n && s[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    out.push_back(std::move(arg));
  }
  return out;
}

std::string ReplaceYymmdd(const std::string& text, const std::string& value) {
  static const std::string kWord = "yymmdd";
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t hit = text.find(kWord, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += value;
    pos = hit + kWord.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string YymmddValue(const RunnerSettings& s, const Date& start_date) {
  if (!s.yymmdd_is_start_date) return Utf8Of(s.given_yymmdd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", start_date.year % 100, start_date.month, start_date.day);
  return buf;
}

MappedPath MapWindowsPath(const std::string& path) {
  MappedPath m;
#ifdef _WIN32
  // The system the paths were written for.
  m.path = path;
  return m;
#endif
  // A path from "/" is this system's own: its ":" and "\" belong to names.
  if (!path.empty() && path.front() == '/') {
    m.path = path;
    return m;
  }
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    m.path = path;
    m.problem = "ドライブ名 " + path.substr(0, 2) + " の付いたパスはこのシステムでは使えません（/ から始まるパスにしてください）";
    return m;
  }
  if (path.rfind("\\\\", 0) == 0) {
    m.path = path;
    m.problem = "ネットワークのパス（\\\\サーバ名）はこのシステムでは使えません";
    return m;
  }
  m.path = path;
  for (char& c : m.path) {
    if (c == '\\') c = '/';
  }
  return m;
}

Command BuildCommand(const RunnerSettings& s, const ProgramRow& row, const Date& start_date) {
  Command c;
  // Both lines are joined as CP932 bytes, whose path rules they were split
  // by; UTF-8 from here on, where no trail byte can pass for a "\".
  std::string path = Utf8Of(JoinProgramPath(row.directory, row.file_name));
  c.arguments = Utf8Of(row.arguments);
  c.args = SplitWindowsArgs(c.arguments);
  // The date goes in after the splitting: a quote or a blank in line 49
  // stays inside its argument and cannot change the split. (Windows hands
  // the line over whole, and the program splits it.)
  if (s.replace_yymmdd) {
    const std::string value = YymmddValue(s, start_date);
    path = ReplaceYymmdd(path, value);
    c.arguments = ReplaceYymmdd(c.arguments, value);
    for (auto& a : c.args) a = ReplaceYymmdd(a, value);
  }
  MappedPath mapped = MapWindowsPath(path);
  c.program = mapped.path;
  c.problem = mapped.problem;
#ifdef _WIN32
  // "C:\app.exe" runs in "C:\", "\\srv\share\app.exe" in "\\srv\share".
  const size_t slash = c.program.find_last_of("\\/");
  if (slash != std::string::npos) {
    const bool root = slash == 0 || (slash == 2 && c.program[1] == ':');
    c.working_dir = c.program.substr(0, root ? slash + 1 : slash);
  }
#else
  const size_t slash = c.program.rfind('/');
  if (slash != std::string::npos) c.working_dir = slash == 0 ? "/" : c.program.substr(0, slash);
#endif
  return c;
}

std::string FormatCommand(const Command& c) {
  auto quote = [](const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
    std::string q = "\"";
    for (char ch : a) {
      if (ch == '"') q += '\\';
      q += ch;
    }
    return q + "\"";
  };
  std::string out = quote(c.program);
#ifdef _WIN32
  if (!c.arguments.empty()) out += ' ' + c.arguments;
#else
  for (const auto& a : c.args) {
    out += ' ';
    out += quote(a);
  }
#endif
  return out;
}

}  // namespace runner
