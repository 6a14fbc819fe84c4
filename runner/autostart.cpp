/*
 * Builds and reads back the texts of the two autostart entries: a Desktop Entry file whose Exec=
 * holds the quoted program and whose Path= holds the folder, and a Windows Run value made of the
 * quoted program, --dir and the quoted folder. EntryDirectory undoes DesktopString's escapes and
 * RunValueDirectory finds what RunValueData wrote, so each pair hands a folder back as it went in.
 */
#include "runner/autostart.h"

#include <vector>

#include "runner/command_line.h"

namespace runner {

std::string DesktopExecArg(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    // Inside the quotes these four characters each take a backslash, and % is doubled, so 50%
    // becomes "50%%" before the string escapes below.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The string escapes apply first when the file is read, so they are
  // applied last here: a literal backslash ends up as four.
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DesktopString(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // Only a leading space is escaped: " a" becomes "\sa", while a space anywhere later stays a
      // plain space.
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

std::string EntryDirectory(const std::string& entry) {
  size_t pos = 0;
  while (pos < entry.size()) {
    size_t end = entry.find('\n', pos);
    if (end == std::string::npos) end = entry.size();
    const std::string line = entry.substr(pos, end - pos);
    if (line.rfind("Path=", 0) == 0) {
      std::string out;
      for (size_t i = 5; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 >= line.size()) {
          out += line[i];
          continue;
        }
        const char e = line[++i];
        out += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      }
      return out;
    }
    pos = end + 1;
  }
  // An entry without a Path= line and one with an empty Path= both give "".
  return "";
}

std::string AutostartEntry(const std::string& exe, const std::string& directory) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=vornakx\n"
         "Comment=Starts the registered programs (kidodata.dat)\n"
         "Comment[ja]=登録した設定（kidodata.dat）のプログラムを起動します\n"
         "Exec=" + DesktopExecArg(exe) + "\n"
         "Path=" + DesktopString(directory) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::string QuoteWindowsArg(const std::string& arg) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: doubled there, plus one that
    // escapes the quote itself.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Before the closing quote: "C:\" must not read as an escaped quote.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string RunValueData(const std::string& exe, const std::string& directory) {
  return QuoteWindowsArg(exe) + " --dir " + QuoteWindowsArg(directory);
}

std::string RunValueDirectory(const std::string& data) {
  const std::vector<std::string> args = SplitWindowsArgs(data);
  // The search starts after the program's own argument and needs a word after --dir, so a trailing
  // --dir names nothing; the first --dir found wins.
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--dir") return args[i + 1];
  }
  return "";
}

}  // namespace runner
