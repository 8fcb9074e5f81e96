// SPDX-License-Identifier: MIT
// The plan of an import: which rows of a spreadsheet file become which
// employers, which are refused and why, and the texts of the refused rows
// file and of the export; nothing here touches the data files.
//
// Input: a CSV file (loader/Csv.h). The first row that is not blank names
// the columns, in any order and letter case, blanks and punctuation not
// counting: personnel, company, location, address, city state zip, note,
// code, week, history, and the names contact lists use for them (see
// KnownNames in ImportPlan.cpp):
// first and last name make the personnel when there is no personnel column;
// city, state and zip make the city line "City, ST ZIP" when there is no
// city state zip column. The contact details (records/ContactDetails.h)
// come from the columns email (also e-mail, e-mail address, email address,
// business e-mail), phone (telephone, business phone, phone number, mobile),
// web (website, web page, url, homepage), position (job title, title,
// position sought), source, status ("active", "stop" or "pause YYYY-MM-DD"),
// follow up (YYYY-MM-DD), follow up note and result (the export's newest
// result, "YYYY-MM-DD result: text"). Other columns are ignored, unless the
// user gives them a field for the load (ImportChoices::assigned).
//
// Each row becomes one new employer as Add makes it: code "L" when none is
// given, the week of the code's default (cycleWeek for L, weekOfQuarter for
// D; cycleWeek, unused, for C and A) when none is given, the entry form's
// rules for code and week (C and A keep any whole week given, so that an
// export loads back unchanged), texts in code page 437 cut to the field
// widths, characters without a code page 437 form replaced by a plain
// stand-in where there is one (text/Transcode.h), history blank unless
// given. A row is refused, with its row number (as a spreadsheet numbers
// it) and reason, for a code or
// week the form would refuse, an e-mail address that is no name@domain, a
// status or date of the forms above that is malformed, a character without
// a code page 437 form or
// stand-in, no personnel and no company, the same personnel, company and
// address (letter case and runs of blanks not counting) as an employer
// already in the file or an earlier row, more fields than the first row
// names, an unclosed quote, or no free record number left.
//
// The refused rows file ("<input>.refused.csv"): the same encoding (and
// byte-order mark) as the input, UTF-8 with the mark for a UTF-16 input;
// first a row "reason" followed by the column names of the input, then one
// row per refused row: its reason followed by its fields as they stood in
// the input; a "reason" column of the input (from an earlier refused rows
// file) is left out. Fields are separated as in the input. Rows end with
// CR LF; each field is a cell by text::CsvCell, without a formula guard.
//
// The export: every employer that is not deleted, in record number order,
// in the columns record, code, week, personnel, company, location, address,
// city, history, note, email, phone, web, position, source, status,
// follow_up, follow_up_note, result (the newest result); UTF-8 with the byte-order mark, comma
// separated, rows ended by CR LF, texts without their trailing blanks, each cell by text::CsvCell
// with the formula guard (which the loader takes off again: a leading apostrophe before =, +, - or
// @ is not read). Loaded back it gives the same employers (the record column is not loaded: numbers
// are given as Add gives them) with the same contact details, status and follow-up, and the newest
// result of each.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/Calendar.h"
#include "loader/Csv.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"

namespace loader {

// The separator of a file: comma, semicolon or tab, whichever splits its
// first row that is not blank into the most known column names; comma when
// tied.
char DetectSeparator(std::string_view body);

// The columns the loader knows: those of the record card, then the parts
// contact lists split the personnel and the city line into.
enum class Column {
  Personnel,
  Company,
  Location,
  Address,
  CityStateZip,
  Note,
  Code,
  Week,
  History,
  City,
  State,
  Zip,
  FirstName,
  LastName,
  Country,
  // The contact details of records/ContactDetails.h.
  Email,
  Phone,
  Web,
  Position,
  Source,
  Status,
  FollowUp,
  FollowUpNote,
  Result
};
constexpr int ColumnCount = 24;

// The name of a column as the reasons and the screens write it.
std::string_view ColumnName(Column column);

// A header name reduced to what counts when it is looked up: ASCII letters
// in small letters and digits ("Company Name" and "company_name" are
// "companyname").
std::string NormalColumnName(std::string_view raw);

// Every header name the loader recognises, in the reduced form above.
std::vector<std::string_view> KnownColumnNames();

// The field that a typed name gives: a field's own name (ColumnName) or any
// name a column may have, letter case, blanks and punctuation not counting.
std::optional<Column> FieldNamed(std::string_view typed);

// The name of the file's column at `position` (counted from 0) as the
// screens show it: in code page 437, "column 4 (no name)" for a blank one.
std::string ShownColumnName(std::string_view raw, int position, InputEncoding encoding);

// Columns of a file given a field for one load, by their field index: the
// field, or nothing for a column to be ignored.
using ColumnChoices = std::map<int, std::optional<Column>>;

struct HeaderMap {
  // The field index of each known column, -1 when the file has none.
  std::array<int, ColumnCount> position{};
  // The field index of a "reason" column of an earlier refused rows file.
  int reasonPosition = -1;
  // The names of the columns that are ignored, in code page 437, in the
  // order of the row.
  std::vector<std::string> ignored;
  // Why the file cannot be imported (a column named twice), or empty.
  std::string problem;
  // What the columns leave out, in words for the summary: no column for the
  // person to write to (neither personnel nor company), none for the
  // address.
  std::vector<std::string> warnings;
};

// Maps the first row's names to the known columns, then the columns of
// `assigned` to their fields: each takes the place of whatever its name
// says, and of a column named for that field (which is then ignored).
HeaderMap MapHeader(const CsvRow& header, InputEncoding encoding,
                    const ColumnChoices& assigned = {});

// An employer already in "employer.dat" that is not deleted.
struct StoredEmployer {
  int16_t number = 0;
  records::EmployerRecord record;
  // Its contact details (records/ContactDetails.h), for the export.
  records::ContactDetails details;
};

// One row that becomes an employer.
struct LoadedEmployer {
  // The row's number as a spreadsheet shows it (CsvRow::number).
  int line = 0;
  records::EmployerRecord record;
  records::ContactDetails details;
  // A local or distant employer whose row gave no week: filed under the
  // code's default week, or spread (ImportChoices::spread).
  bool weekless = false;
};

// How many refused rows a plan keeps whole (RefusedRow).
inline constexpr std::size_t RefusedRowsKept = 100;

// One row that is not loaded.
struct RefusedRow {
  // The row's number as a spreadsheet shows it (CsvRow::number).
  int line = 0;
  // In code page 437.
  std::string reason;
  // The row's fields as they stood in the file.
  std::vector<std::string> fields;
};

struct ImportPlan {
  // Why nothing of the file can be imported, or empty.
  std::string problem;
  InputEncoding encoding = InputEncoding::Utf8;
  bool byteOrderMark = false;
  bool utf16 = false;
  char separator = ',';
  // The first row's fields as they stood in the file.
  std::vector<std::string> headerFields;
  int reasonPosition = -1;
  std::vector<std::string> ignoredColumns;
  // The field index of each known column (HeaderMap::position).
  std::array<int, ColumnCount> positions{};
  // What the columns leave out (HeaderMap::warnings).
  std::vector<std::string> columnWarnings;
  // In file order.
  std::vector<LoadedEmployer> employers;
  // The first RefusedRowsKept refused rows, in file order (what the screen
  // shows of them); every refused row is counted in `refusedCount` and
  // written in `refusedLines`.
  std::vector<RefusedRow> refused;
  std::size_t refusedCount = 0;
  // The refused rows file's rows after its first, as they are written: the
  // only copy kept of every refused row, so that a file of many refused
  // rows costs about its own size, not the much more of a text for each
  // field.
  std::string refusedLines;
  // How many texts were longer than their field and were cut.
  int cutTexts = 0;
  // The first texts cut, as "row 4 company" (code page 437).
  std::vector<std::string> cutExamples;
  // How many texts of the employers had characters replaced by stand-ins.
  int changedTexts = 0;
  // Rows whose fields are all blank, passed over.
  int blankRows = 0;
};

// What the user decided for one load beyond the file itself.
struct ImportChoices {
  // The user's own country (the setting `country`, UTF-8): a country column
  // naming it adds nothing to the address.
  std::string ownCountry;
  // Columns of the file given a field, or ignored, on the screen of the
  // file's columns (MapHeader).
  ColumnChoices assigned;
  // The employers without a week are spread over the weeks instead of all
  // being filed under this week: the local ones over the five cycle weeks,
  // the distant ones over the thirteen weeks of the quarter, each under the
  // week that holds the fewest employers of its code so far (those already
  // in the file and those of the import with a week counted), this week
  // first among weeks as full.
  bool spread = false;
};

// Checks a whole file and plans its import: which rows become which
// employers and which are refused, and why. `stored` are the employers
// already in the file (for the duplicate check); `freeNumbers` is how many
// record numbers are left for new records. Writes nothing; never fails (a
// file that cannot be imported has `problem` set and no employers).
// `chosen` reads the file in that encoding instead of the one found (not for
// a UTF-16 file).
ImportPlan PlanImport(std::string_view fileBytes, const calendar::ScheduleNumbers& schedule,
                      const std::vector<StoredEmployer>& stored, int freeNumbers,
                      std::optional<InputEncoding> chosen = std::nullopt,
                      const ImportChoices& choices = {});

// The name of the refused rows file of an input file: "<input>.refused.csv".
std::string RefusedRowsPath(std::string_view inputPath);

// The bytes of the refused rows file of a plan (layout at the top).
std::string RefusedRowsText(const ImportPlan& plan);

// The bytes of the export of `employers` (layout at the top).
// `today` dates the history's two-digit years (records::HistoryExportText).
std::string ExportText(const std::vector<StoredEmployer>& employers,
                       const platform::CalendarDate& today);

}  // namespace loader
