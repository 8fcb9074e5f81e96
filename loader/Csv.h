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
// mark) is dropped. The reading of rows and encodings is text/CsvText's,
// shared with ferlint's reading of the work-search log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/CsvText.h"
#include "text/Transcode.h"

namespace loader {

using text::ByteOrderMark;
using text::CsvReader;
using text::CsvRow;
using text::FieldText;
using text::FieldToCp437;
using text::InputEncoding;
using text::InputText;
using text::IsBlankField;
using text::IsBlankRow;
using text::MaxFields;
using text::ReadInputText;
using text::SplitCsv;
using text::SystemTextToCp437;

// The encoding the summary's E switches to after `encoding`; going on from
// UTF-8 visits every encoding the loader reads and comes back to UTF-8.
InputEncoding NextEncoding(InputEncoding encoding);

// The name of an encoding as the summary shows it.
std::string EncodingName(InputEncoding encoding, bool utf16);

// The name of a separator as the summary shows it.
std::string_view SeparatorName(char separator);

// One row of the refused rows file: `first`, then `fields` without the
// field at `skip`, each cell by text::CsvCell without a formula guard (the
// file's own cells given back), ended by CR LF.
std::string CsvLine(std::string_view first, const std::vector<std::string>& fields, int skip,
                    char separator);

}  // namespace loader
