// SPDX-License-Identifier: MIT
// The work-search report as a command for scripts, before any screen:
//   ferlint --report FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [DATA-PREFIX]
// Here the arguments are options, each one argument (so FILE may hold
// blanks); DATA-PREFIX is put in front of the data file names as on the
// program's own command line (a directory ends with "/"). Without dates
// the report is of the last complete claim week; --from alone runs to
// today, --to alone from the start of its claim week. FILE names the form
// (".pdf", ".csv", ".txt", or "-" for standard output) and is never one of
// the data files. The data files are only read: no lock is taken, so a
// report can be made while the program runs on the same directory.
// Exit status 0 when the report was written; 1 with one line on standard
// error saying why not.
#pragma once

#include <string>
#include <vector>

#include "platform/Clock.h"

namespace app {

// Whether the arguments (argv[1..]) ask for a report: the first is
// "--report".
bool AsksForReport(const std::vector<std::string>& arguments);

// What the command line asks for.
struct ReportRequest {
  std::string file;
  std::string from, to;  // "" when not given
  std::string dataPrefix;
};

// The request the arguments make, or false with the reason in `reason`.
bool ReadReportRequest(const std::vector<std::string>& arguments, ReportRequest& request,
                       std::string& reason);

// Makes the report the arguments ask for and gives the exit status; the
// reason for a failure goes to standard error as one line.
int RunReportCommand(const std::vector<std::string>& arguments, platform::Clock& clock);

}  // namespace app
