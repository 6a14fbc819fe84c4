#include "settings/paths.h"

std::string FileNamePart(const std::string& path) { return path; }
std::string DirectoryPart(const std::string&) { return std::string(); }
std::string JoinProgramPath(const std::string& directory, const std::string& file_name) {
  return directory + file_name;
}
