// SPDX-License-Identifier: MIT
// Starting another program in place of this one.
#pragma once

#include <string>
#include <vector>

#include "platform/ErrorCodes.h"

namespace platform {

// Whether `path` names a program file that can be started: 0 when it can,
// 53 when it does not exist, 76 when a directory of its path is missing,
// 70 or 75 when it exists but cannot be run (no permission, a directory).
ErrorCode CheckProgramFile(const std::string& path);

// The path of the program `name` found on PATH, or "".
std::string FindOnPath(const std::string& name);

// Runs `words` (the program's path first) without a shell, its input from
// `input` (-1: none), in a process group of its own, and waits for it at
// most `limit` milliseconds, giving up at once when the program is asked to
// end; a command given up is ended with its group. Its messages (standard
// output and error) never reach the screen: they are dropped, or, when
// `firstMessage` is given, the first line that is not empty goes there
// (at most MessageLineLimit bytes; the rest is read and let go).
// Returns 0 when it ended with status 0, ECHILD when it failed (another
// status or a signal), ETIMEDOUT when it was given up, or the errno of
// starting it.
int RunCommand(std::vector<std::string> words, int input, int limit,
               std::string* firstMessage = nullptr);

// The longest first message line RunCommand keeps.
constexpr std::size_t MessageLineLimit = 200;

// Replaces this process by the program `path`, given `arguments` (argv[1..]),
// without any shell. Returns only when that failed, with the code of the
// failure.
ErrorCode ReplaceProcess(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace platform
