// SPDX-License-Identifier: MIT
// How ferlint's run ends, whichever way it ends: Quit (status 0), an end
// decided by the error handler (ProgramEnd, its status), the terminal gone
// (what was entered is kept as Quit keeps it), or an internal fault (an
// exception nothing else caught, such as std::bad_alloc): then the data
// files are closed in order and the pending work saved as at an error end,
// and the status is 1. main gives the terminal back afterwards.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/Program.h"

namespace app {

// Asked on row 25 when Ctrl+C is pressed at any wait; Y ends the program as
// Quit does (status 0, the pending lists and the deleted list written).
extern const std::string_view LeaveQuestion;

// Runs `body` (start-up and the cycle of modes) and ends it as above, with
// Ctrl+C asking LeaveQuestion while it runs.
// Returns the exit status; `fault` receives the text of an internal fault
// (empty otherwise) for main to print once the terminal is given back.
int RunToEnd(Program& program, const std::function<void()>& body, std::string& fault);

}  // namespace app
