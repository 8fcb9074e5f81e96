// SPDX-License-Identifier: MIT
// Loading employers from a spreadsheet file: the work of the loader program
// `loaddata` without its screens.
//
// Input: a CSV file as spreadsheets save it. Fields are separated by commas,
// semicolons or tabs: the one of the three that splits the first row into
// the most known column names (comma when tied). A field that begins with a
// double quote runs to the next lone double quote and may hold separators,
// line breaks and doubled quotes ("" for one "). Rows end with CR LF, LF or
// CR. The encoding is decided for the whole file from the whole file: UTF-16
// when it begins with a UTF-16 byte-order mark; UTF-8 when it is valid UTF-8
// throughout (with or without the mark EF BB BF), or when most of its bytes
// above 127 form UTF-8 characters (a UTF-8 file with a few stray bytes: the
// rows holding them are refused); otherwise Windows-1252. Code page 437 only
// when the user chooses it. A final Ctrl-Z (byte 26, an old end-of-file
// mark) is dropped. The first row that is not blank names the columns, in any
// order and letter case, blanks and punctuation not counting: personnel,
// company, location, address, city state zip, note, code, week, history,
// and the names contact lists use for them (see KnownNames in Loader.cpp):
// first and last name make the personnel when there is no personnel column;
// city, state and zip make the city line "City, ST ZIP" when there is no
// city state zip column. Other columns are ignored.
//
// Each row becomes one new employer as Add makes it: code "L" when none is
// given, the week of the code's default (cycleWeek for L, weekOfQuarter for
// D; cycleWeek, unused, for C and A) when none is given, the entry form's
// rules for code and week (C and A keep any whole week given, so that an
// export loads back unchanged), texts in code page 437 cut to the field
// widths, characters without a code page 437 form replaced by a plain
// stand-in where there is one (text/Transcode.h), history blank unless
// given. A row is refused, with its line number and reason, for a code or
// week the form would refuse, a character without a code page 437 form or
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
// CR LF; a field holding the separator, a double quote, a line break or
// blanks at an end is written in double quotes with its quotes doubled.
//
// The export: every employer that is not deleted, in record number order,
// in the columns record, code, week, personnel, company, location, address,
// city, history, note; UTF-8 with the byte-order mark, comma separated, rows
// ended by CR LF, texts without their trailing blanks. Loaded back it gives
// the same employers (the record column is not loaded: numbers are given
// as Add gives them).
//
// The import is planned completely before anything is written; the commit
// then writes in an order that a stop at any moment leaves sound: first
// "deleted.rec" without the reused numbers (replaced as a whole), then the
// records in batches, each batch's index entries right after it (set-up
// files the records of a batch whose entries a stop cut off).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"
#include "calendar/Calendar.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"

namespace app {

// How the rows of a file are decoded. A UTF-16 file is made UTF-8 first.
enum class InputEncoding { Utf8, Cp437, Windows1252 };

// The bytes of an input file to be split into rows, and how to read them.
struct InputText {
  InputEncoding encoding = InputEncoding::Utf8;
  bool byteOrderMark = false;
  // The file began with a UTF-16 byte-order mark; `body` is its text in
  // UTF-8.
  bool utf16 = false;
  // The file without its byte-order mark and final Ctrl-Z.
  std::string_view body;
};

// Decides the encoding of a whole file. The text of a UTF-16 file is made
// UTF-8 in `utf16Text`, which `body` then views.
InputText ReadInputText(std::string_view fileBytes, std::string& utf16Text);

// The name of an encoding as the summary shows it.
std::string EncodingName(InputEncoding encoding, bool utf16);

// A text of the system (a file name, UTF-8) in code page 437 for the
// screen: '?' for a character without a form there or a byte that is not
// UTF-8.
std::string SystemTextToCp437(std::string_view text);

struct CsvRow {
  // The line of the file on which the row begins (the first line is 1).
  int line = 0;
  // The fields as they stand in the file, the enclosing quotes removed and
  // doubled quotes made single; line breaks inside them kept.
  std::vector<std::string> fields;
  // False when a quoted field was still open at the end of the file.
  bool closed = true;
};

// Splits the body of a file into rows of fields separated by `separator`.
// A line end at the end of the file makes no further row. Never fails.
std::vector<CsvRow> SplitCsv(std::string_view body, char separator = ',');

// The separator of a file: comma, semicolon or tab, whichever splits its
// first row that is not blank into the most known column names; comma when
// tied.
char DetectSeparator(std::string_view body);

// The name of a separator as the summary shows it.
std::string_view SeparatorName(char separator);

// One field in code page 437.
struct FieldText {
  // False when a character has neither a code page 437 form nor a stand-in,
  // or is a zero byte, or (UTF-8) a byte is not UTF-8.
  bool converted = true;
  std::string text;
  // The character without a form (0 for a zero byte), or the stray byte.
  char32_t missing = 0;
  bool strayByte = false;
  // A stand-in took the place of a character.
  bool changed = false;
};

// Converts one field to code page 437: line breaks (CR LF, LF, CR) and tabs
// become one blank each, blanks at both ends are removed, characters without
// a code page 437 form are replaced by their stand-ins (text::AppendCp437).
// `keepLeadingBlanks` keeps the blanks at the start (the history's slots
// stand at fixed places).
FieldText FieldToCp437(std::string_view field, InputEncoding encoding,
                       bool keepLeadingBlanks = false);

// The columns the loader knows: those of the record card, then the parts
// contact lists split the personnel and the city line into.
enum class Column {
  Personnel, Company, Location, Address, CityStateZip, Note, Code, Week, History,
  City, State, Zip, FirstName, LastName
};
constexpr int ColumnCount = 14;

// The name of a column as the reasons and the screens write it.
std::string_view ColumnName(Column column);

struct HeaderMap {
  // The field index of each known column, -1 when the file has none.
  std::array<int, ColumnCount> position{};
  // The field index of a "reason" column of an earlier refused rows file.
  int reasonPosition = -1;
  // The names of the columns that are ignored, in code page 437, in the
  // order of the row.
  std::vector<std::string> ignored;
  // Why the file cannot be imported (a column named twice, neither personnel
  // nor company), or empty.
  std::string problem;
};

// Maps the first row's names to the known columns.
HeaderMap MapHeader(const CsvRow& header, InputEncoding encoding);

// An employer already in "employer.dat" that is not deleted.
struct StoredEmployer {
  int16_t number = 0;
  records::EmployerRecord record;
};

// One row that becomes an employer.
struct LoadedEmployer {
  int line = 0;
  records::EmployerRecord record;
};

// One row that is not loaded.
struct RefusedRow {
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
  // In file order.
  std::vector<LoadedEmployer> employers;
  std::vector<RefusedRow> refused;
  // How many texts were longer than their field and were cut.
  int cutTexts = 0;
  // How many texts of the employers had characters replaced by stand-ins.
  int changedTexts = 0;
  // Rows whose fields are all blank, passed over.
  int blankRows = 0;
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
                      std::optional<InputEncoding> chosen = std::nullopt);

// Reads the employers of the open "employer.dat" that are not deleted: a
// record is deleted when it carries the DeletedMark (a number on the deleted
// list whose record does not is a live employer). Returns false when a
// record could not be read (the error handler has reported it); reading
// stops there.
bool ReadStoredEmployers(records::EmployerStore& store, std::vector<StoredEmployer>& stored);

// How many new records the file can still take: the free numbers on the
// deleted list and those above recordCount up to 32767.
int FreeRecordNumbers(const records::EmployerStore& store);

// The name of the refused rows file of an input file: "<input>.refused.csv".
std::string RefusedRowsPath(std::string_view inputPath);

// The bytes of the refused rows file of a plan (layout at the top).
std::string RefusedRowsText(const ImportPlan& plan);

// Writes the refused rows file, replacing an older one as a whole. Failures
// go to the error handler; false when the file was not written.
bool WriteRefusedRows(Program& program, const std::string& path, const ImportPlan& plan);

// The bytes of the export of `employers` (layout at the top).
std::string ExportText(const std::vector<StoredEmployer>& employers);

// Writes the export to `path` (created afresh, put in place of an older
// file only once it is complete). Failures go to the file table's handler;
// false when the file was not written.
bool WriteExport(Program& program, const std::string& path,
                 const std::vector<StoredEmployer>& employers);

struct CommitOutcome {
  // The record numbers given to the employers written, in plan order.
  std::vector<int16_t> numbers;
  // True when every employer of the plan was written with its index entry
  // and "deleted.rec" is up to date.
  bool complete = false;
  // True when the error handler ended the program during the writing (the
  // files are closed then); endStatus is the status it ended with.
  bool ended = false;
  int endStatus = 0;
};

// Writes the planned employers into the data files, which must be set up
// ("employer.dat" open, the deleted list loaded): each takes a number as Add
// does (NextRecordNumber, TakeRecordNumber: free numbers last in, first out,
// then recordCount + 1). "deleted.rec" is written first, only when numbers
// were taken from it; then the records, every CommitBatch of them followed
// by the appending of their numbers to the index files. A number on the deleted list whose slot does not hold a
// deleted record is dropped from the list, not overwritten. Failures go to
// the error handler: when a slot cannot be read or "deleted.rec" cannot be
// written nothing else is; when a record cannot be written the ones after
// it are not, and only the records written get index entries. When the
// handler ends the program (a full disk) the outcome says so (`ended`) and
// holds the records written so far, instead of the end unwinding past the
// caller. Leaves "employer.dat" closed.
CommitOutcome CommitImport(Program& program, const ImportPlan& plan);

}  // namespace app
