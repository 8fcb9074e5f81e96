// Loading employers from a spreadsheet file: reading the CSV text, mapping
// its columns, building and checking the new employers, the refused rows
// file and the commit (formats and rules at the top of Loader.h).
#include "app/Loader.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "records/IndexFiles.h"
#include "text/Cp437.h"
#include "text/NumberText.h"

namespace app {

namespace {

constexpr int HighestRecordNumber = 32767;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char CtrlZ = 26;

// Decodes the UTF-8 character at `i` and moves `i` past it. Returns false
// (i unchanged) for a byte that does not begin a valid character.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& character) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char first = byte(i);
  if (first < 0x80) {
    character = first;
    ++i;
    return true;
  }
  int length = 0;
  char32_t value = 0;
  char32_t lowest = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    value = first & 0x1F;
    lowest = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    value = first & 0x0F;
    lowest = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    value = first & 0x07;
    lowest = 0x10000;
  } else {
    return false;
  }
  if (i + static_cast<std::size_t>(length) > s.size()) return false;
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  character = value;
  i += static_cast<std::size_t>(length);
  return true;
}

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
    {"personnel", Column::Personnel}, {"company", Column::Company},
    {"location", Column::Location},   {"address", Column::Address},
    {"city", Column::CityStateZip},   {"citystatezip", Column::CityStateZip},
    {"note", Column::Note},           {"code", Column::Code},
    {"week", Column::Week},
};

constexpr std::string_view ReasonName = "reason";

int Index(Column column) { return static_cast<int>(column); }

// A converted field as a reason quotes it: at most 20 characters.
std::string Shown(std::string_view text) {
  constexpr std::size_t Longest = 20;
  if (text.size() <= Longest) return std::string(text);
  return std::string(text.substr(0, Longest - 3)) + "...";
}

std::string MissingCharacterText(char32_t missing) {
  if (missing == 0) return "a zero byte, which no text may hold";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
  return std::string("character ") + code + " has no code page 437 form";
}

// The duplicate key of a record: its fitted personnel, company and address.
std::string DuplicateKey(const records::EmployerRecord& record) {
  return records::FitField(record.personnel, records::AddressWidth) +
         records::FitField(record.company, records::AddressWidth) +
         records::FitField(record.address, records::AddressWidth);
}

// Builds the employer of one data row, or returns the reason it is refused.
// `cut` counts the texts cut to their field width.
std::optional<std::string> BuildEmployer(const CsvRow& row, const HeaderMap& header,
                                         std::size_t headerWidth, InputEncoding encoding,
                                         const calendar::ScheduleNumbers& schedule,
                                         records::EmployerRecord& record, int& cut) {
  if (!row.closed) return "a quoted field is not closed before the end of the file";
  for (std::size_t k = headerWidth; k < row.fields.size(); ++k) {
    if (!IsBlankField(row.fields[k])) return "more fields than the first row names";
  }
  std::array<std::string, ColumnCount> value;
  for (int c = 0; c < ColumnCount; ++c) {
    const int position = header.position[static_cast<std::size_t>(c)];
    if (position < 0 || static_cast<std::size_t>(position) >= row.fields.size()) continue;
    char32_t missing = 0;
    if (!FieldToCp437(row.fields[static_cast<std::size_t>(position)], encoding,
                      value[static_cast<std::size_t>(c)], missing)) {
      return std::string(ColumnName(static_cast<Column>(c))) + ": " + MissingCharacterText(missing);
    }
  }
  const auto text = [&](Column column) -> const std::string& {
    return value[static_cast<std::size_t>(Index(column))];
  };
  if (text(Column::Personnel).empty() && text(Column::Company).empty()) {
    return "no personnel and no company";
  }

  records::NewEmployer(record, schedule);
  std::string code = text(Column::Code);
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (code.empty()) code = "L";
  if (code.size() != 1 || std::string_view("LDCA").find(code[0]) == std::string_view::npos) {
    return "code \"" + Shown(text(Column::Code)) + "\" is not one of L, D, C, A";
  }
  record.code = code[0];

  // The week matters for L and D only; C and A keep the cycleWeek of the
  // day they were entered, as Add gives them.
  if (record.code == 'L' || record.code == 'D') {
    const int highest = record.code == 'L' ? 5 : 13;
    const std::string& week = text(Column::Week);
    if (week.empty()) {
      record.week = record.code == 'L' ? schedule.cycleWeek : schedule.weekOfQuarter;
    } else {
      std::optional<double> number = text::ParseNumberAnswer(week);
      if (!number) return "week \"" + Shown(week) + "\" is not a number";
      const double rounded = text::RoundHalfEven(*number);
      if (!(rounded >= 1.0 && rounded <= highest)) {
        return "week " + Shown(week) + ": valid weeks are 1 through " + std::to_string(highest);
      }
      record.week = static_cast<int16_t>(rounded);
    }
  }

  const auto fill = [&](std::string& field, Column column, int width) {
    const std::string& from = text(column);
    if (from.size() > static_cast<std::size_t>(width)) ++cut;
    field = records::FitField(from, static_cast<std::size_t>(width));
  };
  fill(record.personnel, Column::Personnel, records::AddressWidth);
  fill(record.company, Column::Company, records::AddressWidth);
  fill(record.location, Column::Location, records::AddressWidth);
  fill(record.address, Column::Address, records::AddressWidth);
  fill(record.cityStateZip, Column::CityStateZip, records::AddressWidth);
  fill(record.note, Column::Note, records::NoteWidth);
  return std::nullopt;
}

// A field as the refused rows file writes it.
std::string CsvField(std::string_view field) {
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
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
std::string CsvLine(std::string_view first, const std::vector<std::string>& fields, int skip) {
  std::string line = CsvField(first);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (static_cast<int>(k) == skip) continue;
    line += ',';
    line += CsvField(fields[k]);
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

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  char32_t ignored = 0;
  while (i < bytes.size()) {
    if (!DecodeUtf8(bytes, i, ignored)) return false;
  }
  return true;
}

std::string SystemTextToCp437(std::string_view text) {
  std::string shown;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t character = 0;
    if (!DecodeUtf8(text, i, character)) {
      shown += '?';
      ++i;
      continue;
    }
    const int cp437 = character < 0x20 ? -1 : text::UnicodeToCp437(character);
    shown += cp437 < 0 ? '?' : static_cast<char>(cp437);
  }
  return shown;
}

InputText ReadInputText(std::string_view fileBytes) {
  InputText input;
  if (fileBytes.starts_with("\xFF\xFE") || fileBytes.starts_with("\xFE\xFF")) {
    input.problem = "The file is in UTF-16; save it as CSV (UTF-8) instead.";
    return input;
  }
  std::string_view body = fileBytes;
  if (body.starts_with(ByteOrderMark)) {
    input.byteOrderMark = true;
    body.remove_prefix(ByteOrderMark.size());
  }
  if (!body.empty() && body.back() == CtrlZ) body.remove_suffix(1);
  input.body = body;
  input.encoding =
      input.byteOrderMark || IsValidUtf8(body) ? InputEncoding::Utf8 : InputEncoding::Cp437;
  return input;
}

std::vector<CsvRow> SplitCsv(std::string_view body) {
  std::vector<CsvRow> rows;
  const std::size_t size = body.size();
  std::size_t i = 0;
  int line = 1;
  while (i < size) {
    CsvRow row;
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
      while (i < size && body[i] != ',' && body[i] != '\r' && body[i] != '\n') field += body[i++];
      row.fields.push_back(std::move(field));
      if (i < size && body[i] == ',') {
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
    rows.push_back(std::move(row));
  }
  return rows;
}

bool FieldToCp437(std::string_view field, InputEncoding encoding, std::string& out,
                  char32_t& missing) {
  std::string converted;
  converted.reserve(field.size());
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
    if (byte == 0) {
      missing = 0;
      return false;
    }
    if (encoding == InputEncoding::Cp437) {
      converted += static_cast<char>(byte);
      ++i;
      continue;
    }
    char32_t character = 0;
    if (!DecodeUtf8(field, i, character)) {
      // Not reached for a file found to be UTF-8; a stray byte is refused.
      missing = 0xFFFD;
      return false;
    }
    const int cp437 = text::UnicodeToCp437(character);
    if (cp437 < 0) {
      missing = character;
      return false;
    }
    converted += static_cast<char>(cp437);
  }
  const std::size_t first = converted.find_first_not_of(' ');
  if (first == std::string::npos) {
    out.clear();
  } else {
    out = converted.substr(first, converted.find_last_not_of(' ') - first + 1);
  }
  return true;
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
  }
  return "";
}

HeaderMap MapHeader(const CsvRow& header, InputEncoding encoding) {
  HeaderMap map;
  map.position.fill(-1);
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const int position = static_cast<int>(k);
    const std::string name = NormalName(header.fields[k]);
    if (name.empty()) continue;
    if (name == ReasonName) {
      map.reasonPosition = position;
      continue;
    }
    const auto known = std::find_if(std::begin(KnownNames), std::end(KnownNames),
                                     [&](const KnownName& n) { return n.name == name; });
    if (known == std::end(KnownNames)) {
      std::string shown;
      char32_t missing = 0;
      if (!FieldToCp437(header.fields[k], encoding, shown, missing)) shown = name;
      map.ignored.push_back(shown);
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
  if (map.position[static_cast<std::size_t>(Index(Column::Personnel))] < 0 &&
      map.position[static_cast<std::size_t>(Index(Column::Company))] < 0) {
    map.problem = "The first row names no personnel and no company column.";
  }
  return map;
}

ImportPlan PlanImport(std::string_view fileBytes, const calendar::ScheduleNumbers& schedule,
                      const std::vector<StoredEmployer>& stored, int freeNumbers) {
  ImportPlan plan;
  InputText input = ReadInputText(fileBytes);
  plan.encoding = input.encoding;
  plan.byteOrderMark = input.byteOrderMark;
  if (!input.problem.empty()) {
    plan.problem = input.problem;
    return plan;
  }
  std::vector<CsvRow> rows = SplitCsv(input.body);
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
    std::optional<std::string> reason = BuildEmployer(*row, map, header->fields.size(),
                                                      input.encoding, schedule, record, cut);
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
         std::max(0, HighestRecordNumber - static_cast<int>(store.recordCount));
}

std::string RefusedRowsPath(std::string_view inputPath) {
  return std::string(inputPath) + ".refused.csv";
}

std::string RefusedRowsText(const ImportPlan& plan) {
  std::string text;
  if (plan.byteOrderMark) text += ByteOrderMark;
  text += CsvLine(ReasonName, plan.headerFields, plan.reasonPosition);
  for (const RefusedRow& row : plan.refused) {
    const std::string reason =
        plan.encoding == InputEncoding::Utf8 ? text::Cp437ToUtf8(row.reason) : row.reason;
    text += CsvLine(reason, row.fields, plan.reasonPosition);
  }
  return text;
}

bool WriteRefusedRows(Program& program, const std::string& path, const ImportPlan& plan) {
  platform::FileTable& files = program.files;
  const int number = files.FreeNumber();
  if (!files.Open(number, path, platform::OpenMode::Output)) return false;
  bool written = files.Write(number, RefusedRowsText(plan));
  // Closing puts the new file in place of an older one.
  return files.Close(number) && written;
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
