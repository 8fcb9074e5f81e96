// SPDX-License-Identifier: MIT
// Whether the terminal type in TERM can carry the full screen: looked up in
// the terminal database (and let go again) before curses starts, so that a
// terminal that cannot gets a message of its own instead of a screen drawn
// as one run-together line.
#pragma once

#include <string>

namespace platform {

// Empty when the type is known and can address the cursor; otherwise a
// sentence for standard error naming the type and what to do: TERM not set,
// the type unknown (or no terminal database), or a type without cursor
// addressing (such as "dumb") or a hard-copy one.
std::string TerminalTypeProblem();

// Whether a string capability looked up in the terminal database (tigetstr)
// is there: not absent (null), not cancelled ((char*)-1) and not empty.
bool IsString(const char* capability);

}  // namespace platform
