// SPDX-License-Identifier: MIT
// What kind of thing a path names, asked of the system without opening it:
// opening a pipe can wait for a writer, and a device can be endless, so the
// callers that only want regular files look first.
#pragma once

#include <string>

namespace platform {

enum class FileKind { Missing, Regular, Other };

// Missing when nothing (or nothing reachable) has that name, Regular for a
// regular file (a symbolic link counts as what it points to), Other for a
// directory, a pipe, a device or a socket.
FileKind FileKindOf(const std::string& path);

}  // namespace platform
