// SPDX-License-Identifier: MIT
// Reading and writing the loader's spreadsheet text (formats in Csv.h).
#include "loader/Csv.h"

#include <algorithm>

#include "text/CsvCell.h"
#include "text/Transcode.h"

namespace loader {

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
  row = CsvRow();
  row.line = line;
  row.number = ++number_;
  for (;;) {
    std::string field;
    if (i < size && body[i] == '"') {
      ++i;
      bool open = true;
      while (i < size) {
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
    while (i < size && body[i] != separator_ && body[i] != '\r' && body[i] != '\n') {
      field += body[i++];
    }
    // Fields beyond the most a row may have are read past, not kept.
    if (row.fields.size() < MaxFields) {
      row.fields.push_back(std::move(field));
    } else {
      row.tooManyFields = true;
    }
    if (i < size && body[i] == separator_) {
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
  return true;
}

InputText ReadInputText(std::string_view fileBytes, std::string& utf16Text) {
  InputText input;
  std::string_view body = fileBytes;
  const bool little = body.starts_with("\xFF\xFE");
  if (little || body.starts_with("\xFE\xFF")) {
    utf16Text = text::Utf16ToUtf8(body.substr(2), !little);
    input.utf16 = true;
    input.byteOrderMark = true;
    body = utf16Text;
  } else if (body.starts_with(ByteOrderMark)) {
    input.byteOrderMark = true;
    body.remove_prefix(ByteOrderMark.size());
  }
  if (!body.empty() && body.back() == CtrlZ) body.remove_suffix(1);
  input.body = body;
  if (input.utf16 || text::IsValidUtf8(body)) {
    input.encoding = InputEncoding::Utf8;
  } else {
    // A few stray bytes in a file of UTF-8 text refuse their rows; they do
    // not make the good rows Windows-1252.
    const text::Utf8Tally tally = text::TallyUtf8(body);
    // A Mac spreadsheet's "CSV (Macintosh)": CR line ends only, and letters
    // where its bytes above 127 are read as Mac Roman.
    const bool macLines = body.find('\r') != std::string_view::npos && body.find('\n') == std::string_view::npos;
    if (tally.sequences > tally.strayBytes) {
      input.encoding = InputEncoding::Utf8;
    } else if (macLines && text::ReadsAsMacRomanLetters(body)) {
      input.encoding = InputEncoding::MacRoman;
    } else {
      input.encoding = InputEncoding::Windows1252;
    }
  }
  return input;
}

InputEncoding NextEncoding(InputEncoding encoding) {
  switch (encoding) {
    case InputEncoding::Utf8: return InputEncoding::Windows1252;
    case InputEncoding::Windows1252: return InputEncoding::Cp437;
    case InputEncoding::Cp437: return InputEncoding::MacRoman;
    case InputEncoding::MacRoman: return InputEncoding::Utf8;
  }
  return InputEncoding::Utf8;
}

std::string EncodingName(InputEncoding encoding, bool utf16) {
  if (utf16) return "UTF-16";
  switch (encoding) {
    case InputEncoding::Utf8: return "UTF-8";
    case InputEncoding::Windows1252: return "Windows-1252";
    case InputEncoding::Cp437: return "code page 437";
    case InputEncoding::MacRoman: return "Mac Roman";
  }
  return "";
}

std::vector<CsvRow> SplitCsv(std::string_view body, char separator) {
  std::vector<CsvRow> rows;
  CsvReader reader(body, separator);
  CsvRow row;
  while (reader.Next(row)) rows.push_back(std::move(row));
  return rows;
}

std::string_view SeparatorName(char separator) {
  switch (separator) {
    case ';': return "semicolon";
    case '\t': return "tab";
    default: return "comma";
  }
}

std::string CsvLine(std::string_view first, const std::vector<std::string>& fields, int skip,
                    char separator) {
  // The file's own cells, given back as they were: no formula guard.
  std::string line = text::CsvCell(first, text::CsvGuard::None);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (static_cast<int>(k) == skip) continue;
    line += separator;
    text::AppendCsvCell(line, fields[k], text::CsvGuard::None);
  }
  line += "\r\n";
  return line;
}

}  // namespace loader
