// SPDX-License-Identifier: MIT
// The merge file as CSV, for a merge file whose name ends in ".csv": the
// form word processors and spreadsheets read without settings.
//   the bytes EF BB BF (UTF-8's byte-order mark), then the header row
//     personnel,company,location,address,city,note,record,code,week,date,
//     email,phone,web,position
//   then one row per employer of the run, in the run's order; every row ends
//   in CR LF. The texts are converted from code page 437 to UTF-8 without
//   their trailing blanks; record is the record number, code the record's
//   code letter, week its week number, date the day of the run as
//   YYYY-MM-DD; email .. position the employer's contact details
//   (records/ContactDetails.h), empty when it has none. Every text that is
//   not empty stands in double quotes (a double quote inside doubled), the
//   numbers and the date without: a word processor's text data source takes
//   a quoted column for text, where a column of bare digits would become a
//   number (a phone number losing its leading zeros). No formula guard: the
//   texts go into letters as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"

namespace app {

// True for a name ending in ".csv", in any letter case.
bool IsCsvName(std::string_view name);

// The byte-order mark and the header row.
std::string CsvHeader();

// One text as it stands in a row: in double quotes unless it is empty.
std::string CsvField(std::string_view utf8);

// The row of one employer, record `number`, merged on `date`.
std::string CsvRow(const records::EmployerRecord& record, int16_t number,
                   const platform::CalendarDate& date, const records::ContactDetails& contact = {});

}  // namespace app
