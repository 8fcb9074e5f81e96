// SPDX-License-Identifier: MIT
// The real terminal: shows frames with ncursesw and decodes keys into PC key
// values. See CursesTerminal.cpp for the terminal capabilities and escape
// sequences it relies on.
#pragma once

#include <memory>
#include <string>

#include "platform/Terminal.h"

namespace platform {

// Takes over the terminal on standard input and output (raw keys, no echo,
// the cursor shapes, colours). Installs the handlers of SIGHUP, SIGTERM and
// SIGINT, which only set a flag: the next ReadKey then returns NoMoreKeys.
// Returns nothing when standard input or output is not a terminal, when the
// terminal's type (TERM) is not set, unknown to the terminal database or
// without cursor addressing, or while another curses terminal is open.
std::unique_ptr<Terminal> OpenCursesTerminal();

// The same; when nothing is returned, `problem` says why in a sentence for
// standard error (standard input or output is no terminal; TERM is not set;
// the terminal type is unknown; the type cannot move the cursor, such as
// "dumb"), with what to do about it.
std::unique_ptr<Terminal> OpenCursesTerminal(std::string& problem);

}  // namespace platform
