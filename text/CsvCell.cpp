// SPDX-License-Identifier: MIT
// One cell of a CSV file (see CsvCell.h).
#include "text/CsvCell.h"

namespace text {

namespace {

bool IsEdgeBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string CsvCell(std::string_view cell, std::string_view specials, bool quoteEdgeBlanks) {
  const bool quoted =
      cell.find_first_of(specials) != std::string_view::npos ||
      (quoteEdgeBlanks && !cell.empty() && (IsEdgeBlank(cell.front()) || IsEdgeBlank(cell.back())));
  if (!quoted) return std::string(cell);
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace text
