// SPDX-License-Identifier: MIT
// What the system says about a name the user typed: where it leads once
// every symbolic link is followed, whether something is there and what it
// is, and whether two names are one file. The file table decides by these
// facts what it may create, replace or write in place; the program uses them
// to refuse an output that is one of its own files.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

enum class PathKind { Missing, Regular, Directory, CharacterDevice, Fifo, Other };

struct PathFacts {
  // The name with every link followed and "." and ".." taken out: the file
  // that an opening would reach, or the name it would create. "" when the
  // name cannot be resolved (a loop of links, a folder of the path missing).
  std::string resolved;
  // 0, or the errno that stopped the resolution (ELOOP, ENOENT, ENOTDIR,
  // EACCES for a link that may not be followed, ...).
  int resolveError = 0;
  PathKind kind = PathKind::Missing;
  dev_t device = 0;
  ino_t inode = 0;
  // Only for an existing file: its permission bits, owner and group.
  mode_t permissions = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// The directory that holds `path` ("." when the path has none).
std::string ParentOf(std::string path);

// True when `path` leads to a directory.
bool IsDirectory(const std::string& path);

// Follows `path` to what it names, one component at a time as the system's
// own lookup does (a dangling link leads to the name it points to). A link
// in a shared folder (sticky and writable by all) that belongs neither to
// the user nor to the folder's owner is not followed (EACCES), whether or
// not the machine enforces that rule itself: another user's link planted
// there never leads an output to the user's files. Never fails; see
// PathFacts for what an unresolvable name gives.
PathFacts ExaminePath(const std::string& path);

// Whether anything has the name `path` itself: a file, a folder, a link
// (even one that leads nowhere, which is not followed).
bool NameTaken(const std::string& path);

// Whether two examined names are one file: the same device and inode when
// both exist, otherwise the same resolved name.
bool SameFile(const PathFacts& a, const PathFacts& b);

// SameFile(facts, ExaminePath(path)), with a single stat when `path` leads
// to a file.
bool IsSameFile(const PathFacts& facts, const std::string& path);

// Whether a resolved name lies where devices live: under /dev/, or in a
// folder on a device file system (devtmpfs), where nothing is ever created.
bool InDeviceFolder(const std::string& resolved);

// `~` or `~/...` at the start of a name stands for the home directory ($HOME,
// else the user's entry in the password file), as in a shell; every other
// name is returned as it is.
std::string ExpandHome(const std::string& name);

}  // namespace platform
