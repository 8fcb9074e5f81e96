// SPDX-License-Identifier: MIT
// What a program learns and says before its screen starts: whether the
// locale's character set is UTF-8, and texts written to standard output or
// standard error with their failures noticed.
#pragma once

#include <string_view>

namespace platform {

// Takes the character set from the environment (LC_ALL, LC_CTYPE, LANG) and
// tells whether it is UTF-8.
bool LocaleIsUtf8();

// Writes all of `text` to standard output and flushes it; false when it
// could not be written (a closed pipe, a full disk).
bool WriteStandardOutput(std::string_view text);

// Writes `line` and a line end to standard error.
void WriteStandardError(std::string_view line);

}  // namespace platform
