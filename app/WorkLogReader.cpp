// SPDX-License-Identifier: MIT
// Reading the work-search log back (see WorkLogReader.h).
#include "app/WorkLogReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include "app/RepeatRule.h"
#include "app/WorkLog.h"
#include "calendar/DayNumbers.h"
#include "text/Cp437.h"
#include "text/CsvCell.h"
#include "text/CsvText.h"
#include "text/Transcode.h"

namespace app {

namespace {

// The columns the reader takes, beyond the log's own the contact details
// a newer log carries.
enum Column {
  Date,
  Record,
  Company,
  Personnel,
  Location,
  Address,
  City,
  Method,
  Email,
  Phone,
  Web,
  Position,
  Count
};
constexpr std::array<std::string_view, Count> ColumnNames = {
    "date", "record", "company", "personnel", "location", "address",
    "city", "method", "email",   "phone",     "web",      "position"};
constexpr std::array<std::string_view, 4> DetailColumns = {"email", "phone", "web", "position"};

// A header cell as a column name: small letters, without blanks, "_" and
// "-", and without a byte-order mark a spreadsheet left in front.
std::string NameForm(std::string_view cell) {
  if (cell.starts_with(text::ByteOrderMark)) cell.remove_prefix(text::ByteOrderMark.size());
  std::string name;
  for (char c : cell) {
    if (c == ' ' || c == '_' || c == '-' || c == '\t' || c == '\r' || c == '\n') continue;
    name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name;
}

int ColumnOf(std::string_view name) {
  for (int k = 0; k < Count; ++k) {
    if (ColumnNames[static_cast<std::size_t>(k)] == name) return k;
  }
  return -1;
}

// The names of the log's columns as the program writes them now.
std::vector<std::string> OwnColumns() {
  std::vector<std::string> own = WorkLogColumns();
  for (std::string_view detail : DetailColumns) {
    if (std::find(own.begin(), own.end(), detail) == own.end()) own.emplace_back(detail);
  }
  return own;
}

// Where each column stands in a row (-1: not there), from the header.
std::array<int, Count> PlaceColumns(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  for (const std::string& cell : header) names.push_back(NameForm(cell));
  const std::vector<std::string> own = OwnColumns();
  if (!names.empty() && names.size() < own.size() &&
      std::equal(names.begin(), names.end(), own.begin())) {
    names.assign(own.begin(), own.end());
  }
  std::array<int, Count> places;
  places.fill(-1);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int column = ColumnOf(names[k]);
    if (column >= 0 && places[static_cast<std::size_t>(column)] < 0) {
      places[static_cast<std::size_t>(column)] = static_cast<int>(k);
    }
  }
  return places;
}

int KnownNames(const std::vector<std::string>& cells) {
  int known = 0;
  for (const std::string& cell : cells) known += ColumnOf(NameForm(cell)) >= 0 ? 1 : 0;
  return known;
}

// A run of at most `most` decimal digits as a number; false when it is none.
bool Digits(std::string_view part, int& value, std::size_t most = 4) {
  if (part.empty() || part.size() > most) return false;
  const auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  return error == std::errc() && stop == part.data() + part.size();
}

// The three numbers of a date split at `separator`.
bool SplitDate(std::string_view cell, char separator, std::array<int, 3>& numbers,
               std::array<std::size_t, 3>& lengths) {
  std::size_t start = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t end = k < 2 ? cell.find(separator, start) : cell.size();
    if (end == std::string_view::npos) return false;
    const std::string_view part = cell.substr(start, end - start);
    if (!Digits(part, numbers[k])) return false;
    lengths[k] = part.size();
    start = end + 1;
  }
  return true;
}

std::string Quoted(std::string_view cell) { return "\"" + std::string(cell) + "\""; }

std::optional<int32_t> DayOf(int year, int month, int day, std::string_view cell,
                             std::string& reason) {
  std::optional<int32_t> number = calendar::DayNumberOf(year, month, day);
  if (!number) reason = "date " + Quoted(cell) + " is no day of the calendar";
  return number;
}

// The cells of a row in UTF-8: Windows-1252 bytes decoded; false when a
// cell of a UTF-8 file holds bytes of no character.
bool CellsInUtf8(std::vector<std::string>& cells, const text::InputText& input) {
  if (input.validUtf8) return true;
  for (std::string& cell : cells) {
    if (input.encoding == text::InputEncoding::Windows1252) {
      std::string utf8;
      for (char c : cell)
        text::AppendUtf8(utf8, text::Windows1252ToUnicode(static_cast<uint8_t>(c)));
      cell = std::move(utf8);
    } else if (!text::IsValidUtf8(cell)) {
      return false;
    }
  }
  return true;
}

// A cell without the blanks at its ends.
std::string_view Trimmed(std::string_view cell) {
  const std::size_t first = cell.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = cell.find_last_not_of(" \t\r\n");
  return cell.substr(first, last - first + 1);
}

}  // namespace

std::optional<int32_t> ReadLogDate(std::string_view cell, DateOrder order, std::string& reason) {
  cell = Trimmed(cell);
  std::array<int, 3> n{};
  std::array<std::size_t, 3> length{};
  if (cell.empty()) {
    reason = "no date";
    return std::nullopt;
  }
  if (SplitDate(cell, '-', n, length) && length[0] == 4 && length[1] <= 2 && length[2] <= 2) {
    return DayOf(n[0], n[1], n[2], cell, reason);
  }
  const bool dotted = SplitDate(cell, '.', n, length);
  if (dotted || SplitDate(cell, '/', n, length)) {
    if (length[0] > 2 || length[1] > 2 || length[2] != 4) {
      reason = length[0] <= 2 && length[1] <= 2 && length[2] == 2
                   ? "date " + Quoted(cell) + " has a two-digit year"
                   : "date " + Quoted(cell) + " is in no form the log is read in";
      return std::nullopt;
    }
    bool dayFirst = dotted || order == DateOrder::DayFirst;
    if (!dotted && order == DateOrder::Unset) {
      if (n[0] > 12 && n[1] <= 12) {
        dayFirst = true;
      } else if (n[1] > 12 && n[0] <= 12) {
        dayFirst = false;
      } else if (n[0] != n[1]) {
        reason = "date " + Quoted(cell) + " may be month/day or day/month: set date_order";
        return std::nullopt;
      }
    }
    return dayFirst ? DayOf(n[2], n[1], n[0], cell, reason) : DayOf(n[2], n[0], n[1], cell, reason);
  }
  reason = "date " + Quoted(cell) + " is in no form the log is read in";
  return std::nullopt;
}

WorkLogContents ReadWorkLogText(std::string_view fileBytes, DateOrder order, DayRange keep) {
  WorkLogContents contents;
  std::string utf16Text;
  const text::InputText input = text::ReadInputText(fileBytes, utf16Text);

  // The header: the first row that is not blank, split by the separator
  // that finds the most column names in it.
  char separator = ',';
  {
    int best = 0;
    for (char candidate : {',', ';', '\t'}) {
      text::CsvReader reader(input.body, candidate);
      text::CsvRow row;
      while (reader.Next(row) && text::IsBlankRow(row)) {
      }
      const int known = KnownNames(row.fields);
      if (known > best) {
        best = known;
        separator = candidate;
      }
    }
  }
  text::CsvReader reader(input.body, separator);
  text::CsvRow row;
  while (reader.Next(row) && text::IsBlankRow(row)) {
  }
  const std::array<int, Count> places = PlaceColumns(row.fields);
  if (places[Date] < 0 || (places[Company] < 0 && places[Personnel] < 0)) {
    contents.problem = "worklog.csv has no header row naming its date and company columns";
    return contents;
  }

  auto cell = [&places](const std::vector<std::string>& fields, Column column) -> std::string_view {
    const int place = places[static_cast<std::size_t>(column)];
    if (place < 0 || static_cast<std::size_t>(place) >= fields.size()) return {};
    return text::WithoutFormulaGuard(Trimmed(fields[static_cast<std::size_t>(place)]));
  };
  std::string reason;
  // The number of each name and of each comparison form, worked out once:
  // a log names the same employers week after week.
  std::unordered_map<std::string, int> numberOfName;
  std::unordered_map<std::string, int> numberOfKey;
  std::string name;
  while (reader.Next(row)) {
    if (text::IsBlankRow(row)) continue;
    if (!row.closed) {
      contents.unread.push_back({row.line, "a quote is left open to the end of the file"});
      continue;
    }
    if (!CellsInUtf8(row.fields, input)) {
      contents.unread.push_back({row.line, "bytes that are no UTF-8 characters"});
      continue;
    }
    const std::optional<int32_t> day = ReadLogDate(cell(row.fields, Date), order, reason);
    if (!day) {
      contents.unread.push_back({row.line, reason});
      continue;
    }
    const std::string_view company = cell(row.fields, Company);
    const std::string_view personnel = cell(row.fields, Personnel);
    if (company.empty() && personnel.empty()) {
      contents.unread.push_back({row.line, "no company and no personnel"});
      continue;
    }
    LogContact contact;
    contact.day = *day;
    contact.line = row.line;
    name = company.empty() ? personnel : company;
    auto known = numberOfName.find(name);
    if (known == numberOfName.end()) {
      std::string key = EmployerKey(name);
      auto number = numberOfKey.find(key);
      if (number == numberOfKey.end()) {
        number = numberOfKey.emplace(key, static_cast<int>(contents.employers.size())).first;
        contents.employers.push_back(std::move(key));
      }
      known = numberOfName.emplace(name, number->second).first;
    }
    contact.employer = known->second;
    if (*day >= keep.first && *day <= keep.last) {
      ContactDetails details;
      int record = 0;
      const std::string_view number = cell(row.fields, Record);
      if (Digits(number, record, 5)) details.record = record;
      details.company = company;
      details.personnel = personnel;
      details.location = cell(row.fields, Location);
      details.address = cell(row.fields, Address);
      details.city = cell(row.fields, City);
      details.method = cell(row.fields, Method);
      details.email = cell(row.fields, Email);
      details.phone = cell(row.fields, Phone);
      details.web = cell(row.fields, Web);
      details.position = cell(row.fields, Position);
      contact.details = static_cast<int>(contents.details.size());
      contents.details.push_back(std::move(details));
    }
    contents.contacts.push_back(std::move(contact));
  }
  std::stable_sort(contents.contacts.begin(), contents.contacts.end(),
                   [](const LogContact& a, const LogContact& b) { return a.day < b.day; });
  return contents;
}

}  // namespace app
