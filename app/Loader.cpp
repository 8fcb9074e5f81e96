// SPDX-License-Identifier: MIT
// Loading employers from a spreadsheet file: reading the CSV text, mapping
// its columns, building and checking the new employers, the refused rows
// file, the export and the commit (formats and rules at the top of
// Loader.h).
#include "app/Loader.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "records/ExtractionCodes.h"
#include "records/IndexFiles.h"
#include "text/AsciiCase.h"
#include "text/Cp437.h"
#include "text/NumberText.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char CtrlZ = 26;

bool IsBlankField(std::string_view field) {
  return std::all_of(field.begin(), field.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool IsBlankRow(const CsvRow& row) {
  return row.closed && std::all_of(row.fields.begin(), row.fields.end(), IsBlankField);
}

// A header name reduced to what counts: ASCII letters in small letters and
// digits; blanks, punctuation and other characters dropped.
std::string NormalName(std::string_view raw) {
  std::string name;
  for (char c : raw) {
    if (c >= 'A' && c <= 'Z') name += static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += c;
  }
  return name;
}

struct KnownName {
  std::string_view name;
  Column column;
};

constexpr KnownName KnownNames[] = {
    {"personnel", Column::Personnel},    {"company", Column::Company},
    {"companyname", Column::Company},    {"organization", Column::Company},
    {"organisation", Column::Company},   {"employer", Column::Company},
    {"location", Column::Location},      {"address2", Column::Location},
    {"addressline2", Column::Location},  {"address", Column::Address},
    {"street", Column::Address},         {"address1", Column::Address},
    {"addressline1", Column::Address},   {"citystatezip", Column::CityStateZip},
    {"note", Column::Note},              {"code", Column::Code},
    {"week", Column::Week},              {"history", Column::History},
    {"city", Column::City},              {"state", Column::State},
    {"province", Column::State},         {"region", Column::State},
    {"stateprovince", Column::State},
    {"zip", Column::Zip},                {"zipcode", Column::Zip},
    {"postcode", Column::Zip},           {"postalcode", Column::Zip},
    {"firstname", Column::FirstName},    {"givenname", Column::FirstName},
    {"lastname", Column::LastName},      {"familyname", Column::LastName},
    {"surname", Column::LastName},
    // The business address of a contact list.
    {"businessstreet", Column::Address}, {"businesscity", Column::City},
    {"businessstate", Column::State},    {"businesspostalcode", Column::Zip},
};

const KnownName* FindKnownName(std::string_view name) {
  const auto known = std::find_if(std::begin(KnownNames), std::end(KnownNames),
                                  [&](const KnownName& n) { return n.name == name; });
  return known == std::end(KnownNames) ? nullptr : known;
}

// Reads rows of fields one at a time.
class CsvReader {
 public:
  CsvReader(std::string_view body, char separator) : body_(body), separator_(separator) {}

  bool Next(CsvRow& row);

 private:
  std::string_view body_;
  char separator_;
  std::size_t i_ = 0;
  int line_ = 1;
};

bool CsvReader::Next(CsvRow& row) {
  const std::string_view body = body_;
  const std::size_t size = body.size();
  std::size_t& i = i_;
  int& line = line_;
  if (i >= size) return false;
  row = CsvRow();
  row.line = line;
  for (;;) {
    std::string field;
    if (i < size && body[i] == '"') {
      ++i;
      bool open = true;
      while (i < size) {
        const char c = body[i];
        if (c == '"') {
          if (i + 1 < size && body[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          open = false;
          break;
        }
        if (c == '\n' || (c == '\r' && !(i + 1 < size && body[i + 1] == '\n'))) ++line;
        field += c;
        ++i;
      }
      if (open) row.closed = false;
    }
    // Unquoted text, or text after a closing quote, up to the separator.
    while (i < size && body[i] != separator_ && body[i] != '\r' && body[i] != '\n') {
      field += body[i++];
    }
    row.fields.push_back(std::move(field));
    if (i < size && body[i] == separator_) {
      ++i;
      continue;
    }
    if (i < size) {
      if (body[i] == '\r' && i + 1 < size && body[i + 1] == '\n') ++i;
      ++i;
      ++line;
    }
    break;
  }
  return true;
}

constexpr std::string_view ReasonName = "reason";

int Index(Column column) { return static_cast<int>(column); }

// A converted field as a reason quotes it: at most 20 characters.
std::string Shown(std::string_view text) {
  constexpr std::size_t Longest = 20;
  if (text.size() <= Longest) return std::string(text);
  return std::string(text.substr(0, Longest - 3)) + "...";
}

std::string MissingCharacterText(const FieldText& field) {
  const char32_t missing = field.missing;
  if (field.strayByte) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(missing));
    return std::string("byte ") + byte + " is not UTF-8";
  }
  if (missing == 0) return "a zero byte, which no text may hold";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
  return std::string("character ") + code + " has no code page 437 form";
}

// The duplicate key of a record: its fitted personnel, company and address,
// letter case and runs of blanks not counting.
std::string DuplicateKey(const records::EmployerRecord& record) {
  const auto key = [](const std::string& field) {
    return text::ComparisonKey(records::FitField(field, records::AddressWidth));
  };
  return key(record.personnel) + '\n' + key(record.company) + '\n' + key(record.address);
}

// `a` and `b` joined by `between`, or whichever is not empty.
std::string Joined(const std::string& a, std::string_view between, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + std::string(between) + b;
}

// Builds the employer of one data row, or returns the reason it is refused.
// `cut` counts the texts cut to their field width.
std::optional<std::string> BuildEmployer(const CsvRow& row, const HeaderMap& header,
                                         std::size_t headerWidth, InputEncoding encoding,
                                         const calendar::ScheduleNumbers& schedule,
                                         records::EmployerRecord& record, int& cut,
                                         int& changed) {
  if (!row.closed) return "a quoted field is not closed before the end of the file";
  for (std::size_t k = headerWidth; k < row.fields.size(); ++k) {
    if (!IsBlankField(row.fields[k])) return "more fields than the first row names";
  }
  std::array<std::string, ColumnCount> value;
  std::array<bool, ColumnCount> valueChanged{};
  for (int c = 0; c < ColumnCount; ++c) {
    const int position = header.position[static_cast<std::size_t>(c)];
    if (position < 0 || static_cast<std::size_t>(position) >= row.fields.size()) continue;
    FieldText field = FieldToCp437(row.fields[static_cast<std::size_t>(position)], encoding,
                                   static_cast<Column>(c) == Column::History);
    if (!field.converted) {
      return std::string(ColumnName(static_cast<Column>(c))) + ": " + MissingCharacterText(field);
    }
    value[static_cast<std::size_t>(c)] = std::move(field.text);
    valueChanged[static_cast<std::size_t>(c)] = field.changed;
  }
  const auto at = [](Column column) { return static_cast<std::size_t>(Index(column)); };
  // The parts of the personnel and of the city line, when the file has them
  // instead of the whole.
  if (header.position[at(Column::Personnel)] < 0) {
    value[at(Column::Personnel)] =
        Joined(value[at(Column::FirstName)], " ", value[at(Column::LastName)]);
    valueChanged[at(Column::Personnel)] =
        valueChanged[at(Column::FirstName)] || valueChanged[at(Column::LastName)];
  }
  if (header.position[at(Column::CityStateZip)] < 0) {
    value[at(Column::CityStateZip)] =
        Joined(value[at(Column::City)], ", ", Joined(value[at(Column::State)], " ", value[at(Column::Zip)]));
    valueChanged[at(Column::CityStateZip)] = valueChanged[at(Column::City)] ||
                                             valueChanged[at(Column::State)] ||
                                             valueChanged[at(Column::Zip)];
  }
  const auto text = [&](Column column) -> const std::string& { return value[at(column)]; };
  if (text(Column::Personnel).empty() && text(Column::Company).empty()) {
    return "no personnel and no company";
  }

  records::NewEmployer(record, schedule);
  std::string code = text(Column::Code);
  code = text::AsciiUpper(code);
  if (code.empty()) code = std::string(1, records::LocalCode);
  if (code.size() != 1 || !records::IsExtractionCode(code[0])) {
    return "code \"" + Shown(text(Column::Code)) + "\" is not one of L, D, C, A";
  }
  record.code = code[0];

  // The week matters for L and D only; C and A keep a whole week given (an
  // export loaded back), otherwise the cycleWeek of the
  // day they were entered, as Add gives them.
  if (records::HasWeek(record.code)) {
    const int highest = records::HighestWeek(record.code);
    const std::string& week = text(Column::Week);
    if (week.empty()) {
      record.week = record.code == records::LocalCode ? schedule.cycleWeek : schedule.weekOfQuarter;
    } else {
      std::optional<double> number = text::ParseNumberAnswer(week);
      if (!number) return "week \"" + Shown(week) + "\" is not a number";
      const double rounded = text::RoundHalfEven(*number);
      if (!(rounded >= 1.0 && rounded <= highest)) {
        return "week " + Shown(week) + ": valid weeks are 1 through " + std::to_string(highest);
      }
      record.week = static_cast<int16_t>(rounded);
    }
  } else if (!text(Column::Week).empty()) {
    const std::string& week = text(Column::Week);
    std::optional<double> number = text::ParseNumberAnswer(week);
    if (!number || *number != text::RoundHalfEven(*number) || *number < -32768 || *number > 32767) {
      return "week \"" + Shown(week) + "\" is not a whole number";
    }
    record.week = static_cast<int16_t>(*number);
  }

  const auto fill = [&](std::string& field, Column column, int width) {
    const std::string& from = text(column);
    if (from.size() > static_cast<std::size_t>(width)) ++cut;
    if (valueChanged[at(column)]) ++changed;
    field = records::FitField(from, static_cast<std::size_t>(width));
  };
  fill(record.personnel, Column::Personnel, records::AddressWidth);
  fill(record.company, Column::Company, records::AddressWidth);
  fill(record.location, Column::Location, records::AddressWidth);
  fill(record.address, Column::Address, records::AddressWidth);
  fill(record.cityStateZip, Column::CityStateZip, records::AddressWidth);
  fill(record.note, Column::Note, records::NoteWidth);
  if (header.position[at(Column::History)] >= 0) {
    fill(record.history, Column::History, records::HistoryWidth);
  }
  return std::nullopt;
}

// A field as the refused rows file and the export write it.
std::string CsvField(std::string_view field, char separator = ',') {
  const char special[] = {separator, '"', '\r', '\n', '\0'};
  const bool quoted = field.find_first_of(special) != std::string_view::npos ||
                      (!field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                                          field.back() == ' ' || field.back() == '\t'));
  if (!quoted) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// One row of the refused rows file: `first`, then `fields` without the
// field at `skip`.
std::string CsvLine(std::string_view first, const std::vector<std::string>& fields, int skip,
                    char separator) {
  std::string line = CsvField(first, separator);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (static_cast<int>(k) == skip) continue;
    line += separator;
    line += CsvField(fields[k], separator);
  }
  line += "\r\n";
  return line;
}

// Whether record n is a deleted slot of the file, free for a new record.
bool IsFreeSlot(records::EmployerStore& store, int16_t n) {
  if (n < 1 || n > store.recordCount) return false;
  records::EmployerRecord record;
  if (!records::ReadEmployer(store, n, record)) return false;
  return record.code == records::DeletedMark;
}

// Takes the number of the next new record as Add does. A number on the
// deleted list whose slot does not hold a deleted record (a "deleted.rec"
// older than the records, after a program that was stopped before it could
// save the list) is dropped from the list instead of being overwritten.
// Returns 0 when the file is full.
// Records written between two appends to the index files at the commit.
constexpr std::size_t CommitBatch = 256;

int16_t TakeFreeNumber(records::EmployerStore& store) {
  while (!store.deletedList.empty()) {
    const int16_t n = records::NextRecordNumber(store);
    if (IsFreeSlot(store, n)) {
      records::TakeRecordNumber(store);
      return n;
    }
    store.deletedList.pop_back();
  }
  const int16_t n = records::NextRecordNumber(store);
  if (n >= 1) records::TakeRecordNumber(store);
  return n;
}

}  // namespace

std::string SystemTextToCp437(std::string_view text) {
  std::string shown;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t character = 0;
    if (!text::DecodeUtf8(text, i, character)) {
      shown += '?';
      ++i;
      continue;
    }
    const int cp437 = character < 0x20 ? -1 : text::UnicodeToCp437(character);
    shown += cp437 < 0 ? '?' : static_cast<char>(cp437);
  }
  return shown;
}

InputText ReadInputText(std::string_view fileBytes, std::string& utf16Text) {
  InputText input;
  std::string_view body = fileBytes;
  const bool little = body.starts_with("\xFF\xFE");
  if (little || body.starts_with("\xFE\xFF")) {
    utf16Text = text::Utf16ToUtf8(body.substr(2), !little);
    input.utf16 = true;
    input.byteOrderMark = true;
    body = utf16Text;
  } else if (body.starts_with(ByteOrderMark)) {
    input.byteOrderMark = true;
    body.remove_prefix(ByteOrderMark.size());
  }
  if (!body.empty() && body.back() == CtrlZ) body.remove_suffix(1);
  input.body = body;
  if (input.utf16 || text::IsValidUtf8(body)) {
    input.encoding = InputEncoding::Utf8;
  } else {
    // A few stray bytes in a file of UTF-8 text refuse their rows; they do
    // not make the good rows Windows-1252.
    const text::Utf8Tally tally = text::TallyUtf8(body);
    input.encoding =
        tally.sequences > tally.strayBytes ? InputEncoding::Utf8 : InputEncoding::Windows1252;
  }
  return input;
}

std::string EncodingName(InputEncoding encoding, bool utf16) {
  if (utf16) return "UTF-16";
  switch (encoding) {
    case InputEncoding::Utf8: return "UTF-8";
    case InputEncoding::Windows1252: return "Windows-1252";
    case InputEncoding::Cp437: return "code page 437";
  }
  return "";
}

std::vector<CsvRow> SplitCsv(std::string_view body, char separator) {
  std::vector<CsvRow> rows;
  CsvReader reader(body, separator);
  CsvRow row;
  while (reader.Next(row)) rows.push_back(std::move(row));
  return rows;
}

char DetectSeparator(std::string_view body) {
  char best = ',';
  int bestCount = -1;
  for (char separator : {',', ';', '\t'}) {
    CsvReader reader(body, separator);
    CsvRow row;
    while (reader.Next(row) && IsBlankRow(row)) {
    }
    int count = 0;
    for (const std::string& field : row.fields) {
      const std::string name = NormalName(field);
      if (name == ReasonName || FindKnownName(name) != nullptr) ++count;
    }
    if (count > bestCount) {
      best = separator;
      bestCount = count;
    }
  }
  return best;
}

std::string_view SeparatorName(char separator) {
  switch (separator) {
    case ';': return "semicolon";
    case '\t': return "tab";
    default: return "comma";
  }
}

FieldText FieldToCp437(std::string_view field, InputEncoding encoding, bool keepLeadingBlanks) {
  FieldText result;
  std::string converted;
  converted.reserve(field.size());
  const auto refuse = [&](char32_t missing, bool stray) {
    result.converted = false;
    result.missing = missing;
    result.strayByte = stray;
    return result;
  };
  const auto add = [&](char32_t character) {
    switch (text::AppendCp437(character, converted)) {
      case text::Cp437Fit::Exact: return true;
      case text::Cp437Fit::Changed: result.changed = true; return true;
      case text::Cp437Fit::Missing: return false;
    }
    return false;
  };
  std::size_t i = 0;
  while (i < field.size()) {
    const unsigned char byte = static_cast<unsigned char>(field[i]);
    if (byte == '\r') {
      converted += ' ';
      ++i;
      if (i < field.size() && field[i] == '\n') ++i;
      continue;
    }
    if (byte == '\n' || byte == '\t') {
      converted += ' ';
      ++i;
      continue;
    }
    if (byte == 0) return refuse(0, false);
    if (encoding == InputEncoding::Cp437) {
      converted += static_cast<char>(byte);
      ++i;
      continue;
    }
    if (encoding == InputEncoding::Windows1252) {
      const char32_t character = text::Windows1252ToUnicode(byte);
      if (!add(character)) return refuse(character, false);
      ++i;
      continue;
    }
    char32_t character = 0;
    if (!text::DecodeUtf8(field, i, character)) return refuse(byte, true);
    if (!add(character)) return refuse(character, false);
  }
  const std::size_t first = keepLeadingBlanks ? 0 : converted.find_first_not_of(' ');
  if (first != std::string::npos && converted.find_first_not_of(' ') != std::string::npos) {
    result.text = converted.substr(first, converted.find_last_not_of(' ') - first + 1);
  }
  return result;
}

std::string_view ColumnName(Column column) {
  switch (column) {
    case Column::Personnel: return "personnel";
    case Column::Company: return "company";
    case Column::Location: return "location";
    case Column::Address: return "address";
    case Column::CityStateZip: return "city state zip";
    case Column::Note: return "note";
    case Column::Code: return "code";
    case Column::Week: return "week";
    case Column::History: return "history";
    case Column::City: return "city";
    case Column::State: return "state";
    case Column::Zip: return "zip";
    case Column::FirstName: return "first name";
    case Column::LastName: return "last name";
  }
  return "";
}

HeaderMap MapHeader(const CsvRow& header, InputEncoding encoding) {
  HeaderMap map;
  map.position.fill(-1);
  // The columns ignored, by their place in the row.
  std::map<int, std::string> ignored;
  const auto shownName = [&](int position) {
    const std::string& raw = header.fields[static_cast<std::size_t>(position)];
    FieldText shown = FieldToCp437(raw, encoding);
    return shown.converted ? shown.text : NormalName(raw);
  };
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const int position = static_cast<int>(k);
    const std::string name = NormalName(header.fields[k]);
    if (name.empty()) continue;
    if (name == ReasonName) {
      map.reasonPosition = position;
      continue;
    }
    const KnownName* known = FindKnownName(name);
    if (known == nullptr) {
      ignored[position] = shownName(position);
      continue;
    }
    int& slot = map.position[static_cast<std::size_t>(Index(known->column))];
    if (slot >= 0) {
      map.problem = "Columns " + std::to_string(slot + 1) + " and " + std::to_string(position + 1) +
                    " of the first row both name the " + std::string(ColumnName(known->column)) +
                    ".";
      return map;
    }
    slot = position;
  }
  // The parts are used only without the whole; otherwise they are ignored.
  const auto partsOf = [&](Column whole, std::initializer_list<Column> parts) {
    if (map.position[static_cast<std::size_t>(Index(whole))] < 0) return;
    for (Column part : parts) {
      int& slot = map.position[static_cast<std::size_t>(Index(part))];
      if (slot >= 0) ignored[slot] = shownName(slot);
      slot = -1;
    }
  };
  partsOf(Column::Personnel, {Column::FirstName, Column::LastName});
  partsOf(Column::CityStateZip, {Column::City, Column::State, Column::Zip});
  for (auto& [position, name] : ignored) map.ignored.push_back(std::move(name));
  const auto has = [&](Column column) { return map.position[static_cast<std::size_t>(Index(column))] >= 0; };
  if (!has(Column::Personnel) && !has(Column::Company) && !has(Column::FirstName) &&
      !has(Column::LastName)) {
    map.problem = "The first row names no personnel and no company column.";
  }
  return map;
}

ImportPlan PlanImport(std::string_view fileBytes, const calendar::ScheduleNumbers& schedule,
                      const std::vector<StoredEmployer>& stored, int freeNumbers,
                      std::optional<InputEncoding> chosen) {
  ImportPlan plan;
  std::string utf16Text;
  InputText input = ReadInputText(fileBytes, utf16Text);
  if (chosen && !input.utf16) input.encoding = *chosen;
  plan.encoding = input.encoding;
  plan.byteOrderMark = input.byteOrderMark;
  plan.utf16 = input.utf16;
  plan.separator = DetectSeparator(input.body);
  std::vector<CsvRow> rows = SplitCsv(input.body, plan.separator);
  auto header = std::find_if(rows.begin(), rows.end(), [](const CsvRow& r) { return !IsBlankRow(r); });
  if (header == rows.end()) {
    plan.problem = "The file holds no rows.";
    return plan;
  }
  if (!header->closed) {
    plan.problem = "A quoted name in the first row is not closed.";
    return plan;
  }
  HeaderMap map = MapHeader(*header, input.encoding);
  if (!map.problem.empty()) {
    plan.problem = map.problem;
    return plan;
  }
  plan.headerFields = header->fields;
  plan.reasonPosition = map.reasonPosition;
  plan.ignoredColumns = map.ignored;

  // Where each personnel, company and address already stands.
  std::map<std::string, std::string> seen;
  for (const StoredEmployer& employer : stored) {
    seen.emplace(DuplicateKey(employer.record), "record " + std::to_string(employer.number));
  }
  // Columns without a name are ignored; they are named only if they hold data.
  std::vector<bool> unnamedUsed(header->fields.size(), false);

  for (auto row = header + 1; row != rows.end(); ++row) {
    if (IsBlankRow(*row)) {
      ++plan.blankRows;
      continue;
    }
    for (std::size_t k = 0; k < header->fields.size() && k < row->fields.size(); ++k) {
      if (NormalName(header->fields[k]).empty() && !IsBlankField(row->fields[k])) {
        unnamedUsed[k] = true;
      }
    }
    records::EmployerRecord record;
    int cut = 0;
    int changed = 0;
    std::optional<std::string> reason = BuildEmployer(*row, map, header->fields.size(),
                                                      input.encoding, schedule, record, cut, changed);
    if (!reason) {
      auto found = seen.find(DuplicateKey(record));
      if (found != seen.end()) {
        reason = "same personnel, company and address as " + found->second;
      } else if (static_cast<int>(plan.employers.size()) >= freeNumbers) {
        reason = "no record number left: the file holds at most 32767 employers";
      }
    }
    if (reason) {
      plan.refused.push_back({row->line, *reason, row->fields});
      continue;
    }
    plan.cutTexts += cut;
    plan.changedTexts += changed;
    seen.emplace(DuplicateKey(record), "line " + std::to_string(row->line));
    plan.employers.push_back({row->line, record});
  }
  for (std::size_t k = 0; k < unnamedUsed.size(); ++k) {
    if (unnamedUsed[k]) plan.ignoredColumns.push_back("column " + std::to_string(k + 1) + " (no name)");
  }
  return plan;
}

bool ReadStoredEmployers(records::EmployerStore& store, std::vector<StoredEmployer>& stored) {
  stored.clear();
  for (int n = 1; n <= store.recordCount; ++n) {
    StoredEmployer employer;
    employer.number = static_cast<int16_t>(n);
    if (!records::ReadEmployer(store, employer.number, employer.record)) return false;
    // A record is deleted when it carries the mark: a number on the deleted
    // list whose record does not is a live employer all the same.
    if (employer.record.code == records::DeletedMark) continue;
    stored.push_back(std::move(employer));
  }
  return true;
}

int FreeRecordNumbers(const records::EmployerStore& store) {
  return static_cast<int>(store.deletedList.size()) +
         std::max(0, records::HighestRecordNumber - static_cast<int>(store.recordCount));
}

std::string RefusedRowsPath(std::string_view inputPath) {
  return std::string(inputPath) + ".refused.csv";
}

std::string RefusedRowsText(const ImportPlan& plan) {
  std::string text;
  // A mark stands only before UTF-8 (a file that began with one but is read
  // otherwise does not get it back).
  if (plan.byteOrderMark && plan.encoding == InputEncoding::Utf8) text += ByteOrderMark;
  text += CsvLine(ReasonName, plan.headerFields, plan.reasonPosition, plan.separator);
  for (const RefusedRow& row : plan.refused) {
    std::string reason;
    switch (plan.encoding) {
      case InputEncoding::Utf8: reason = text::Cp437ToUtf8(row.reason); break;
      case InputEncoding::Cp437: reason = row.reason; break;
      case InputEncoding::Windows1252:
        for (char c : row.reason) {
          const int byte = text::UnicodeToWindows1252(text::Cp437ToUnicode(static_cast<uint8_t>(c)));
          reason += byte < 0 ? '?' : static_cast<char>(byte);
        }
        break;
    }
    text += CsvLine(reason, row.fields, plan.reasonPosition, plan.separator);
  }
  return text;
}

// Writes `text` to `path` as a file created afresh, put in place of an older
// one when it is closed.
bool WriteWholeFile(Program& program, const std::string& path, const std::string& text) {
  platform::FileTable& files = program.files;
  const int number = files.FreeNumber();
  if (!files.Open(number, path, platform::OpenMode::Output)) return false;
  // A program ended part way leaves the older file as it was.
  files.KeepOnlyWhenClosed(number);
  bool written = files.Write(number, text);
  // Closing puts the new file in place of an older one.
  return files.Close(number) && written;
}

std::string ExportText(const std::vector<StoredEmployer>& employers) {
  std::string text(ByteOrderMark);
  text += "record,code,week,personnel,company,location,address,city,history,note\r\n";
  const auto add = [&](const std::string& field) {
    text += ',';
    text += CsvField(text::Cp437ToUtf8(records::WithoutTrailingBlanks(field)));
  };
  for (const StoredEmployer& employer : employers) {
    const records::EmployerRecord& record = employer.record;
    text += std::to_string(employer.number);
    add(std::string(1, record.code));
    add(std::to_string(record.week));
    add(record.personnel);
    add(record.company);
    add(record.location);
    add(record.address);
    add(record.cityStateZip);
    add(record.history);
    add(record.note);
    text += "\r\n";
  }
  return text;
}

bool WriteExport(Program& program, const std::string& path,
                 const std::vector<StoredEmployer>& employers) {
  return WriteWholeFile(program, path, ExportText(employers));
}

bool WriteRefusedRows(Program& program, const std::string& path, const ImportPlan& plan) {
  return WriteWholeFile(program, path, RefusedRowsText(plan));
}

CommitOutcome CommitImport(Program& program, const ImportPlan& plan) {
  CommitOutcome outcome;
  records::EmployerStore& store = program.store;
  const std::vector<int16_t> listBefore = store.deletedList;

  program.errors.lastErrorCode = 0;
  std::vector<int16_t> numbers;
  numbers.reserve(plan.employers.size());
  for (std::size_t k = 0; k < plan.employers.size(); ++k) {
    const int16_t n = TakeFreeNumber(store);
    if (n < 1) break;
    numbers.push_back(n);
  }
  // The list without the numbers taken goes to disk before any record is
  // written, so that no later Add can take a slot that now holds an employer.
  // A failure so far (a slot that could not be read, the list that could not
  // be written) stops the commit before anything else is written.
  // The records go out in batches, each batch's numbers appended to their
  // index files right after it: a stop loses the index entries of one batch
  // at most, and the next set-up files those records (records/SetUpRepair).
  try {
    if (store.deletedList != listBefore) records::SaveDeletedList(store);
    if (program.errors.lastErrorCode != 0) {
      records::CloseEmployerFile(store);
      return outcome;
    }
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const records::EmployerRecord& record = plan.employers[k].record;
      if (!records::WriteEmployer(store, numbers[k], record)) break;
      outcome.numbers.push_back(numbers[k]);
      records::AddToPendingIndex(program.pending, numbers[k], record);
      if (outcome.numbers.size() % CommitBatch == 0) {
        records::FlushPendingIndexLists(program.files, program.dataPrefix, program.pending);
      }
    }
    records::FlushPendingIndexLists(program.files, program.dataPrefix, program.pending);
    records::CloseEmployerFile(store);
  } catch (const ProgramEnd& end) {
    // The error handler ended the program (a full disk): the files are
    // closed; what was written is told before the program ends.
    outcome.ended = true;
    outcome.endStatus = end.status;
    program.pending = {};
    return outcome;
  }
  outcome.complete =
      outcome.numbers.size() == plan.employers.size() && program.errors.lastErrorCode == 0;
  return outcome;
}

}  // namespace app
