// SPDX-License-Identifier: MIT
// The program's temporary files and the removal of those a killed copy left
// (see Leftovers.h).
#include "platform/Leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

// ".ferlint-" and the six characters mkostemp puts in place of XXXXXX.
constexpr std::size_t LeftoverNameLength = 15;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Joined(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return (folder.back() == '/' ? folder : folder + "/") + std::string(name);
}

}  // namespace

int MakeHeldTemporary(const std::string& folder, std::string& path) {
  for (;;) {
    std::string pattern = Joined(folder, std::string(LeftoverPrefix) + "XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Waits while a cleaner holds it (for the moment it takes to look).
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::lstat(pattern.c_str(), &named) == 0 && SameFile(held, named)) {
      path = pattern;
      return fd;
    }
    // Removed as a leftover between its making and its lock: made again.
    ::close(fd);
  }
}

int RemoveLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() != LeftoverNameLength || !name.starts_with(LeftoverPrefix)) continue;
    const std::string path = Joined(folder, name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Nobody holds it: unless the name now leads to another file, it goes.
      struct stat named {};
      if (::lstat(path.c_str(), &named) == 0 && SameFile(held, named) &&
          ::unlink(path.c_str()) == 0)
        ++removed;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace platform
