// SPDX-License-Identifier: MIT
// The work-search log, "worklog.csv" in the data directory: one row for
// every application the weekly run sent, as spreadsheets read CSV.
//
//   UTF-8, begun with a byte-order mark (EF BB BF) and a header row when
//   the file is made; every row ends in CR LF; cells are separated by
//   commas; each cell is written by text::CsvCell (in double quotes, its
//   quotes doubled, when it holds a comma, a semicolon, a tab, a double
//   quote, a backslash or a line end; RFC 4180).
//   date,record,company,personnel,location,address,city,code,week,method,note,
//   email,phone,web,position
//     date    the day the run sent it, ISO: 2026-12-05
//     record  the record number
//     company .. city, note
//             the record's texts converted from code page 437, without
//             trailing blanks ("city" is the city, state and zip line)
//     code    L, D, C or A
//     week    the cycle week (L) or week of the quarter (D); empty for C, A
//     method  "mailed application" (by post), "e-mailed application" (the
//             message was handed to the mail command), "e-mail written, not
//             sent" (the message was left in the outbox), "no address" (a
//             letter without an address to post it to)
//     email .. position
//             the employer's contact details (records/ContactDetails.h),
//             empty when it has none; for an e-mail, the address it went
//             to. Rows written before these columns came end at the note,
//             under a header row that ends there too: a log keeps the
//             header it was made with.
// A cell that begins with = + - or @ gets an apostrophe in front (the
// formula guard of text::CsvCell), so that a spreadsheet shows it as text
// instead of computing it as a formula.
//
// Rows are only ever appended, each run's rows in one write. A row for a
// record and company already logged on the same day with the same method is
// not written again. A log begun before the email column has rows of eleven
// cells and keeps its header.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"

namespace app {

// How an application went, as the log's method says it.
inline constexpr std::string_view MailedApplication = "mailed application";
inline constexpr std::string_view EmailedApplication = "e-mailed application";
inline constexpr std::string_view EmailWrittenNotSent = "e-mail written, not sent";
inline constexpr std::string_view NoPostalAddress = "no address";

// One application: the record number, the record as it was sent, the
// employer's contact details (empty when it has none; for an e-mail, the
// address it went to) and how it went.
struct Application {
  int16_t number = 0;
  records::EmployerRecord record;
  records::ContactDetails contact;
  std::string_view method = MailedApplication;
};

// The byte-order mark and the header row, CR LF.
std::string WorkLogHeader();

// One row of the log, CR LF.
std::string WorkLogRow(std::string_view isoDate, const Application& application);

// The record, company and method cells of a row, as they are read back:
// what makes two rows of a day the same application.
using WorkLogRowKey = std::tuple<std::string, std::string, std::string>;

// The key of the row of an application.
WorkLogRowKey WorkLogKey(const Application& application);

// The cells of one CSV row (without its line end), quotes undone.
std::vector<std::string> CsvCells(std::string_view row);

// What the log says of one day.
struct WorkLogOfDay {
  // False when its header is not the log's (in any of the separators read)
  // or a row's date is in no form that is read: its rows of the day cannot
  // be known, so nothing may be appended to it.
  bool readable = true;
  // Empty: a new log, made with its header.
  bool isNew = true;
  // Its separator, from its header: ',' (as written), ';' or tab (as a
  // spreadsheet may save it).
  char separator = ',';
  // The record and company cells of every row dated the day, anywhere in
  // the log.
  std::set<WorkLogRowKey> keys;
  // Where its whole rows end: the length of the log, or the start of a
  // last row that an append cut short (no line end, fewer cells than the
  // header).
  int64_t wholeLength = 0;
  bool partialRow = false;
  // Its last row (or header) is whole but has no line end.
  bool lacksLineEnd = false;
  // That last row (not the header): its bytes, and its record number (0
  // when its record cell is none). The program ends every row it writes:
  // such a row is a user's own, or the program's cut short inside its last
  // cell (see RestOfUnendedRow).
  std::string unendedRow;
  int unendedNumber = 0;
  // Not readable because its end is damaged: a last line longer than 64
  // KiB, far more than any row the program writes.
  bool damaged = false;
};

// Reads the log's text for the day `isoDate` ("yyyy-mm-dd"). Dates are
// read as ISO (2026-12-05) or with slashes (12/5/2026 month first, or
// 5/12/2026 with `dayFirst`; two-digit years of this century). A row whose
// date cell does not begin with a digit is no row of any day and is passed
// over. Of the rows of the day the last 32,767 are kept, and only those
// whose record cell is a record number.
WorkLogOfDay ReadWorkLogOfDay(std::string_view log, std::string_view isoDate,
                              bool dayFirst = false);

// ReadWorkLogOfDay over the log open under `fileNumber` (`length` bytes):
// its damaged end found from its last 64 KiB alone, and of a log longer
// than 64 MiB only the header and the rows in its last 64 MiB read.
// Failures go to the file table's handler (the log is then read as empty).
WorkLogOfDay ReadOpenLog(platform::FileTable& files, int fileNumber, int64_t length,
                         std::string_view isoDate, bool dayFirst = false);

// Whether a row of the day names the application's record number and
// company, by any method.
bool LoggedOnTheDay(const WorkLogOfDay& day, const Application& application);

// When the log's last row has no line end and is the start of the row the
// program writes for `application` (dated and with the method its own cells
// say; for an e-mail, the address its cell says), the bytes that finish it
// (ending in its line end); empty for any other row, left as it is.
std::string RestOfUnendedRow(const WorkLogOfDay& day, Application application);

// Writes `rest` at the end of the log at `path` (`length` bytes, as read)
// and flushes it: the last row finished before anything else is appended.
// Failures go to the file table's handler; a write that failed is cut back.
bool FinishUnendedRow(platform::FileTable& files, int fileNumber, const std::string& path,
                      int64_t length, std::string_view rest);

// What an append to the log did.
struct WorkLogWrite {
  enum class Result {
    Done,        // the rows not logged yet were appended (maybe none)
    Unreadable,  // the log was saved in another form: nothing appended
    Failed,      // the log could not be read or written: nothing appended
    Damaged,     // its end is damaged (ReadWorkLogOfDay): nothing appended
  };
  Result result = Result::Done;
  int rowsAdded = 0;
  // A partial last row (an append cut short) was cut back first.
  bool cutPartialRow = false;
};

// The names of the columns the log's rows are written with, in order.
std::vector<std::string> WorkLogColumns();

// Appends a row dated `isoDate` for each application not yet logged that
// day (its record number and company in no row of that day, anywhere in
// the log's last 64 MiB; see ReadWorkLogOfDay) to the log at `path` (made with its header when
// absent or empty), in the log's own separator, in pieces of at most 64 KiB that end on a row, then
// flushes it to disk (a new log's folder after it). A partial last row is cut back first; a last
// row without its line end gets one. The file is opened under `fileNumber`. Failures go to the file
// table's handler; a log that could not be written whole is cut back to
// what it held, so that nothing is recorded rather than part.
WorkLogWrite AppendWorkLog(platform::FileTable& files, int fileNumber, const std::string& path,
                           std::string_view isoDate, const std::vector<Application>& applications,
                           bool dayFirst = false);

}  // namespace app
