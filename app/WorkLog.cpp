// SPDX-License-Identifier: MIT
// The work-search log (layout at the top of WorkLog.h).
#include "app/WorkLog.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "platform/ScopedFailureHandler.h"
#include "records/ExtractionCodes.h"
#include "text/Cp437.h"
#include "text/CsvCell.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Columns =
    "date,record,company,personnel,location,address,city,code,week,method,note,email,phone,web,"
    "position";
// The cell of the method in a row.
constexpr std::size_t MethodCell = 9;
// The most the log is appended in one write: its pieces end on a row.
constexpr std::size_t LogPiece = 64 * 1024;
// How far back the rows of the day are looked for (far more than a year of
// runs), and how many of them are kept: as many as there are records.
constexpr int64_t TailWindow = 64LL * 1024 * 1024;
constexpr int MaxRowsOfTheDay = 32767;
// A line longer than this is no row the program writes.
constexpr std::size_t LongestRow = 64 * 1024;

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
  return {std::to_string(application.number), text::GuardedText(company, Guard),
          std::string(application.method)};
}

// Appends the row of one application, its cells parted by `separator`
// (the log's own), CR LF; `cell` is working space.
void AppendRow(std::string& row, std::string_view isoDate, const Application& application,
               std::string& cell, char separator = ',') {
  const records::EmployerRecord& record = application.record;
  text::AppendCsvCell(row, isoDate, Guard);
  row += separator;
  text::AppendCsvCell(row, std::to_string(application.number), Guard);
  for (const std::string* field : {&record.company, &record.personnel, &record.location,
                                   &record.address, &record.cityStateZip}) {
    row += separator;
    TextCellInto(cell, *field);
    text::AppendCsvCell(row, cell, Guard);
  }
  row += separator;
  TextCellInto(cell, std::string_view(&record.code, 1));
  text::AppendCsvCell(row, cell, Guard);
  row += separator;
  if (records::HasWeek(record.code)) row += std::to_string(record.week);
  row += separator;
  text::AppendCsvCell(row, application.method, Guard);
  row += separator;
  TextCellInto(cell, record.note);
  text::AppendCsvCell(row, cell, Guard);
  for (const std::string* field : {&application.contact.email, &application.contact.phone,
                                   &application.contact.web, &application.contact.position}) {
    row += separator;
    TextCellInto(cell, *field);
    text::AppendCsvCell(row, cell, Guard);
  }
  row += LineEnd;
}

// A day as its three numbers.
struct Day {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const Day&, const Day&) = default;
};

// The whole number of `digits` (1 to 4 decimal digits), or -1.
int DigitsValue(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return -1;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The day a date cell names in one of the forms the log is read in: ISO
// (2026-12-05) or with slashes (12/5/2026, month first unless `dayFirst`;
// a two-digit year is of this century). False for any other text.
bool ParseDay(std::string_view cell, bool dayFirst, Day& out) {
  while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
  while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
  const char mark = cell.find('-') != std::string_view::npos ? '-' : '/';
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? cell.find(mark) : cell.size();
    if (end == std::string_view::npos) return false;
    parts[i] = cell.substr(0, end);
    cell.remove_prefix(i < 2 ? end + 1 : end);
  }
  int first = DigitsValue(parts[0]), second = DigitsValue(parts[1]), third = DigitsValue(parts[2]);
  Day day;
  if (mark == '-') {
    if (parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2) return false;
    day = {first, second, third};
  } else {
    if (parts[0].size() > 2 || parts[1].size() > 2 ||
        (parts[2].size() != 4 && parts[2].size() != 2))
      return false;
    if (parts[2].size() == 2) third += 2000;
    day = dayFirst ? Day{third, second, first} : Day{third, first, second};
  }
  if (first < 0 || second < 0 || third < 0 || day.month < 1 || day.month > 12 || day.day < 1 ||
      day.day > 31) {
    return false;
  }
  out = day;
  return true;
}

// Whether `row` begins with a date cell in the form the program writes it,
// a valid ISO date (2026-12-05) followed by `separator`: the one form of
// nearly every row, read without ParseDay's general steps.
bool IsIsoDateCell(std::string_view row, char separator) {
  if (row.size() <= 10 || row[10] != separator || row[4] != '-' || row[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (row[i] < '0' || row[i] > '9') return false;
  }
  const int month = (row[5] - '0') * 10 + (row[6] - '0');
  const int day = (row[8] - '0') * 10 + (row[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

Day DayOfIso(std::string_view isoDate) {
  Day day;
  ParseDay(isoDate, false, day);
  return day;
}

// The cells of a row parted by `separator`, quotes undone.
std::vector<std::string> CellsOf(std::string_view row, char separator) {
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
    } else if (c == separator) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The end of the row that begins at `start` (the position of its line
// feed, or the end of the text): a line feed inside double quotes belongs
// to a cell.
std::size_t RowEnd(std::string_view text, std::size_t start) {
  bool quoted = false;
  for (std::size_t at = start;;) {
    const std::size_t feed = text.find('\n', at);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    // Quotes in this line: an odd number changes the state. They are looked
    // for in the line alone: a search to the end of the text for each row
    // of a log without quotes would read the log once per row.
    const std::string_view line = text.substr(at, end - at);
    for (std::size_t q = line.find('"'); q != std::string_view::npos; q = line.find('"', q + 1))
      quoted = !quoted;
    if (!quoted || feed == std::string_view::npos) return end;
    at = feed + 1;
  }
}

}  // namespace

std::string WorkLogHeader() {
  return std::string(text::ByteOrderMark) + std::string(Columns) + std::string(LineEnd);
}

std::string WorkLogRow(std::string_view isoDate, const Application& application) {
  std::string row, cell;
  AppendRow(row, isoDate, application, cell);
  return row;
}

std::vector<std::string> CsvCells(std::string_view row) { return CellsOf(row, ','); }

std::vector<std::string> WorkLogColumns() { return CsvCells(Columns); }

WorkLogRowKey WorkLogKey(const Application& application) { return KeyOf(application); }

bool LoggedOnTheDay(const WorkLogOfDay& day, const Application& application) {
  const WorkLogRowKey key = KeyOf(application);
  const auto found = day.keys.lower_bound({std::get<0>(key), std::get<1>(key), std::string()});
  return found != day.keys.end() && std::get<0>(*found) == std::get<0>(key) &&
         std::get<1>(*found) == std::get<1>(key);
}

namespace {

// Reads the log of which `header` is the start (at least its first row)
// and `body` the part from `bodyOffset` on that is read for the rows of the
// day (the whole log, or its last TailWindow bytes from a row's start).
WorkLogOfDay ReadLogParts(std::string_view header, std::string_view body, int64_t bodyOffset,
                          std::string_view isoDate, bool dayFirst) {
  WorkLogOfDay found;
  found.wholeLength = bodyOffset + static_cast<int64_t>(body.size());
  if (header.empty()) return found;
  found.isNew = false;
  // A last line longer than any row the program writes: a damaged end
  // (the hole of a sparse file, say), after which nothing may be appended.
  const std::size_t lastFeed = body.rfind('\n');
  if (body.size() - (lastFeed == std::string_view::npos ? 0 : lastFeed + 1) > LongestRow) {
    found.readable = false;
    found.damaged = true;
    return found;
  }
  const Day today = DayOfIso(isoDate);
  std::size_t at = header.starts_with(text::ByteOrderMark) ? text::ByteOrderMark.size() : 0;
  // The header gives the separator: the one that makes its first two
  // cells "date" and "record".
  const std::size_t headerEnd = RowEnd(header, at);
  std::string_view columns = header.substr(at, headerEnd - at);
  if (columns.ends_with('\r')) columns.remove_suffix(1);
  found.readable = false;
  std::size_t headerCells = 0;
  for (char separator : {',', ';', '\t'}) {
    const std::vector<std::string> cells = CellsOf(columns, separator);
    if (cells.size() >= 2 && Lower(cells[0]) == "date" && Lower(cells[1]) == "record") {
      found.readable = true;
      found.separator = separator;
      headerCells = cells.size();
      break;
    }
  }
  if (!found.readable) return found;
  if (bodyOffset == 0 && headerEnd == body.size()) {
    // A header without its line end: whole, as a spreadsheet saves it.
    found.lacksLineEnd = true;
    return found;
  }
  // The last MaxRowsOfTheDay rows of the day (as many as there are
  // records): a log of endless rows of one day takes no more memory than a
  // day's runs can log.
  std::deque<std::string_view> ofTheDay;
  for (at = bodyOffset == 0 ? headerEnd + 1 : 0; at < body.size();) {
    const std::size_t end = RowEnd(body, at);
    std::string_view row = body.substr(at, end - at);
    const bool last = end == body.size();
    if (row.ends_with('\r')) row.remove_suffix(1);
    if (last) {
      // A last row without its line end: whole when it has every cell (as
      // a spreadsheet saves it), else the start of a row an append stopped
      // in.
      const std::vector<std::string> cells = CellsOf(row, found.separator);
      if (cells.size() < headerCells) {
        found.wholeLength = bodyOffset + static_cast<int64_t>(at);
        found.partialRow = !row.empty();
        break;
      }
      found.lacksLineEnd = true;
      found.unendedRow = body.substr(at);
      found.unendedNumber = RecordNumberOf(cells[1]);
    }
    // A date as the program writes it is read at once (as ParseDay would).
    if (IsIsoDateCell(row, found.separator)) {
      if (row.starts_with(isoDate)) {
        ofTheDay.push_back(row);
        if (ofTheDay.size() > static_cast<std::size_t>(MaxRowsOfTheDay)) ofTheDay.pop_front();
      }
      at = end + 1;
      continue;
    }
    std::string_view dateCell = row.substr(0, row.find(found.separator));
    std::string unquoted;
    if (dateCell.starts_with('"')) {
      unquoted = CellsOf(row, found.separator)[0];
      dateCell = unquoted;
    }
    // A row whose date cell is no date at all (a line of the user's own)
    // is passed over; a date in a form that is not read makes the rows of
    // the day unknown.
    Day day;
    const bool dated = ParseDay(dateCell, dayFirst, day);
    if (!dated && !dateCell.empty() && dateCell.front() >= '0' && dateCell.front() <= '9') {
      found.readable = false;
      return found;
    }
    if (dated && day == today) {
      ofTheDay.push_back(row);
      if (ofTheDay.size() > static_cast<std::size_t>(MaxRowsOfTheDay)) ofTheDay.pop_front();
    }
    at = end + 1;
  }
  for (std::string_view row : ofTheDay) {
    std::vector<std::string> cells = CellsOf(row, found.separator);
    // A row of a log begun before the method had more than one value is
    // a mailed application.
    std::string method =
        cells.size() > MethodCell ? std::move(cells[MethodCell]) : std::string(MailedApplication);
    if (cells.size() >= 3 && RecordNumberOf(cells[1]) > 0) {
      found.keys.insert({std::move(cells[1]), std::move(cells[2]), std::move(method)});
    }
  }
  return found;
}

}  // namespace

WorkLogOfDay ReadWorkLogOfDay(std::string_view log, std::string_view isoDate, bool dayFirst) {
  return ReadLogParts(log, log, 0, isoDate, dayFirst);
}

WorkLogOfDay ReadOpenLog(platform::FileTable& files, int fileNumber, int64_t length,
                         std::string_view isoDate, bool dayFirst) {
  // Each part read once, straight into memory of its own (not filled
  // first): a part that cannot be read is empty.
  struct Part {
    std::unique_ptr<uint8_t[]> bytes;
    std::string_view text;
  };
  auto read = [&](int64_t offset, int64_t size, Part& part) {
    const auto count = static_cast<std::size_t>(size);
    part.bytes = std::make_unique_for_overwrite<uint8_t[]>(count);
    const bool done =
        files.ReadAtInto(fileNumber, offset, std::span<uint8_t>(part.bytes.get(), count));
    part.text = std::string_view(reinterpret_cast<const char*>(part.bytes.get()), done ? count : 0);
    return part.text;
  };
  auto damaged = [&](std::string_view last) {
    return length > static_cast<int64_t>(LongestRow) && last.find('\n') == std::string_view::npos;
  };
  WorkLogOfDay damagedEnd;
  damagedEnd.isNew = false;
  damagedEnd.readable = false;
  damagedEnd.damaged = true;
  Part end, head, window;
  if (length <= TailWindow) {
    // Read whole, its end looked at first.
    const std::string_view log = read(0, length, window);
    const std::size_t tail = std::min<std::size_t>(log.size(), LongestRow + 1);
    if (damaged(log.substr(log.size() - tail))) return damagedEnd;
    return ReadLogParts(log, log, 0, isoDate, dayFirst);
  }
  // A damaged end is found at once, before the window is read.
  if (damaged(read(length - LongestRow - 1, LongestRow + 1, end))) return damagedEnd;
  // The header, and the window from its first row's start.
  const std::string_view header = read(0, std::min<int64_t>(length, LongestRow), head);
  std::string_view body = read(length - TailWindow, TailWindow, window);
  const std::size_t feed = body.find('\n');
  const int64_t skipped = feed == std::string_view::npos ? static_cast<int64_t>(body.size())
                                                         : static_cast<int64_t>(feed + 1);
  body.remove_prefix(static_cast<std::size_t>(skipped));
  return ReadLogParts(header, body, length - TailWindow + skipped, isoDate, dayFirst);
}

std::string RestOfUnendedRow(const WorkLogOfDay& day, Application application) {
  std::string_view unended = day.unendedRow;
  if (unended.ends_with('\r')) unended.remove_suffix(1);
  const std::vector<std::string> cells = CellsOf(unended, day.separator);
  constexpr std::size_t EmailCell = MethodCell + 2;
  if (cells.size() <= MethodCell || RecordNumberOf(cells[1]) != application.number) return {};
  application.method = cells[MethodCell];
  // An e-mail's row holds the address it went to and no other details.
  if (application.method == EmailedApplication && cells.size() > EmailCell + 1) {
    application.contact = {};
    application.contact.email = text::SystemTextToCp437(cells[EmailCell]);
  }
  std::string row, cell;
  AppendRow(row, cells[0], application, cell, day.separator);
  if (row.size() <= day.unendedRow.size() || !row.starts_with(day.unendedRow)) return {};
  return row.substr(day.unendedRow.size());
}

bool FinishUnendedRow(platform::FileTable& files, int fileNumber, const std::string& path,
                      int64_t length, std::string_view rest) {
  platform::FailureWatch failures(files);
  if (!files.Open(fileNumber, path, platform::OpenMode::Random)) return false;
  files.WriteAt(
      fileNumber, length,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()));
  if (!failures.Failed()) files.FlushToDisk(fileNumber);
  if (failures.Failed()) files.Truncate(fileNumber, length);
  files.Close(fileNumber);
  return !failures.Failed();
}

WorkLogWrite AppendWorkLog(platform::FileTable& files, int fileNumber, const std::string& path,
                           std::string_view isoDate, const std::vector<Application>& applications,
                           bool dayFirst) {
  WorkLogWrite outcome;
  if (applications.empty()) return outcome;
  platform::FailureWatch failures(files);
  // Read whole (the rows of the day may stand anywhere in it, as after a
  // clock that went back), written at its end.
  if (!files.Open(fileNumber, path, platform::OpenMode::Random)) {
    outcome.result = WorkLogWrite::Result::Failed;
    return outcome;
  }
  int64_t length = 0;
  WorkLogOfDay day;
  if (files.Length(fileNumber, length))
    day = ReadOpenLog(files, fileNumber, length, isoDate, dayFirst);
  if (failures.Failed()) {
    files.Close(fileNumber);
    outcome.result = WorkLogWrite::Result::Failed;
    return outcome;
  }
  if (!day.readable) {
    files.Close(fileNumber);
    outcome.result = day.damaged ? WorkLogWrite::Result::Damaged : WorkLogWrite::Result::Unreadable;
    return outcome;
  }
  // What an append cut short left of a row goes first.
  if (day.partialRow && files.Truncate(fileNumber, day.wholeLength)) outcome.cutPartialRow = true;
  const int64_t start = day.partialRow ? day.wholeLength : length;
  std::string bytes;
  if (day.isNew) {
    bytes = WorkLogHeader();
  } else if (day.lacksLineEnd) {
    bytes = LineEnd;
  }
  const std::size_t before = bytes.size();
  std::set<RowKey>& logged = day.keys;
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
    AppendRow(bytes, isoDate, application, cell, day.separator);
    ++outcome.rowsAdded;
  }
  if (bytes.size() > before) {
    // In pieces that end on a row: a stop between two leaves whole rows.
    std::size_t written = 0;
    while (written < bytes.size() && !failures.Failed()) {
      std::size_t piece = std::min(bytes.size() - written, LogPiece);
      if (written + piece < bytes.size()) {
        const std::size_t feed = bytes.rfind('\n', written + piece - 1);
        piece = feed != std::string::npos && feed >= written ? feed + 1 - written
                                                             : bytes.size() - written;
      }
      files.WriteAt(fileNumber, start + static_cast<int64_t>(written),
                    std::span<const uint8_t>(
                        reinterpret_cast<const uint8_t*>(bytes.data()) + written, piece));
      written += piece;
    }
    // Flushed to disk; a log made now has its folder flushed after it.
    if (!failures.Failed()) files.FlushToDisk(fileNumber);
    // Nothing recorded rather than part of it.
    if (failures.Failed()) files.Truncate(fileNumber, start);
  }
  files.Close(fileNumber);
  if (failures.Failed()) {
    outcome.result = WorkLogWrite::Result::Failed;
    outcome.rowsAdded = 0;
  }
  return outcome;
}

}  // namespace app
