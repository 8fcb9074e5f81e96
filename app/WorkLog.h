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
#include <string>
#include <string_view>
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

// "yyyy-mm-dd".
std::string IsoDate(const platform::CalendarDate& date);

// The byte-order mark and the header row, CR LF.
std::string WorkLogHeader();

// One row of the log, CR LF.
std::string WorkLogRow(std::string_view isoDate, const Application& application);

// The cells of one CSV row (without its line end), quotes undone.
std::vector<std::string> CsvCells(std::string_view row);

// The names of the columns the log's rows are written with, in order.
std::vector<std::string> WorkLogColumns();

// Appends a row dated `isoDate` for each application not yet logged that
// day to the log at `path` (made with its header when absent or empty), in
// one write, and flushes it to disk. The file is opened under `fileNumber`.
// Failures go to the file table's handler; the log then keeps what it held.
// The rows of the day are looked for in the log's last 64 MiB, at most
// 32,767 of them (as many as there are records). False, with nothing appended, when the log's end
// is damaged: a block of 64 KiB without a line end (a row far longer than
// any the program writes), which must be mended before rows go after it.
bool AppendWorkLog(platform::FileTable& files, int fileNumber, const std::string& path,
                   std::string_view isoDate, const std::vector<Application>& applications);

}  // namespace app
