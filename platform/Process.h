// SPDX-License-Identifier: MIT
// Starting another program in place of this one.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"

namespace platform {

// Whether `path` names a program file that can be started: 0 when it can,
// 53 when it does not exist, 76 when a directory of its path is missing,
// 70 or 75 when it exists but cannot be run (no permission, a directory).
ErrorCode CheckProgramFile(const std::string& path);

// Replaces this process by the program `path`, given `arguments` (argv[1..]),
// without any shell. Returns only when that failed, with the code of the
// failure.
ErrorCode ReplaceProcess(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace platform
