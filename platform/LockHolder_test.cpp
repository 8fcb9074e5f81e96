// SPDX-License-Identifier: MIT
#include "platform/LockHolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

constexpr const char* Locks =
    "1: POSIX  ADVISORY  WRITE 900 fe:00:777 0 EOF\n"
    "2: FLOCK  ADVISORY  WRITE 901 08:01:777 0 EOF\n"
    "3: FLOCK  ADVISORY  WRITE 902 fe:00:778 0 EOF\n"
    "3: -> FLOCK  ADVISORY  WRITE 903 fe:00:777 0 EOF\n"
    "4: FLOCK  ADVISORY  WRITE 904 fe:00:777 0 EOF\n"
    "garbage\n";

// Only a FLOCK on the same device and inode counts, not a waiting one, not
// a POSIX lock, not this process's own.
TEST(LockHolder, FoundInTheLockTableByDeviceAndInode) {
  EXPECT_EQ(FlockHolderIn(Locks, 0xfe, 0, 777, 1), 904);
  EXPECT_EQ(FlockHolderIn(Locks, 0xfe, 0, 777, 904), 0);
  EXPECT_EQ(FlockHolderIn(Locks, 8, 1, 777, 1), 901);
  EXPECT_EQ(FlockHolderIn(Locks, 0xfe, 0, 778, 1), 902);
  EXPECT_EQ(FlockHolderIn(Locks, 0xfe, 0, 779, 1), 0);
  EXPECT_EQ(FlockHolderIn("", 0xfe, 0, 777, 1), 0);
}

// A child process holding the lock is named with the time it started.
TEST(LockHolder, AnotherProcessHoldingTheLockAndItsStart) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("lockholder-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  EXPECT_FALSE(FlockHolder(file.string()).has_value()) << "nobody holds it yet";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::time_t before = std::time(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(file.c_str(), O_RDWR);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    if (::write(ready[1], "r", 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const std::optional<LockHolder> holder = FlockHolder(file.string());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  std::filesystem::remove(file);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(holder->pid, child);
  // The start is now (to the minute either side of the fork).
  std::string expected[2];
  for (int i = 0; i < 2; ++i) {
    const std::time_t at = before + 60 * i;
    std::tm local{};
    ::localtime_r(&at, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    expected[i] = text;
  }
  EXPECT_TRUE(holder->startedAt == expected[0] || holder->startedAt == expected[1])
      << holder->startedAt;
}

// A lock held by another opening, of this process too, is seen; the look
// leaves no lock of its own behind; a file nobody locks, or that is not
// there, is not locked.
TEST(LockHolder, WhetherAFileIsLocked) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("islocked-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  EXPECT_FALSE(IsFlocked(file.string()));
  const int fd = ::open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the look took no lock that stays";
  EXPECT_TRUE(IsFlocked(file.string()));
  ::close(fd);
  EXPECT_FALSE(IsFlocked(file.string()));
  std::filesystem::remove(file);
  EXPECT_FALSE(IsFlocked(file.string()));
}

}  // namespace
}  // namespace platform
