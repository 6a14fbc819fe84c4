/*
 * ShellExecute ignores all its arguments and starts nothing.
 */
#include "platform/posix_platform.h"

namespace platform {

void PosixPlatform::ShellExecute(const std::string&, const std::string&, const std::string&, ShowCommand) {}

}  // namespace platform
