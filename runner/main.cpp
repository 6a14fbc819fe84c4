// vornakx: runs the registered settings kidodata.dat of the current
// directory, powering off through the system's own tool.
#include "runner/entry.h"

int main(int argc, char** argv) {
  runner::SystemctlPower power;
  return runner::Main(argc, argv, power);
}
