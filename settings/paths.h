#pragma once
// Program paths (CP932 bytes) split into the directory and file-name lines
// of a settings file, and joined back. Separators are a single-byte ":" or
// "\"; a double-byte character is passed over whole, so its second byte
// (which may be 0x5C) is never taken for a separator.
//
//   DirectoryPart("D:\\Tools\\app.exe")   // "D:\\Tools"
//   FileNamePart("D:\\Tools\\app.exe")    // "app.exe"
//   JoinProgramPath("D:\\Tools", "app.exe")  // "D:\\Tools\\app.exe"
#include <cstddef>
#include <string>

// Longest file-name line of a settings file, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Whether a program path is a path of a system with "/" folders ("/opt/app"):
// it starts with "/". Such a path is stored by its own rules (below), every
// other path (a drive letter, "\", UNC, a bare name) by the byte rules of
// ":" and "\".
bool IsSlashPath(const std::string& path);

// The bytes after the last separator, at most 255 bytes; the cut never
// splits a double-byte character.
std::string FileNamePart(const std::string& path);
// The directory of a path; a root keeps its backslash ("D:\", "\",
// "\\"), any other directory loses it.
std::string DirectoryPart(const std::string& path);
// The directory line and file-name line joined back into the path they
// were split from: an empty line, or one of at most 3 bytes that ends in a
// separator (a drive, a root), is followed directly by the file name; any
// other directory, also a short relative one, by "\" and the file name.
std::string JoinProgramPath(const std::string& directory, const std::string& file_name);

// A path that starts with "/" is stored so that it comes back unchanged,
// whatever its length and bytes (":" and "\" are ordinary bytes in it):
// - the directory line holds the path up to and including its last "/",
//   the file-name line the rest; the join is the two lines one after the
//   other;
// - in both lines "%", CR and LF are written as "%25", "%0D" and "%0A"
//   (a line cannot hold a line break); nothing else changes;
// - when the rest would make a file-name line longer than 255 bytes, its
//   first characters go to the end of the directory line instead, so that
//   nothing is ever cut.
// So "/opt/a:b/app" gives the lines "/opt/a:b/" and "app". A directory line
// written by the ":" and "\" rules never starts with "/", and a file-name
// line after an empty directory line is taken as it is.
