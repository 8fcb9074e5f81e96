// SPDX-License-Identifier: MIT
// The work-search log (layout at the top of WorkLog.h).
#include "app/WorkLog.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "records/ExtractionCodes.h"
#include "text/Cp437.h"
#include "text/CsvCell.h"

namespace app {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Columns =
    "date,record,company,personnel,location,address,city,code,week,method,note,email,phone,web,position";
// The cell of the method in a row.
constexpr std::size_t MethodCell = 9;
// How much of the log's end is read at a time to find the rows of the day.
constexpr int64_t TailBlock = 64 * 1024;

// A record, the company and the method cells of a row: what makes a row
// the same application as another of the same day.
using RowKey = std::tuple<std::string, std::string, std::string>;

// The log is read in spreadsheets: its texts are guarded against formulas.
constexpr text::CsvGuard Guard = text::CsvGuard::Formula;

// A text field of the record as a cell's text (into `cell`): UTF-8, no
// trailing blanks (a zero byte shows as a blank too).
void TextCellInto(std::string& cell, std::string_view cp437) {
  cell.clear();
  text::AppendCp437AsUtf8(cell, cp437);
  cell.erase(cell.find_last_not_of(' ') + 1);
}

// The company cell of a row as it is read back (guarded, quotes undone).
RowKey KeyOf(const Application& application) {
  std::string company;
  TextCellInto(company, application.record.company);
  return {std::to_string(application.number), text::GuardedText(company, Guard), std::string(application.method)};
}

// Appends the row of one application, CR LF; `cell` is working space.
void AppendRow(std::string& row, std::string_view isoDate, const Application& application, std::string& cell) {
  const records::EmployerRecord& record = application.record;
  text::AppendCsvCell(row, isoDate, Guard);
  row += ',';
  text::AppendCsvCell(row, std::to_string(application.number), Guard);
  for (const std::string* field : {&record.company, &record.personnel, &record.location, &record.address,
                                   &record.cityStateZip}) {
    row += ',';
    TextCellInto(cell, *field);
    text::AppendCsvCell(row, cell, Guard);
  }
  row += ',';
  TextCellInto(cell, std::string_view(&record.code, 1));
  text::AppendCsvCell(row, cell, Guard);
  row += ',';
  if (records::HasWeek(record.code)) row += std::to_string(record.week);
  row += ',';
  text::AppendCsvCell(row, application.method, Guard);
  row += ',';
  TextCellInto(cell, record.note);
  text::AppendCsvCell(row, cell, Guard);
  for (const std::string* field : {&application.contact.email, &application.contact.phone,
                                   &application.contact.web, &application.contact.position}) {
    row += ',';
    TextCellInto(cell, *field);
    text::AppendCsvCell(row, cell, Guard);
  }
  row += LineEnd;
}

// How far back the rows of the day are looked for: until as many keys as
// there are records are found, and at most this many bytes (far more than
// that many rows of the log take).
constexpr int MaxRowsOfTheDay = 32767;
constexpr int64_t TailWindow = 64LL * 1024 * 1024;

// The record number of a row's cell (1..32767), or 0 for any other cell.
int RecordNumberOf(std::string_view cell) {
  if (cell.empty() || cell.size() > 5) return 0;
  int number = 0;
  for (char c : cell) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= MaxRowsOfTheDay ? number : 0;
}

// What the end of the log was found to be.
enum class Tail { Read, ReadFailed, Damaged };

// The keys of the rows dated `isoDate` at the end of the open log of
// `length` bytes, read backwards from its end until a row of another day
// (rows are appended in date order), the window's end, or as many keys as
// there are records. A block without a line end before the start of the
// file is a row longer than any the program writes: the end of the log is
// damaged, and nothing may be appended after it.
Tail RowsOfTheDay(platform::FileTable& files, int fileNumber, int64_t length, std::string_view isoDate,
                  std::set<RowKey>& keys) {
  const std::string datePrefix = std::string(isoDate) + ",";
  std::string carry;  // the start of a row whose beginning is not read yet
  std::string bytes;
  std::vector<uint8_t> block;
  int64_t offset = length;
  while (offset > 0 && length - offset < TailWindow) {
    const int64_t size = std::min(TailBlock, offset);
    offset -= size;
    block.resize(static_cast<std::size_t>(size));
    if (!files.ReadAt(fileNumber, offset, block)) return Tail::ReadFailed;
    if (offset > 0 && std::find(block.begin(), block.end(), uint8_t{'\n'}) == block.end()) return Tail::Damaged;
    bytes.assign(block.begin(), block.end());
    bytes += carry;
    // Every row after the block's first line end is whole; the piece before
    // it is whole only at the start of the file.
    std::size_t end = bytes.size();
    for (;;) {
      const std::size_t lineEnd = end == 0 ? std::string::npos : bytes.rfind('\n', end - 1);
      if (lineEnd == std::string::npos && offset > 0) break;
      const std::size_t start = lineEnd == std::string::npos ? 0 : lineEnd + 1;
      std::string_view row(bytes.data() + start, end - start);
      if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
      if (!row.empty()) {
        if (row.substr(0, datePrefix.size()) != datePrefix) return Tail::Read;
        std::vector<std::string> cells = CsvCells(row);
        // At most as many keys as there are records: a log of endless rows
        // of one day takes no more memory than a day's runs can log.
        if (cells.size() > MethodCell && RecordNumberOf(cells[1]) > 0) {
          keys.insert({std::move(cells[1]), std::move(cells[2]), std::move(cells[MethodCell])});
          if (keys.size() >= static_cast<std::size_t>(MaxRowsOfTheDay)) return Tail::Read;
        }
      }
      if (lineEnd == std::string::npos) return Tail::Read;
      end = lineEnd;
    }
    carry.assign(bytes, 0, end);
  }
  return Tail::Read;
}

}  // namespace

std::string IsoDate(const platform::CalendarDate& date) {
  auto padded = [](int value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
  };
  return padded(date.year, 4) + "-" + padded(date.month, 2) + "-" + padded(date.day, 2);
}

std::string WorkLogHeader() { return std::string(ByteOrderMark) + std::string(Columns) + std::string(LineEnd); }

std::string WorkLogRow(std::string_view isoDate, const Application& application) {
  std::string row, cell;
  AppendRow(row, isoDate, application, cell);
  return row;
}

std::vector<std::string> CsvCells(std::string_view row) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted) {
      if (c != '"') {
        cells.back() += c;
      } else if (i + 1 < row.size() && row[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<std::string> WorkLogColumns() { return CsvCells(Columns); }

bool AppendWorkLog(platform::FileTable& files, int fileNumber, const std::string& path,
                   std::string_view isoDate, const std::vector<Application>& applications) {
  if (applications.empty()) return true;
  // Read and written at its end: the rows of the day are looked up first.
  if (!files.Open(fileNumber, path, platform::OpenMode::Random)) return true;
  int64_t length = 0;
  std::set<RowKey> logged;
  Tail tail = Tail::ReadFailed;
  if (files.Length(fileNumber, length) &&
      (tail = RowsOfTheDay(files, fileNumber, length, isoDate, logged)) == Tail::Read) {
    std::string bytes;
    if (length == 0) {
      bytes = WorkLogHeader();
    } else {
      // A log saved by a spreadsheet may lack the last line end.
      uint8_t last[1] = {0};
      if (files.ReadAt(fileNumber, length - 1, last) && last[0] != '\n') bytes = LineEnd;
    }
    const std::size_t before = bytes.size();
    std::string cell;
    // A row's key is built only where it could be found: when rows of the
    // day were logged before, or when a number comes again in this list
    // (the key of its first row is then put in too).
    std::vector<int> firstWith;  // by number: where it first came in this list, or -1
    for (std::size_t i = 0; i < applications.size(); ++i) {
      const Application& application = applications[i];
      const auto number = static_cast<std::size_t>(std::max<int>(application.number, 0));
      if (number >= firstWith.size()) firstWith.resize(number + 1, -1);
      const bool again = firstWith[number] >= 0;
      if (!again) firstWith[number] = static_cast<int>(i);
      if (again) logged.insert(KeyOf(applications[static_cast<std::size_t>(firstWith[number])]));
      if ((again || !logged.empty()) && !logged.insert(KeyOf(application)).second) continue;
      AppendRow(bytes, isoDate, application, cell);
    }
    if (bytes.size() > before) {
      files.WriteAt(fileNumber, length,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
  }
  files.Close(fileNumber);
  return tail != Tail::Damaged;
}

}  // namespace app
