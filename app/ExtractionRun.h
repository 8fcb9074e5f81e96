// SPDX-License-Identifier: MIT
// The weekly extraction run: asks for the merge file, the label device and
// whether it is Epson compatible, then shows, merges and labels every
// employer listed in this week's index files (local, distant, and in the
// first week of a quarter contractors or agencies) that belongs there now,
// and records what it sent: today's date in the history of each, and a row
// each in the work-search log.
#pragma once

#include "app/LabelStream.h"
#include "app/MergeFile.h"
#include "app/Program.h"

namespace app {

// Runs the extraction of this week and returns (the cycle then shows the
// main menu). Failures go to the error handler: a missing index file is
// passed over; a merge file or device name that cannot be used is asked
// again; a bad record number ends the program (ProgramEnd), leaving the old
// merge file in place. An empty answer to a name question, or Esc at the
// label sheet questions, gives the run up: nothing is written or recorded
// and false is returned (the main menu then says so); true otherwise.
bool ExtractionRun(Program& program);

// What the main menu says on its row 3 after a run that was given up.
extern const std::string_view NothingWritten;

}  // namespace app
