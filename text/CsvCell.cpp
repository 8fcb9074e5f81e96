// SPDX-License-Identifier: MIT
// One cell of a CSV file (see CsvCell.h).
#include "text/CsvCell.h"

namespace text {

namespace {

// The characters that make a cell need its quotes.
constexpr std::string_view Specials = ",;\t\"\\\r\n";

bool IsFormulaSign(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

bool StartsAFormula(std::string_view text) { return !text.empty() && IsFormulaSign(text.front()); }

}  // namespace

std::string GuardedText(std::string_view text, CsvGuard guard) {
  std::string guarded;
  if (guard == CsvGuard::Formula && StartsAFormula(text)) guarded += '\'';
  guarded += text;
  return guarded;
}

bool NeedsCsvQuotes(std::string_view cell) {
  // One scan of the cell for each of the few specials (find_first_of would
  // look each of the cell's characters up in them).
  for (char special : Specials) {
    if (cell.find(special) != std::string_view::npos) return true;
  }
  return false;
}

std::string CsvCell(std::string_view text, CsvGuard guard) {
  std::string out;
  AppendCsvCell(out, text, guard);
  return out;
}

void AppendCsvCell(std::string& out, std::string_view text, CsvGuard guard) {
  const bool guarded = guard == CsvGuard::Formula && StartsAFormula(text);
  if (!NeedsCsvQuotes(text)) {
    if (guarded) out += '\'';
    out += text;
    return;
  }
  out += '"';
  if (guarded) out += '\'';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string_view WithoutFormulaGuard(std::string_view cell) {
  if (cell.size() >= 2 && cell.front() == '\'' && IsFormulaSign(cell[1])) cell.remove_prefix(1);
  return cell;
}

}  // namespace text
