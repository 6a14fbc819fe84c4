#pragma once
// Program paths (CP932 bytes) split into the directory and file-name lines
// of a settings file, and joined back.
#include <string>

// The bytes after the last ":" or "\" (double-byte characters skipped whole),
// at most 255 bytes.
std::string FileNamePart(const std::string& path);
// The directory of a path; a root keeps its backslash, any other directory
// loses it.
std::string DirectoryPart(const std::string& path);
// The directory line and file-name line joined back into a path.
std::string JoinProgramPath(const std::string& directory, const std::string& file_name);
