// SPDX-License-Identifier: MIT
// Reading and writing the loader's spreadsheet text (formats in Csv.h).
#include "loader/Csv.h"

#include <algorithm>

#include "text/CsvCell.h"
#include "text/Transcode.h"

namespace loader {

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
