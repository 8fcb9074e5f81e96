// SPDX-License-Identifier: MIT
// Reading the work-search log back: "worklog.csv" as the weekly run writes
// it (app/WorkLog.h) and as a spreadsheet may have saved it again.
//
// The first row that is not blank names the columns, in any order and
// letter case (blanks, "_" and "-" not counting); the separator is the one
// of comma, semicolon and tab that splits that row into the most names of
// the log's columns. Columns of other names are passed over. A header that
// is the beginning of the log's own columns (a log begun by an older
// version) gives the cells beyond it the names of the columns that follow.
// The encoding is decided for the whole file (text/CsvText.h): UTF-8 or
// Windows-1252, what spreadsheets save CSV in.
//
// Dates are read in the unambiguous forms: 2026-12-05 (also 2026-12-5),
// 5.12.2026 (day first), and 12/5/2026 as the settings' date_order says
// (month first or day first); without date_order a slashed date is read
// only when one of its two first numbers is above 12. A two-digit year is
// not read. A row that cannot be read (no date that can be read, no company
// and no personnel, a quote left open, bytes of no character) is counted
// and named by its line, never guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClaimWeeks.h"

namespace app {

// How a date of the form a/b/yyyy is read.
enum class DateOrder { Unset, MonthFirst, DayFirst };

// The date a log cell holds as a day number; nothing, with the reason in
// `reason`, when it holds none that can be read for sure.
std::optional<int32_t> ReadLogDate(std::string_view cell, DateOrder order, std::string& reason);

// What the report shows of one contact (UTF-8, the log's formula guard
// undone).
struct ContactDetails {
  int record = 0;  // 0 when the cell holds no record number
  std::string company, personnel, location, address, city;
  std::string method, email, phone, web, position;
};

// One contact the log holds.
struct LogContact {
  int32_t day = 0;
  // The line of the log on which the row begins.
  int line = 0;
  // The employer (company, else personnel): the number of its name's
  // comparison form in WorkLogContents::employers.
  int employer = 0;
  // Where its details are in WorkLogContents::details, or -1 (a contact
  // outside the days asked for).
  int details = -1;
};

// A row that could not be read.
struct UnreadRow {
  int line = 0;
  std::string reason;
};

struct WorkLogContents {
  // Every contact read, in date order (rows of one day in the log's order).
  std::vector<LogContact> contacts;
  std::vector<ContactDetails> details;
  // The comparison forms of the employers' names (app/RepeatRule.h), by
  // number.
  std::vector<std::string> employers;
  std::vector<UnreadRow> unread;
  // Why nothing of the file could be read (no header row); empty otherwise.
  std::string problem;
};

// Reads the bytes of a log. The details are kept for the contacts within
// `keep` only; every contact is listed (the repeat rule looks back).
WorkLogContents ReadWorkLogText(std::string_view fileBytes, DateOrder order, DayRange keep);

}  // namespace app
