// SPDX-License-Identifier: MIT
// What the weekly run records of the applications it sent: one row each in
// the work-search log (app/WorkLog.h) first, then today's date in each
// employer's history (records/History.h), written back to "employer.dat".
// The log is appended (one write in pieces, flushed) before any history
// changes, and the histories are written in place, all in one entry of the
// journal: a full disk or a stop can leave the day logged and not yet
// dated, never dated and not logged, and the next start finishes it
// (ReconcileToday). One same-day rule for both: an employer whose history
// holds today's date in any slot is not dated again, and one whose record
// number and company stand in a row of today anywhere in the log is not
// logged again.
#pragma once

#include <string>
#include <vector>

#include "app/Program.h"
#include "app/WorkLog.h"

namespace app {

// Records `sent` (in the order sent) on today's date: the rows not yet
// logged today appended to DataPrefix + "worklog.csv" and flushed, then
// each history that does not hold today yet gets it and its record is
// written back (records::WriteEmployers: one journal entry, neighbours in
// the file in one write, flushed). Failures do not end the program: the
// error handler is not asked, and the lines returned say what was made and
// what was not recorded, and why (none when all was recorded). A log
// saved in another form is not appended to and nothing is recorded.
struct RecordingOutcome {
  // False when nothing was recorded (the log could not be written or read).
  bool recorded = true;
  std::vector<std::string> lines;
};
RecordingOutcome RecordApplications(Program& program, const std::vector<Application>& sent);

// At set-up, after the data files are set up: brings today's histories and
// the log's rows of today to agreement, finishing what a stop in the
// run's recording left. An employer logged today whose history lacks
// today's date gets it (the log is written first, so the histories were
// what the run had not finished); one dated today with no row of today
// gets its row (left by a program that wrote the histories first, or a
// row cut back). Returns a line for each kind of change made.
std::vector<std::string> ReconcileToday(Program& program);

}  // namespace app
