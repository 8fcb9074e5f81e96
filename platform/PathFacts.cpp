// SPDX-License-Identifier: MIT
// Path facts over lstat and readlink, one component at a time; the device
// file systems are found in /proc/self/mountinfo (see PathFacts.h).
#include "platform/PathFacts.h"

#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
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

bool NameTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

namespace {

// Whether a link found in `folder` may be followed: always, except in a
// shared folder (sticky and writable by all, as /tmp), where only the
// user's own links and those of the folder's owner are.
bool MayFollowLink(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace

PathFacts ExaminePath(const std::string& path) {
  PathFacts facts;
  if (path.empty()) {
    facts.resolveError = ENOENT;
    return facts;
  }
  // The components still to walk, the next one last; `reached` is the
  // folder reached so far, with no link in it ("" for the root).
  std::vector<std::string> pending;
  auto push = [&pending](const std::string& name) {
    std::size_t end = name.size();
    while (end > 0) {
      const std::size_t slash = name.rfind('/', end - 1);
      const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
      if (end > begin) pending.push_back(name.substr(begin, end - begin));
      if (slash == std::string::npos) break;
      end = slash;
    }
  };
  std::string reached;
  if (path.front() != '/') {
    reached = RealPath(".", facts.resolveError);
    if (reached.empty()) return facts;
    if (reached == "/") reached.clear();
  }
  push(path);
  // A name that ends in a folder ("dir/", "x/.", "..") must exist as a whole.
  const bool folderName =
      path.back() == '/' || pending.empty() || pending.front() == "." || pending.front() == "..";
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      reached.erase(std::min(reached.size(), reached.rfind('/')));
      continue;
    }
    const std::string candidate = reached + "/" + part;
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      if (errno != ENOENT || !pending.empty() || folderName) {
        facts.resolveError = errno;
        return facts;
      }
      facts.resolved = candidate;
      facts.kind = PathKind::Missing;
      return facts;
    }
    if (S_ISLNK(info.st_mode)) {
      // The rule the system applies in a shared folder (sticky, writable by
      // all): a link there is followed only when it is the user's own or
      // the folder owner's, so another user's planted link leads nowhere.
      struct stat folder {};
      if (++links > MaxLinks) {
        facts.resolveError = ELOOP;
        return facts;
      }
      if (::stat(reached.empty() ? "/" : reached.c_str(), &folder) != 0 ||
          !MayFollowLink(folder, info)) {
        facts.resolveError = EACCES;
        return facts;
      }
      std::vector<char> target(PATH_MAX + 1);
      const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size() - 1);
      if (length <= 0) {
        facts.resolveError = length < 0 ? errno : ENOENT;
        return facts;
      }
      const std::string link(target.data(), static_cast<std::size_t>(length));
      if (link.front() == '/') reached.clear();
      push(link);
      continue;
    }
    if (!pending.empty() && !S_ISDIR(info.st_mode)) {
      facts.resolveError = ENOTDIR;
      return facts;
    }
    reached = candidate;
  }
  facts.resolved = reached.empty() ? "/" : reached;
  struct stat info {};
  if (::lstat(facts.resolved.c_str(), &info) != 0) {
    facts.resolveError = errno;
    facts.resolved.clear();
    return facts;
  }
  if (folderName && !S_ISDIR(info.st_mode)) {
    facts.resolveError = ENOTDIR;
    facts.resolved.clear();
    return facts;
  }
  NoteFile(facts, info);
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
    const std::string folder =
        slash == 0 || slash == std::string::npos ? "/" : resolved.substr(0, slash);
    if (::stat(folder.c_str(), &info) != 0) return false;
    where = folder;
  }
  // A device file system is a tmpfs (or a ramfs) to statfs: on any other
  // kind the mount table need not be read.
  struct statfs kind {};
  if (::statfs(where.c_str(), &kind) == 0 && kind.f_type != TMPFS_MAGIC &&
      kind.f_type != RAMFS_MAGIC) {
    return false;
  }
  // Each line: id parent major:minor root mount-point options [optional...] - type source ...
  const std::string device =
      std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    const std::string_view fields(line);
    const std::size_t numbers = fields.find(' ', fields.find(' ') + 1);
    const std::size_t separator = fields.find(" - ");
    if (numbers == std::string_view::npos || separator == std::string_view::npos) continue;
    const std::string_view type =
        fields.substr(separator + 3, fields.find(' ', separator + 3) - (separator + 3));
    if (type != "devtmpfs") continue;
    if (fields.substr(numbers + 1, fields.find(' ', numbers + 1) - (numbers + 1)) == device)
      return true;
  }
  return false;
}

bool IsSameFile(const PathFacts& facts, const std::string& path) {
  struct stat info {};
  if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
    // `path` leads to a file: the same one only if `facts` name that file.
    return facts.kind != PathKind::Missing && facts.device == info.st_dev &&
           facts.inode == info.st_ino;
  }
  return SameFile(facts, ExaminePath(path));
}

std::string ExpandHome(const std::string& name) {
  if (name.empty() || name.front() != '~' || (name.size() > 1 && name[1] != '/')) return name;
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
    home = variable;
  } else if (const passwd* entry = ::getpwuid(::getuid());
             entry != nullptr && entry->pw_dir != nullptr) {
    home = entry->pw_dir;
  } else {
    return name;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + name.substr(1);
}

}  // namespace platform
