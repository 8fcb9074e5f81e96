// SPDX-License-Identifier: MIT
// The work-search report as CSV and as plain text.
//
// CSV: UTF-8 begun with a byte-order mark, CR LF line ends, a header row
//   week,date,employer,address,contact,person,method,position,result,new,counts
// then one row per contact, weeks in order: `week` the first day of its
// claim week, `date` its day (both 2026-12-05), `new` and `counts` "yes" or
// "no" (the first contact with the employer in the log; whether the repeat
// rule lets it count). A cell is put in double quotes, its quotes doubled,
// when it holds a comma, a semicolon, a tab, a quote, a backslash or a line
// end, and a cell that begins with = + - or @ gets an apostrophe in front,
// as in the log, so that no spreadsheet computes it (text/CsvCell.h).
//
// Text: UTF-8, LF line ends. The introduction, then each week's heading,
// its contacts one a line ("* " in front of one the rule may not count,
// else two blanks; date, employer, address, contact, person, method,
// position and result separated by " | "), and its totals; then the weeks
// ahead and the end note.
#pragma once

#include <string>

#include "app/WorkReport.h"

namespace app {

std::string ReportCsv(const WorkReport& report);

std::string ReportText(const WorkReport& report);

// The heading of the weeks ahead.
std::string AheadHeading(const WorkReport& report);

}  // namespace app
