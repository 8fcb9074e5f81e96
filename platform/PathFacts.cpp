// SPDX-License-Identifier: MIT
// Path facts over realpath, lstat and readlink; the device file systems are
// found in /proc/self/mountinfo (see PathFacts.h).
#include "platform/PathFacts.h"

#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// How many links one name may pass through (the system's own limit).
constexpr int MaxLinks = 40;

std::string RealPath(const std::string& path, int& error) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    error = errno;
    return "";
  }
  std::string result = real;
  std::free(real);
  return result;
}

PathKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::Regular;
  if (S_ISDIR(mode)) return PathKind::Directory;
  if (S_ISCHR(mode)) return PathKind::CharacterDevice;
  if (S_ISFIFO(mode)) return PathKind::Fifo;
  return PathKind::Other;
}

void NoteFile(PathFacts& facts, const struct stat& info) {
  facts.kind = KindOf(info.st_mode);
  facts.device = info.st_dev;
  facts.inode = info.st_ino;
  facts.permissions = info.st_mode & 07777;
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
}

}  // namespace

std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

PathFacts ExaminePath(const std::string& path) {
  PathFacts facts;
  if (path.empty()) {
    facts.resolveError = ENOENT;
    return facts;
  }
  std::string current = path;
  for (int hop = 0; hop <= MaxLinks; ++hop) {
    const std::size_t slash = current.rfind('/');
    const std::string base = slash == std::string::npos ? current : current.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") {
      // A name that ends in a folder: it must exist as a whole.
      facts.resolved = RealPath(current, facts.resolveError);
      struct stat info {};
      if (!facts.resolved.empty() && ::stat(facts.resolved.c_str(), &info) == 0) NoteFile(facts, info);
      return facts;
    }
    std::string parent = slash == std::string::npos ? "." : current.substr(0, slash);
    if (parent.empty()) parent = "/";
    std::string folder = RealPath(parent, facts.resolveError);
    if (folder.empty()) return facts;
    const std::string candidate = (folder == "/" ? "" : folder) + "/" + base;
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        facts.resolveError = errno;
        return facts;
      }
      facts.resolved = candidate;
      facts.kind = PathKind::Missing;
      return facts;
    }
    if (!S_ISLNK(info.st_mode)) {
      facts.resolved = candidate;
      NoteFile(facts, info);
      return facts;
    }
    std::vector<char> target(PATH_MAX + 1);
    ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size() - 1);
    if (length < 0) {
      facts.resolveError = errno;
      return facts;
    }
    const std::string link(target.data(), static_cast<std::size_t>(length));
    if (link.empty()) {
      facts.resolveError = ENOENT;
      return facts;
    }
    current = link.front() == '/' ? link : folder + "/" + link;
  }
  facts.resolveError = ELOOP;
  return facts;
}

bool SameFile(const PathFacts& a, const PathFacts& b) {
  if (a.kind != PathKind::Missing && b.kind != PathKind::Missing) {
    return a.device == b.device && a.inode == b.inode;
  }
  return !a.resolved.empty() && a.resolved == b.resolved;
}

bool InDeviceFolder(const std::string& resolved) {
  if (resolved == "/dev" || resolved.rfind("/dev/", 0) == 0) return true;
  // The folder that would hold the name, and the file system it is on.
  struct stat info {};
  std::string where = resolved;
  if (::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    const std::size_t slash = resolved.rfind('/');
    const std::string folder = slash == 0 || slash == std::string::npos ? "/" : resolved.substr(0, slash);
    if (::stat(folder.c_str(), &info) != 0) return false;
    where = folder;
  }
  // A device file system is a tmpfs (or a ramfs) to statfs: on any other
  // kind the mount table need not be read.
  struct statfs kind {};
  if (::statfs(where.c_str(), &kind) == 0 && kind.f_type != TMPFS_MAGIC && kind.f_type != RAMFS_MAGIC) {
    return false;
  }
  // Each line: id parent major:minor root mount-point options [optional...] - type source ...
  const std::string device = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    const std::string_view fields(line);
    const std::size_t numbers = fields.find(' ', fields.find(' ') + 1);
    const std::size_t separator = fields.find(" - ");
    if (numbers == std::string_view::npos || separator == std::string_view::npos) continue;
    const std::string_view type = fields.substr(separator + 3, fields.find(' ', separator + 3) - (separator + 3));
    if (type != "devtmpfs") continue;
    if (fields.substr(numbers + 1, fields.find(' ', numbers + 1) - (numbers + 1)) == device) return true;
  }
  return false;
}

bool IsSameFile(const PathFacts& facts, const std::string& path) {
  struct stat info {};
  if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
    // `path` leads to a file: the same one only if `facts` name that file.
    return facts.kind != PathKind::Missing && facts.device == info.st_dev && facts.inode == info.st_ino;
  }
  return SameFile(facts, ExaminePath(path));
}

std::string ExpandHome(const std::string& name) {
  if (name.empty() || name.front() != '~' || (name.size() > 1 && name[1] != '/')) return name;
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
    home = variable;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    home = entry->pw_dir;
  } else {
    return name;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + name.substr(1);
}

}  // namespace platform
