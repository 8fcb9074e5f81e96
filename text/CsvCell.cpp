// SPDX-License-Identifier: MIT
// One cell of a CSV file (see CsvCell.h).
#include "text/CsvCell.h"

namespace text {

namespace {

bool IsEdgeBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string CsvCell(std::string_view cell, std::string_view specials, bool quoteEdgeBlanks) {
  std::string out;
  AppendCsvCell(out, cell, specials, quoteEdgeBlanks);
  return out;
}

void AppendCsvCell(std::string& out, std::string_view cell, std::string_view specials, bool quoteEdgeBlanks) {
  const bool quoted =
      cell.find_first_of(specials) != std::string_view::npos ||
      (quoteEdgeBlanks && !cell.empty() && (IsEdgeBlank(cell.front()) || IsEdgeBlank(cell.back())));
  if (!quoted) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace text
