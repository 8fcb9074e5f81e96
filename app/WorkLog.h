// SPDX-License-Identifier: MIT
// The work-search log, "worklog.csv" in the data directory: one row for
// every application the weekly run sent, as spreadsheets read CSV.
//
//   UTF-8, begun with a byte-order mark (EF BB BF) and a header row when
//   the file is made; every row ends in CR LF; cells are separated by
//   commas; each cell is written by text::CsvCell (in double quotes, its
//   quotes doubled, when it holds a comma, a semicolon, a tab, a double
//   quote, a backslash or a line end; RFC 4180).
//   date,record,company,personnel,location,address,city,code,week,method,note
//     date    the day the run sent it, ISO: 2026-12-05
//     record  the record number
//     company .. city, note
//             the record's texts converted from code page 437, without
//             trailing blanks ("city" is the city, state and zip line)
//     code    L, D, C or A
//     week    the cycle week (L) or week of the quarter (D); empty for C, A
//     method  "mailed application"
// A cell that begins with = + - or @ gets an apostrophe in front (the
// formula guard of text::CsvCell), so that a spreadsheet shows it as text
// instead of computing it as a formula.
//
// Rows are only ever appended, each run's rows in one write. A row for a
// record and company already logged on the same day is not written again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "records/EmployerRecord.h"

namespace app {

// One application: the record number and the record as it was sent.
struct Application {
  int16_t number = 0;
  records::EmployerRecord record;
};

// "yyyy-mm-dd".
std::string IsoDate(const platform::CalendarDate& date);

// The byte-order mark and the header row, CR LF.
std::string WorkLogHeader();

// One row of the log, CR LF.
std::string WorkLogRow(std::string_view isoDate, const Application& application);

// The cells of one CSV row (without its line end), quotes undone.
std::vector<std::string> CsvCells(std::string_view row);

// Appends a row dated `isoDate` for each application not yet logged that
// day to the log at `path` (made with its header when absent or empty), in
// one write, and flushes it to disk. The file is opened under `fileNumber`.
// Failures go to the file table's handler; the log then keeps what it held.
void AppendWorkLog(platform::FileTable& files, int fileNumber, const std::string& path,
                   std::string_view isoDate, const std::vector<Application>& applications);

}  // namespace app
