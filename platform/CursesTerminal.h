// The real terminal: shows frames with ncursesw and decodes keys into PC key
// values. See CursesTerminal.cpp for the terminal capabilities and escape
// sequences it relies on.
#pragma once

#include <memory>

#include "platform/Terminal.h"

namespace platform {

// Takes over the terminal on standard input and output (raw keys, no echo,
// the cursor shapes, colours). Installs the handlers of SIGHUP, SIGTERM and
// SIGINT, which only set a flag: the next ReadKey then returns NoMoreKeys.
// Returns nothing when standard input or output is not a terminal, when the
// terminal's type (TERM) is unknown to the terminal database, or while
// another curses terminal is open.
std::unique_ptr<Terminal> OpenCursesTerminal();

}  // namespace platform
