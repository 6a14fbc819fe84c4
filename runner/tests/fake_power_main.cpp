// vornakx with a recording power seam, for the end-to-end tests that set a
// shutdown: the request is appended to the file named by
// VORNAKX_FAKE_POWER_LOG ("poweroff" or "reboot", one a line) and never
// reaches the system. Without that variable it refuses to start.
#include <cstdio>
#include <cstdlib>

#include "runner/entry.h"

namespace {

class RecordingPower : public runner::Power {
 public:
  explicit RecordingPower(const char* log) : log_(log) {}
  std::string Request(runner::PowerAction action) override {
    std::FILE* f = std::fopen(log_, "a");
    if (!f) return "cannot record";
    std::fputs(action == runner::PowerAction::PowerOff ? "poweroff\n" : "reboot\n", f);
    std::fclose(f);
    return "";
  }

 private:
  const char* log_;
};

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  const char* log = std::getenv("VORNAKX_FAKE_POWER_LOG");
  if (!log || !*log) {
    std::fputs("vornakx_fake_power: VORNAKX_FAKE_POWER_LOG is not set\n", stderr);
    return 99;
  }
  RecordingPower power(log);
#ifdef _WIN32
  return runner::WideMain(argc, argv, power);
#else
  return runner::Main(argc, argv, power);
#endif
}
