// SPDX-License-Identifier: MIT
// The merge file as CSV: the header and the rows, each one string that the
// extraction run writes with one write.
#include "app/MergeCsv.h"

#include <string>

#include "records/ExtractionCodes.h"
#include "text/Cp437.h"
#include "text/NameEnding.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view Header =
    "personnel,company,location,address,city,note,record,code,week,date,email,phone,web,position";
constexpr std::string_view RowEnd = "\r\n";

// Trimming comes first, while the text is still in code page 437, and quoting last, so the closing
// quote stands right after the last character kept. Leading blanks stay.
std::string TextField(std::string_view cp437) {
  return CsvField(text::Cp437ToUtf8(records::WithoutTrailingBlanks(cp437)));
}

}  // namespace

bool IsCsvName(std::string_view name) { return text::EndsWithNoCase(name, ".csv"); }

std::string CsvHeader() {
  return std::string(text::ByteOrderMark) + std::string(Header) + std::string(RowEnd);
}

std::string CsvField(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::string cell = "\"";
  for (char c : utf8) {
    if (c == '"') cell += '"';
    cell += c;
  }
  cell += '"';
  return cell;
}

std::string CsvRow(const records::EmployerRecord& record, int16_t number,
                   const platform::CalendarDate& date, const records::ContactDetails& contact) {
  std::string row;
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip, &record.note}) {
    row += TextField(*field);
    row += ',';
  }
  row += std::to_string(number);
  row += ',';
  row += TextField(std::string_view(&record.code, 1));
  row += ',';
  // Contractors and agencies have no week: theirs is a leftover number.
  if (records::HasWeek(record.code)) row += std::to_string(record.week);
  row += ',';
  row += platform::IsoDate(date);
  for (const std::string* field :
       {&contact.email, &contact.phone, &contact.web, &contact.position}) {
    row += ',';
    row += CsvField(text::Cp437ToUtf8(*field));
  }
  row += RowEnd;
  return row;
}

}  // namespace app
