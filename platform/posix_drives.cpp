/*
 * Reports one drive, the root, always readable; listing a directory always yields no result.
 */
#include "platform/posix_platform.h"

namespace platform {

std::vector<std::string> PosixPlatform::Drives() { return {"/"}; }
bool PosixPlatform::DriveReadable(const std::string&) { return true; }
std::optional<std::vector<DirEntry>> PosixPlatform::ListDirectory(const std::string&) { return std::nullopt; }

}  // namespace platform
