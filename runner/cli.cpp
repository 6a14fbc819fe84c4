#include "runner/cli.h"

#include <cstdio>

#include "runner/services.h"

namespace runner {

const char* const kUsage =
    "Usage: vornakx [option]\n"
    "Runs the registered settings kidodata.dat of the current directory:\n"
    "checks the start conditions, starts the programs and writes errormsg.txt.\n"
    "\n"
    "  --explain [--at \"YYYY-MM-DD HH:MM\"]\n"
    "                       print the decision and its reasons for now or the\n"
    "                       given time; starts nothing and changes no file\n"
    "  --install-autostart  start vornakx in the current directory at login\n"
    "                       (XDG autostart entry vornakx.desktop)\n"
    "  --remove-autostart   remove that entry\n"
    "  --help               this text\n"
    "  --version            the version\n";

const char* const kVersion = "vornakx 1.0\n";

std::optional<platform::DateTime> ParseAt(const std::string& text) {
  int y, mo, d, h, mi;
  char tail;
  if (text.size() != 16 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) {
    return std::nullopt;
  }
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || h < 0 || mi < 0) return std::nullopt;
  platform::DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  // Normalising through the calendar gives the weekday and rejects 02-30.
  const platform::DateTime n = AddSeconds(t, 0);
  if (n.month != mo || n.day != d) return std::nullopt;
  return n;
}

Options ParseCommandLine(const std::vector<std::string>& args) {
  Options o;
  auto fail = [&](const std::string& why) {
    o.mode = Options::Mode::Error;
    o.error = why;
    return o;
  };
  if (args.empty()) return o;
  const std::string& first = args[0];
  if (first == "--explain") {
    o.mode = Options::Mode::Explain;
    if (args.size() == 1) return o;
    if (args[1] != "--at") return fail("unknown option after --explain: " + args[1]);
    if (args.size() < 3) return fail("--at needs a time: --at \"YYYY-MM-DD HH:MM\"");
    if (args.size() > 3) return fail("unexpected argument: " + args[3]);
    o.at = ParseAt(args[2]);
    if (!o.at) return fail("not a date and time of the form \"YYYY-MM-DD HH:MM\": " + args[2]);
    return o;
  }
  Options::Mode mode;
  if (first == "--install-autostart") mode = Options::Mode::InstallAutostart;
  else if (first == "--remove-autostart") mode = Options::Mode::RemoveAutostart;
  else if (first == "--help" || first == "-h") mode = Options::Mode::Help;
  else if (first == "--version") mode = Options::Mode::Version;
  else if (first == "--at") return fail("--at is only valid after --explain");
  else return fail("unknown option: " + first);
  if (args.size() > 1) return fail("unexpected argument: " + args[1]);
  o.mode = mode;
  return o;
}

}  // namespace runner
