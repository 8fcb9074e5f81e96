// SPDX-License-Identifier: MIT
// Whether two names stand for one file on disk, whatever their spelling
// (relative or absolute, "." and "..", links).
#pragma once

#include <string>

namespace platform {

// True when both names exist and are the same file (same device and inode).
bool SameFile(const std::string& first, const std::string& second);

}  // namespace platform
