// SPDX-License-Identifier: MIT
// Making the work-search report from a data directory: the log read and
// the weeks ahead planned from the files as they stand, the report put
// together (app/WorkReport.h) and written in the form its name asks for:
// ".pdf" a printable report, ".csv" CSV, ".txt" or "-" (standard output)
// plain text (app/ReportFormats.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/WorkReport.h"
#include "records/EmployerFile.h"
#include "records/Settings.h"

namespace app {

enum class ReportForm { Pdf, Csv, Text };

// The form a report's name asks for (endings in any letter case), or
// nothing for a name with none of them.
std::optional<ReportForm> ReportFormOf(std::string_view name);

// The first line of the program's message for a failure, without the
// words for the screen after it: "file not found", "disk full".
std::string FailureText(platform::ErrorCode code);

// What the report takes from the user's settings:
//   name          the user's name, in the report's title
//   week_starts   sunday (the default) or monday
//   week_minimum  the contacts a week must have, a whole number (none when
//                 not set)
//   repeat_rule   none (the default), new_only, not_consecutive,
//                 at_most N in W (app/RepeatRule.h)
//   date_order    how the log's dates a/b/yyyy are read: month_first or
//                 day_first (also mdy, dmy); unset: only when unambiguous
// False, with the first value that names nothing in `problem`, when one of
// them cannot be used (the report is not made on a rule it cannot know).
bool ReadReportSettings(const records::Settings& settings, ReportSettings& report,
                        std::string& problem);

// The weeks ahead a report lists.
constexpr int WeeksAheadCount = 13;

// The report of `days` from the data directory of `store`: the log
// "worklog.csv" (read whole; one over 256 MiB is not read, and the end note
// says so) and, where "employer.dat" is open under its number, the weeks
// ahead. Nothing is reported to the file table's handler: a log that
// is missing or cannot be read, and index files or records that cannot be
// read, are said in the report's end note.
WorkReport GatherWorkReport(records::EmployerStore& store, const ReportSettings& settings,
                            DayRange days, int32_t today);

// The bytes of the report in `form`, for the text forms.
std::string ReportBytes(const WorkReport& report, ReportForm form);

// Writes the report to file `number` of `files`, open as an Output file
// that only its Close puts in place, and closes it. False, the old file
// kept, when it could not be written whole (the failure went to the
// handler).
bool WriteReportFile(platform::FileTable& files, int number, const WorkReport& report,
                     ReportForm form);

}  // namespace app
