// SPDX-License-Identifier: MIT
// CSV text as spreadsheets save it, read into rows of fields: the encoding
// of a whole file, and its rows. Both programs read such files: the loader
// its import, ferlint the work-search log a spreadsheet may have saved back.
//
// Fields are separated by one separator byte (a comma, a semicolon or a
// tab, chosen by the reader). A field that begins with a double quote runs
// to the next lone double quote and may hold separators, line breaks and
// doubled quotes ("" for one "). Rows end with CR LF, LF or CR. The encoding
// is decided for the whole file from the whole file: UTF-16 when it begins
// with a UTF-16 byte-order mark; UTF-8 when it is valid UTF-8 throughout
// (with or without the mark EF BB BF), or when most of its bytes above 127
// form UTF-8 characters (a UTF-8 file with a few stray bytes: the rows
// holding them are refused); Mac Roman for a file with CR line ends only
// whose bytes above 127 are all letters in Mac Roman (a Mac spreadsheet's
// "CSV (Macintosh)"); otherwise Windows-1252. A final Ctrl-Z (byte
// 26, an old end-of-file mark) is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/Transcode.h"

namespace text {

// The bytes of an input file to be split into rows, and how to read them.
struct InputText {
  InputEncoding encoding = InputEncoding::Utf8;
  bool byteOrderMark = false;
  // The file began with a UTF-16 byte-order mark; `body` is its text in
  // UTF-8.
  bool utf16 = false;
  // The file without its byte-order mark and final Ctrl-Z.
  std::string_view body;
  // The body is valid UTF-8 throughout.
  bool validUtf8 = false;
};

// Decides the encoding of a whole file. The text of a UTF-16 file is made
// UTF-8 in `utf16Text`, which `body` then views.
InputText ReadInputText(std::string_view fileBytes, std::string& utf16Text);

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
  // Where the fields beyond MaxFields are read to.
  std::string pastFields_;
};

std::vector<CsvRow> SplitCsv(std::string_view body, char separator = ',');

// A field of blanks, tabs and line breaks only; a closed row of such fields.
bool IsBlankField(std::string_view field);
bool IsBlankRow(const CsvRow& row);

}  // namespace text
