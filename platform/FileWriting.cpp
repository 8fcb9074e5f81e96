// SPDX-License-Identifier: MIT
// The writing loops under the file table (see FileWriting.h).
#include "platform/FileWriting.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Stop.h"

namespace platform {

int WriteFully(int fd, const uint8_t* bytes, std::size_t size, std::optional<off_t> offset,
               std::size_t* done) {
  std::size_t count = 0;
  int failed = 0;
  while (count < size) {
    const ssize_t written =
        offset ? ::pwrite(fd, bytes + count, size - count, *offset + static_cast<off_t>(count))
               : ::write(fd, bytes + count, size - count);
    if (written < 0) {
      if (errno == EINTR) continue;
      failed = errno;
      break;
    }
    if (written == 0) {
      failed = EIO;
      break;
    }
    count += static_cast<std::size_t>(written);
  }
  if (done != nullptr) *done = count;
  return failed;
}

int WriteToDevice(int fd, const uint8_t* bytes, std::size_t size, int limit, std::size_t* done) {
  int waited = 0;
  if (done != nullptr) *done = 0;
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
      if (done != nullptr) *done += static_cast<std::size_t>(written);
      waited = 0;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return errno;
    if (stopRequested || waited >= limit) return ETIMEDOUT;
    pollfd ready{fd, POLLOUT, 0};
    int polled = ::poll(&ready, 1, WaitSlice);
    if (polled < 0 && errno != EINTR) return errno;
    if (polled > 0 && (ready.revents & (POLLERR | POLLHUP)) && !(ready.revents & POLLOUT)) {
      return EPIPE;
    }
    if (polled == 0) waited += WaitSlice;
  }
  return 0;
}

int SyncFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
    return errno;
  }
  return 0;
}

void SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncFile(fd);
  ::close(fd);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int failed = errno;
  // Not known to the kernel, or not to this file system.
  if (failed != EINVAL && failed != ENOSYS && failed != EOPNOTSUPP) return failed;
  return LinkNoReplace(from, to);
}

int LinkNoReplace(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    const int failed = errno;
    if (failed != EPERM && failed != ENOSYS && failed != EOPNOTSUPP) return failed;
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    return 0;
  }
  ::unlink(from.c_str());
  return 0;
}

}  // namespace platform
