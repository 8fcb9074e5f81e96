// SPDX-License-Identifier: MIT
// What the weekly run records of the applications it sent: today's date in
// each employer's history (records/History.h), written back to
// "employer.dat", and one row each in the work-search log (app/WorkLog.h).
#pragma once

#include <vector>

#include "app/Program.h"
#include "app/WorkLog.h"

namespace app {

// Records `sent` (in the order sent) on today's date: each history whose
// slot 1 does not hold today yet gets it and its record is written back
// (records::WriteEmployers: neighbours in the file in one write); then the
// rows not yet logged today are appended to DataPrefix + "worklog.csv" in one
// write, flushed to disk, and then "employer.dat" is flushed to disk too.
// Failures go to the error handler; a record or a log that could not be
// written keeps what it held.
void RecordApplications(Program& program, const std::vector<Application>& sent);

}  // namespace app
