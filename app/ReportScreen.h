// SPDX-License-Identifier: MIT
// The work-search report from the program's main menu (F6): the questions
// for its days and its file, then the report written from the data files
// as they stand (app/WorkSearchReport.h).
//
//   row 1      "Work-search report" (15 on 0)
//   row 3      "From (YYYY-MM-DD, Return for 2026-12-20)"
//   row 4      "To (YYYY-MM-DD, Return for 2026-12-26)"
//   row 6      the file's question, asked again after a name that cannot
//              be used (as the weekly run asks for its files: the data
//              files refused, a name whose ending names no form refused)
//   below      what was written, and "press RETURN/ENTER to continue"
//
// The From default is the first day of the last complete claim week; the
// To default its last day, or today when a From date was typed. A text that
// is no date of that form, or a To before the From, is said and asked
// again. An empty file name goes back to the menu, writing nothing.
#pragma once

#include "app/Program.h"

namespace app {

// The main menu's key for the report.
inline constexpr console::KeyCode ReportKey = console::KeyF1 + 0x500;  // F6

// Asks for the report's days and file and writes it; returns to the menu.
// A setting the report cannot use is shown and nothing is asked; failures
// of the files go to the error handler.
void ReportScreen(Program& program);

}  // namespace app
