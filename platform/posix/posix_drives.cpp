// What the file chooser lists, on Linux. A system without drive letters
// offers its mounted file systems as the drives: "/" first, then the other
// mount points of real file systems (disks, partitions, removable media,
// network shares), in the order they were mounted.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/posix_platform.h"

namespace platform {

namespace {

// Kernel and memory file systems: they hold no user files worth choosing.
bool IsPseudoFileSystem(const std::string& type) {
  static const char* const kPseudo[] = {
      "proc",       "sysfs",     "cgroup",      "cgroup2",   "devpts",    "devtmpfs",   "tmpfs",
      "ramfs",      "mqueue",    "debugfs",     "tracefs",   "securityfs", "pstore",    "bpf",
      "configfs",   "fusectl",   "hugetlbfs",   "autofs",    "binfmt_misc", "efivarfs", "rpc_pipefs",
      "nsfs",       "selinuxfs", "squashfs",    "overlay_internal", "fuse.gvfsd-fuse", "fuse.portal",
      "fuse.lxcfs",
  };
  return std::any_of(std::begin(kPseudo), std::end(kPseudo), [&](const char* p) { return type == p; });
}

// Mount points under these belong to the system, not to the user.
bool IsSystemArea(const std::string& dir) {
  for (const char* area : {"/proc", "/sys", "/dev", "/run"}) {
    const std::string a = area;
    if (dir == a || dir.compare(0, a.size() + 1, a + "/") == 0) {
      // Removable media are mounted below /run/media on some systems.
      return dir.compare(0, 11, "/run/media/") != 0;
    }
  }
  return false;
}

// Undoes the octal escapes of /proc/self/mounts (space, tab, newline, "\").
std::string Unescape(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool IsDirectory(const std::string& utf8) {
  struct stat st {};
  return ::stat(utf8.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names of the file system are UTF-8; plain ASCII needs no conversion,
// which spares the converter for nearly every name.
std::string NameFromSystem(const char* utf8) {
  for (const char* p = utf8; *p; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return FromSystemPath(utf8);
  }
  return utf8;
}

}  // namespace

std::vector<std::string> PosixPlatform::Drives() {
  std::vector<std::string> drives{"/"};
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string source, dir, type;
    if (!(fields >> source >> dir >> type)) continue;
    dir = Unescape(dir);
    if (IsPseudoFileSystem(type) || IsSystemArea(dir) || dir.empty() || dir[0] != '/') continue;
    // A file bind-mounted over a file (as containers do) is no drive.
    if (!IsDirectory(dir)) continue;
    const std::string drive = FromSystemPath(dir);
    if (std::find(drives.begin(), drives.end(), drive) == drives.end()) drives.push_back(drive);
  }
  return drives;
}

bool PosixPlatform::DriveReadable(const std::string& drive) {
  DIR* d = ::opendir(ToSystemPath(drive).c_str());
  if (!d) return false;
  ::closedir(d);
  return true;
}

std::optional<std::vector<DirEntry>> PosixPlatform::ListDirectory(const std::string& dir) {
  const std::string sys = ToSystemPath(dir);
  DIR* d = ::opendir(sys.c_str());
  if (!d) return std::nullopt;
  std::vector<DirEntry> entries;
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    DirEntry entry;
    entry.name = NameFromSystem(n);
    entry.hidden = n[0] == '.';
    if (e->d_type == DT_DIR) {
      entry.is_dir = true;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      // Only links and file systems without entry types need a look at the
      // target; everything else is known from the listing itself.
      entry.is_dir = IsDirectory(sys + "/" + n);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  return entries;
}

}  // namespace platform
