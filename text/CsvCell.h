// SPDX-License-Identifier: MIT
// One cell of a CSV file as spreadsheets read it (RFC 4180), by the one rule
// every CSV file of the program is written with: between double quotes, with
// every quote inside doubled, when the cell holds a comma, a semicolon, a
// tab, a double quote, a backslash, a CR or an LF (so that a spreadsheet that
// splits at semicolons or tabs, or a word processor that reads a backslash
// as an escape, still sees one cell); otherwise as it is. Files that a
// spreadsheet opens for the user to read (the work log, the export) guard
// their texts against being taken for formulas: an apostrophe goes before a
// leading =, +, - or @. The merge file does not: its cells go into letters.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Whether a cell's text is guarded against being read as a formula.
enum class CsvGuard { None, Formula };

// `text` as the cell holds it before quoting: with CsvGuard::Formula, an
// apostrophe before a leading =, +, - or @.
std::string GuardedText(std::string_view text, CsvGuard guard);

// Whether a cell holds a character that makes it need its quotes.
bool NeedsCsvQuotes(std::string_view cell);

// The cell of `text` by the rule above.
std::string CsvCell(std::string_view text, CsvGuard guard);

// CsvCell appended to `out`.
void AppendCsvCell(std::string& out, std::string_view text, CsvGuard guard);

// `cell` read back: the apostrophe of a formula guard (before a leading =,
// +, - or @) removed; any other text unchanged.
std::string_view WithoutFormulaGuard(std::string_view cell);

}  // namespace text
