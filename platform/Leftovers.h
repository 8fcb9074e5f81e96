// SPDX-License-Identifier: MIT
// The program's own temporary files: a file written afresh goes first to a
// new file ".ferlint-" followed by six characters, made beside the file it
// replaces (Files.h, Output). The copy of the program that makes one holds
// it under an exclusive lock (flock) until it is renamed into place or
// removed, so a file of that name that nobody holds is what a killed copy
// left behind, and is removed at the next set-up of the data directory and
// at the next file written afresh in that folder.
#pragma once

#include <string>

namespace platform {

// The name every temporary file of the program begins with.
inline constexpr const char* LeftoverPrefix = ".ferlint-";

// Makes a temporary file in `folder` ("" for the current one): created
// exclusively, held under its lock, and checked to be still in place once
// the lock is held (a cleaner may have taken the name for a leftover just
// before). Returns the descriptor (the name in `path`), or -1 with errno
// set.
int MakeHeldTemporary(const std::string& folder, std::string& path);

// Removes from `folder` every temporary file of the program that no
// running copy holds: a regular file of ours named LeftoverPrefix and six
// characters whose lock can be taken. Failures are passed over (the file
// stays for a later try). Returns how many were removed.
int RemoveLeftovers(const std::string& folder);

}  // namespace platform
