// SPDX-License-Identifier: MIT
// The cycle of modes: Add, Edit, Delete, the weekly extraction run and the
// main menu, until Quit.
#pragma once

#include "app/Program.h"

namespace app {

// Runs the modes from Add; returns after Quit. Failures go to the error
// handler (an ending unwinds as ProgramEnd); TerminalGone passes through when
// no key can come any more.
void ModeCycle(Program& program);

// What Quit does to the files: the pending index lists appended,
// "employer.dat" closed, "deleted.rec" written from the deleted list. Also
// used when the terminal goes away while the files are open.
void SaveAndCloseFiles(Program& program);

}  // namespace app
