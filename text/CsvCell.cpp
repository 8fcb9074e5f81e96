// SPDX-License-Identifier: MIT
// One cell of a CSV file (see CsvCell.h).
#include "text/CsvCell.h"

namespace text {

namespace {

bool IsEdgeBlank(char c) { return c == ' ' || c == '\t'; }

// Whether `cell` holds any of the few `specials`: one scan of the cell for
// each of them (find_first_of would look each of the cell's characters up
// in `specials`).
bool HoldsAny(std::string_view cell, std::string_view specials) {
  for (char special : specials) {
    if (cell.find(special) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string CsvCell(std::string_view cell, std::string_view specials, bool quoteEdgeBlanks) {
  std::string out;
  AppendCsvCell(out, cell, specials, quoteEdgeBlanks);
  return out;
}

void AppendCsvCell(std::string& out, std::string_view cell, std::string_view specials, bool quoteEdgeBlanks) {
  const bool quoted =
      HoldsAny(cell, specials) ||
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
