// SPDX-License-Identifier: MIT
// Reading CSV text as spreadsheets save it (formats in CsvText.h).
#include "text/CsvText.h"

#include <algorithm>

namespace text {

namespace {

constexpr char CtrlZ = 26;

}  // namespace

bool IsBlankField(std::string_view field) {
  return std::all_of(field.begin(), field.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool IsBlankRow(const CsvRow& row) {
  return row.closed && std::all_of(row.fields.begin(), row.fields.end(), IsBlankField);
}

bool CsvReader::Next(CsvRow& row) {
  const std::string_view body = body_;
  const std::size_t size = body.size();
  std::size_t& i = i_;
  int& line = line_;
  if (i >= size) return false;
  // The row's strings are used again: a file of many rows allocates once.
  std::size_t count = 0;
  row.line = line;
  row.number = ++number_;
  row.closed = true;
  row.tooManyFields = false;
  const char separator = separator_;
  for (;;) {
    // Fields beyond the most a row may have are read past, not kept.
    if (count == MaxFields) row.tooManyFields = true;
    if (count < MaxFields && count == row.fields.size()) row.fields.emplace_back();
    std::string& field = count < MaxFields ? row.fields[count++] : pastFields_;
    field.clear();
    if (i < size && body[i] == '"') {
      ++i;
      bool open = true;
      while (i < size) {
        // The text up to the next quote or line end in one piece.
        std::size_t stop = i;
        while (stop < size && body[stop] != '"' && body[stop] != '\r' && body[stop] != '\n') ++stop;
        field.append(body, i, stop - i);
        i = stop;
        if (i >= size) break;
        const char c = body[i];
        if (c == '"') {
          if (i + 1 < size && body[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          open = false;
          break;
        }
        if (c == '\n' || (c == '\r' && !(i + 1 < size && body[i + 1] == '\n'))) ++line;
        field += c;
        ++i;
      }
      if (open) row.closed = false;
    }
    // Unquoted text, or text after a closing quote, up to the separator.
    std::size_t stop = i;
    while (stop < size && body[stop] != separator && body[stop] != '\r' && body[stop] != '\n')
      ++stop;
    field.append(body, i, stop - i);
    i = stop;
    if (i < size && body[i] == separator) {
      ++i;
      continue;
    }
    if (i < size) {
      if (body[i] == '\r' && i + 1 < size && body[i + 1] == '\n') ++i;
      ++i;
      ++line;
    }
    break;
  }
  row.fields.resize(count);
  return true;
}

InputText ReadInputText(std::string_view fileBytes, std::string& utf16Text) {
  InputText input;
  std::string_view body = fileBytes;
  const bool little = body.starts_with("\xFF\xFE");
  if (little || body.starts_with("\xFE\xFF")) {
    utf16Text = Utf16ToUtf8(body.substr(2), !little);
    input.utf16 = true;
    input.byteOrderMark = true;
    body = utf16Text;
  } else if (body.starts_with(ByteOrderMark)) {
    input.byteOrderMark = true;
    body.remove_prefix(ByteOrderMark.size());
  }
  if (!body.empty() && body.back() == CtrlZ) body.remove_suffix(1);
  input.body = body;
  input.validUtf8 = input.utf16 || IsValidUtf8(body);
  if (input.validUtf8) {
    input.encoding = InputEncoding::Utf8;
  } else {
    // A few stray bytes in a file of UTF-8 text refuse their rows; they do
    // not make the good rows Windows-1252.
    const Utf8Tally tally = TallyUtf8(body);
    // A Mac spreadsheet's "CSV (Macintosh)": CR line ends only, and letters
    // where its bytes above 127 are read as Mac Roman.
    const bool macLines =
        body.find('\r') != std::string_view::npos && body.find('\n') == std::string_view::npos;
    if (tally.sequences > tally.strayBytes) {
      input.encoding = InputEncoding::Utf8;
    } else if (macLines && ReadsAsMacRomanLetters(body)) {
      input.encoding = InputEncoding::MacRoman;
    } else {
      input.encoding = InputEncoding::Windows1252;
    }
  }
  return input;
}

std::vector<CsvRow> SplitCsv(std::string_view body, char separator) {
  std::vector<CsvRow> rows;
  CsvReader reader(body, separator);
  CsvRow row;
  while (reader.Next(row)) rows.push_back(std::move(row));
  return rows;
}

}  // namespace text
