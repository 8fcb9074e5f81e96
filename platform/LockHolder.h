// SPDX-License-Identifier: MIT
// Who holds the lock of a data file: the process that holds a flock on a
// file (from the system's table of locks, /proc/locks) and the time it was
// started (/proc/PID/stat, counted from the boot time in /proc/stat), so
// that the program can tell the user that another copy of it has the files
// open and since when; and whether a file is locked at all.
//
// /proc/locks has one line per lock: "N: FLOCK ADVISORY WRITE PID
// MAJOR:MINOR:INODE START END", the device numbers in hexadecimal.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct LockHolder {
  pid_t pid = 0;
  // The holder's start, as the local time of day "HH:MM"; empty when the
  // system does not say.
  std::string startedAt;
};

// The process, other than this one, holding a flock on the file at `path`;
// nothing when there is none or the system's lock table cannot be read.
std::optional<LockHolder> FlockHolder(const std::string& path);

// Whether some open file, of any process (this one too), holds a flock on
// the regular file at `path`: a shared lock is tried on it for a moment and
// refused. False when the file cannot be opened for reading.
bool IsFlocked(const std::string& path);

// The process id in `locks` (the text of /proc/locks) that holds a FLOCK on
// the file of device `major`:`minor` and inode `inode`, other than `self`;
// 0 when none does.
pid_t FlockHolderIn(std::string_view locks, unsigned major, unsigned minor, unsigned long inode,
                    pid_t self);

}  // namespace platform
