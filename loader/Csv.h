// SPDX-License-Identifier: MIT
// The spreadsheet file the loader reads, as text: its encoding, its rows and
// fields, and fields written back in the same form.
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
// rows holding them are refused); Mac Roman for a file with CR line ends only
// whose bytes above 127 are all letters in Mac Roman (a Mac spreadsheet's
// "CSV (Macintosh)"); otherwise Windows-1252. Code page 437 only
// when the user chooses it. A final Ctrl-Z (byte 26, an old end-of-file
// mark) is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/Transcode.h"

namespace loader {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

using text::FieldText;
using text::FieldToCp437;
using text::InputEncoding;
using text::SystemTextToCp437;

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

// The encoding the summary's E switches to after `encoding`; going on from
// UTF-8 visits every encoding the loader reads and comes back to UTF-8.
InputEncoding NextEncoding(InputEncoding encoding);

// The name of an encoding as the summary shows it.
std::string EncodingName(InputEncoding encoding, bool utf16);

struct CsvRow {
  // The line of the file on which the row begins (the first line is 1).
  int line = 0;
  // The row's number as a spreadsheet shows it: rows counted from 1, a
  // field's line breaks not counting.
  int number = 0;
  // The fields as they stand in the file, the enclosing quotes removed and
  // doubled quotes made single; line breaks inside them kept.
  std::vector<std::string> fields;
  // False when a quoted field was still open at the end of the file.
  bool closed = true;
  // The row had more than MaxFields fields: only the first MaxFields are
  // kept.
  bool tooManyFields = false;
};

// The most fields a row may have: far more than the columns of an
// employer, few enough that a file of separators alone holds no more in
// memory than a few times its size.
constexpr std::size_t MaxFields = 1000;

// Splits the body of a file into rows of fields separated by `separator`.
// A line end at the end of the file makes no further row. Never fails.
// Reads rows of fields one at a time.
class CsvReader {
 public:
  CsvReader(std::string_view body, char separator) : body_(body), separator_(separator) {}

  // The next row; false at the end of the body.
  bool Next(CsvRow& row);

 private:
  std::string_view body_;
  char separator_;
  std::size_t i_ = 0;
  int line_ = 1;
  int number_ = 0;
};

std::vector<CsvRow> SplitCsv(std::string_view body, char separator = ',');

// A field of blanks, tabs and line breaks only; a closed row of such fields.
bool IsBlankField(std::string_view field);
bool IsBlankRow(const CsvRow& row);

// The name of a separator as the summary shows it.
std::string_view SeparatorName(char separator);

// One row of the refused rows file: `first`, then `fields` without the
// field at `skip`, each cell by text::CsvCell without a formula guard (the
// file's own cells given back), ended by CR LF.
std::string CsvLine(std::string_view first, const std::vector<std::string>& fields, int skip,
                    char separator);

}  // namespace loader
