// SPDX-License-Identifier: MIT
// One cell of a CSV file as spreadsheets read it (RFC 4180): written as it
// is, or between double quotes with every quote inside doubled. The files
// that write CSV differ only in what makes a cell need its quotes.
#pragma once

#include <string>
#include <string_view>

namespace text {

// `cell` quoted when it holds any byte of `specials`, or, with
// `quoteEdgeBlanks`, when it begins or ends with a blank or a tab (which a
// reader might trim); otherwise `cell` unchanged.
std::string CsvCell(std::string_view cell, std::string_view specials, bool quoteEdgeBlanks = false);

// CsvCell appended to `out`.
void AppendCsvCell(std::string& out, std::string_view cell, std::string_view specials,
                   bool quoteEdgeBlanks = false);

}  // namespace text
