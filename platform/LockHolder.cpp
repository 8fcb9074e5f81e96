// SPDX-License-Identifier: MIT
// FlockHolder and IsFlocked (see LockHolder.h).
#include "platform/LockHolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process's start as seconds since the epoch; nothing when unknown.
std::optional<std::time_t> StartOf(pid_t pid) {
  const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may hold blanks: the fields
  // are counted from the last ')'. starttime is field 22, the 20th after it.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long ticks = 0;
  for (int n = 3; n <= 22 && fields >> field; ++n) {
    if (n == 22) ticks = std::strtoull(field.c_str(), nullptr, 10);
  }
  if (ticks == 0) return std::nullopt;
  std::istringstream system(ReadWhole("/proc/stat"));
  std::string line;
  long long boot = 0;
  while (std::getline(system, line)) {
    if (line.rfind("btime ", 0) == 0) boot = std::strtoll(line.c_str() + 6, nullptr, 10);
  }
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (boot <= 0 || perSecond <= 0) return std::nullopt;
  return static_cast<std::time_t>(
      boot + static_cast<long long>(ticks / static_cast<unsigned long long>(perSecond)));
}

}  // namespace

pid_t FlockHolderIn(std::string_view locks, unsigned major, unsigned minor, unsigned long inode,
                    pid_t self) {
  std::istringstream lines{std::string(locks)};
  std::string line;
  while (std::getline(lines, line)) {
    // "N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE START END"; lines for
    // waiting locks ("N: -> FLOCK ...") carry an extra "->".
    std::istringstream words(line);
    std::string number, kind, advisory, access, pidText, where;
    words >> number >> kind;
    if (kind == "->") continue;
    if (kind != "FLOCK" || !(words >> advisory >> access >> pidText >> where)) continue;
    unsigned lockMajor = 0, lockMinor = 0;
    unsigned long lockInode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%lu", &lockMajor, &lockMinor, &lockInode) != 3) continue;
    if (lockMajor != major || lockMinor != minor || lockInode != inode) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(pidText.c_str()));
    if (pid > 0 && pid != self) return pid;
  }
  return 0;
}

std::optional<LockHolder> FlockHolder(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  const pid_t pid = FlockHolderIn(ReadWhole("/proc/locks"), major(info.st_dev), minor(info.st_dev),
                                  static_cast<unsigned long>(info.st_ino), ::getpid());
  if (pid == 0) return std::nullopt;
  LockHolder holder;
  holder.pid = pid;
  if (std::optional<std::time_t> start = StartOf(pid)) {
    std::tm local{};
    char text[8] = "";
    if (::localtime_r(&*start, &local) != nullptr &&
        std::strftime(text, sizeof text, "%H:%M", &local) == 5) {
      holder.startedAt = text;
    }
  }
  return holder;
}

bool IsFlocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool locked = false;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    int taken = 0;
    while ((taken = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    locked = taken != 0 && errno == EWOULDBLOCK;
  }
  // Closing the only descriptor of this opening lets go of a lock it took.
  ::close(fd);
  return locked;
}

}  // namespace platform
