// SPDX-License-Identifier: MIT
// The plan of an import: mapping the columns, building and checking the new
// employers, the refused rows file and the export (formats and rules in
// ImportPlan.h).
#include "loader/ImportPlan.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "records/EmployerFile.h"
#include "records/ExtractionCodes.h"
#include "records/History.h"
#include "text/AsciiCase.h"
#include "text/Cp437.h"
#include "text/CsvCell.h"
#include "text/NumberText.h"
#include "text/Transcode.h"

namespace loader {

namespace {

// A header name reduced to what counts: ASCII letters in small letters and
// digits; blanks, punctuation and other characters dropped.
std::string NormalName(std::string_view raw) {
  // "City, State ZIP" becomes "citystatezip" and "Address 2" becomes "address2". A name without
  // ASCII letters or digits comes out empty, and the callers treat that column as having no name.
  std::string name;
  for (char c : raw) {
    // The small letter is appended here while `c` keeps its capital, so the next test does not
    // append it a second time.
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
    {"personnel", Column::Personnel},
    {"company", Column::Company},
    {"companyname", Column::Company},
    {"organization", Column::Company},
    {"organisation", Column::Company},
    {"employer", Column::Company},
    {"location", Column::Location},
    {"address2", Column::Location},
    {"addressline2", Column::Location},
    {"address", Column::Address},
    {"street", Column::Address},
    {"address1", Column::Address},
    {"addressline1", Column::Address},
    {"citystatezip", Column::CityStateZip},
    {"note", Column::Note},
    {"code", Column::Code},
    {"week", Column::Week},
    {"history", Column::History},
    {"city", Column::City},
    {"state", Column::State},
    {"province", Column::State},
    {"region", Column::State},
    {"stateprovince", Column::State},
    {"zip", Column::Zip},
    {"zipcode", Column::Zip},
    {"postcode", Column::Zip},
    {"postalcode", Column::Zip},
    {"firstname", Column::FirstName},
    {"givenname", Column::FirstName},
    {"lastname", Column::LastName},
    {"familyname", Column::LastName},
    {"surname", Column::LastName},
    // The business address of a contact list.
    {"businessstreet", Column::Address},
    {"businesscity", Column::City},
    {"businessstate", Column::State},
    {"businesspostalcode", Column::Zip},
    {"businessstreet2", Column::Location},
    {"businesscountry", Column::Country},
    {"businesscountryregion", Column::Country},
    // The person as address books and spreadsheets name the column.
    {"contact", Column::Personnel},
    {"contactname", Column::Personnel},
    {"contactperson", Column::Personnel},
    {"name", Column::Personnel},
    {"fullname", Column::Personnel},
    {"notes", Column::Note},
    {"country", Column::Country},
    {"countryregion", Column::Country},
    // Google Contacts: the organisation and the first address.
    {"organizationname", Column::Company},
    {"organization1name", Column::Company},
    {"address1street", Column::Address},
    {"address1extendedaddress", Column::Location},
    {"address1city", Column::City},
    {"address1region", Column::State},
    {"address1postalcode", Column::Zip},
    {"address1country", Column::Country},
    // Google Contacts: the first e-mail address, phone and web site, and the
    // job title.
    {"email1value", Column::Email},
    {"phone1value", Column::Phone},
    {"website1value", Column::Web},
    {"organizationtitle", Column::Position},
    {"organization1title", Column::Position},
    // The contact details.
    {"email", Column::Email},
    {"emailaddress", Column::Email},
    {"businessemail", Column::Email},
    {"phone", Column::Phone},
    {"telephone", Column::Phone},
    {"businessphone", Column::Phone},
    {"phonenumber", Column::Phone},
    {"mobile", Column::Phone},
    {"web", Column::Web},
    {"website", Column::Web},
    {"webpage", Column::Web},
    {"url", Column::Web},
    {"homepage", Column::Web},
    {"position", Column::Position},
    {"jobtitle", Column::Position},
    {"title", Column::Position},
    {"positionsought", Column::Position},
    {"source", Column::Source},
    {"status", Column::Status},
    {"followup", Column::FollowUp},
    {"followupnote", Column::FollowUpNote},
    {"result", Column::Result},
};

const KnownName* FindKnownName(std::string_view name) {
  const auto known = std::find_if(std::begin(KnownNames), std::end(KnownNames),
                                  [&](const KnownName& n) { return n.name == name; });
  // The pointer leads into the constant table, so it stays valid; null means the name is not
  // known.
  return known == std::end(KnownNames) ? nullptr : known;
}

// The heading RefusedRowsText gives its first column. MapHeader recognises it when a corrected
// file is loaded again, so that the old reasons are not taken for data.
constexpr std::string_view ReasonName = "reason";

// What the summary says of a file whose columns give no one to write to, or
// no address.
constexpr std::string_view NoPersonText = "No column gives the person to write to: Contact? Name?";
constexpr std::string_view NoAddressText = "No column gives the address to write to: Street? City?";

// How many of the texts cut the summary names.
constexpr std::size_t CutExamples = 3;

// The most rows (blank ones too) a file may have: far more than the 32,767
// employers the data file holds.
constexpr int MaxRows = 1000000;
constexpr const char* TooManyRowsText =
    "The file has more than 1,000,000 rows; ferlint holds at most 32,767 employers.";

int Index(Column column) { return static_cast<int>(column); }

// A converted field as a reason quotes it: at most 20 characters.
std::string Shown(std::string_view text) {
  constexpr std::size_t Longest = 20;
  if (text.size() <= Longest) return std::string(text);
  // Seventeen characters and three dots make the twenty. The text is code page 437, one byte to a
  // character, so the cut cannot split one.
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
  if (field.controlByte) {
    // Named by the character that gave it and by the control code it is,
    // never by the byte itself (the reason is a text of the refused rows).
    static constexpr const char* Controls[32] = {
        "",    "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    const auto byte = static_cast<uint8_t>(missing);
    char code[80];
    std::snprintf(code, sizeof code,
                  "character U+%04X is the control code %s (code page 437 byte %u)",
                  static_cast<unsigned>(text::Cp437ToUnicode(byte)),
                  byte == 127 ? "DEL" : Controls[byte], static_cast<unsigned>(byte));
    return std::string(code) + ", which no text may hold";
  }
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
  return std::string("character ") + code + " has no code page 437 form";
}

// The duplicate key of a record: its fitted personnel, company and address,
// letter case and runs of blanks not counting.
std::string DuplicateKey(const records::EmployerRecord& record) {
  // Fields are fitted before they are compared, because stored records hold fitted text: a long
  // company name from the file must match the same name already cut in the data file. The line
  // feeds between the parts keep "ab" and "c" from matching "a" and "bc".
  const auto key = [](const std::string& field) {
    return text::ComparisonKey(records::FitField(field, records::AddressWidth));
  };
  return key(record.personnel) + '\n' + key(record.company) + '\n' + key(record.address);
}

// `a` and `b` joined by `between`, or whichever is not empty.
std::string Joined(const std::string& a, std::string_view between, const std::string& b) {
  // No separator is left dangling when a part is missing: city "Austin" and zip "78701" without a
  // state give "Austin, 78701".
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + std::string(between) + b;
}

// The contact details of a row from its texts (`text` gives a column's),
// or the reason the row is refused. `cut` gets the column of each text cut
// to its width.
template <typename Text>
std::optional<std::string> ContactOfRow(const Text& text, records::ContactDetails& details,
                                        std::vector<Column>& cut) {
  const auto fill = [&](std::string& field, Column column, std::size_t width) {
    field = text(column);
    if (field.size() > width) {
      cut.push_back(column);
      field.resize(width);
    }
  };
  fill(details.email, Column::Email, records::EmailWidth + 1);
  if (std::string problem = records::EmailProblem(details.email); !problem.empty()) {
    return "email \"" + Shown(details.email) + "\": " + problem;
  }
  fill(details.phone, Column::Phone, records::PhoneWidth);
  details.web = records::WithWebScheme(text(Column::Web));
  fill(details.position, Column::Position, records::PositionWidth);
  fill(details.source, Column::Source, records::SourceWidth);
  fill(details.followUpNote, Column::FollowUpNote, records::FollowUpNoteWidth);
  std::string status = text::AsciiUpper(std::string(text(Column::Status)));
  if (status.empty() || status == "ACTIVE") {
    details.status = records::ContactStatus::Active;
  } else if (status == "STOP") {
    details.status = records::ContactStatus::Stop;
  } else if (const std::optional<records::ContactDate> until =
                 status.rfind("PAUSE ", 0) == 0 ? records::DateFromIso(status.substr(6))
                                                : std::nullopt) {
    details.status = records::ContactStatus::Pause;
    details.pauseUntil = *until;
  } else {
    return "status \"" + Shown(text(Column::Status)) + "\" is not active, stop or pause YYYY-MM-DD";
  }
  if (const std::string& followUp = text(Column::FollowUp); !followUp.empty()) {
    const std::optional<records::ContactDate> date = records::DateFromIso(followUp);
    if (!date) return "follow_up \"" + Shown(followUp) + "\" is not a date YYYY-MM-DD";
    details.followUp = *date;
  }
  // The export's result: "YYYY-MM-DD result: text".
  if (const std::string& result = text(Column::Result); !result.empty()) {
    const std::size_t colon = result.find(':');
    const std::optional<records::ContactDate> date = records::DateFromIso(result.substr(0, 10));
    const std::optional<records::ResultKind> kind =
        colon == std::string::npos || colon < 11
            ? std::nullopt
            : records::ResultFromName(result.substr(11, colon - 11));
    if (!date || !kind || result.size() < 11 || result[10] != ' ') {
      return "result \"" + Shown(result) + "\" is not YYYY-MM-DD result: text";
    }
    std::string note = result.substr(colon + 1);
    if (!note.empty() && note.front() == ' ') note.erase(0, 1);
    if (note.size() > records::ResultTextWidth) {
      cut.push_back(Column::Result);
      note.resize(records::ResultTextWidth);
    }
    details.results = {{*date, *kind, note}};
  }
  return std::nullopt;
}

// The texts of one row by column, in code page 437, and whether each had
// characters changed to fit.
struct RowTexts {
  std::array<std::string, ColumnCount> value;
  std::array<bool, ColumnCount> changed{};
  std::string& Value(Column column) { return value[static_cast<std::size_t>(Index(column))]; }
  const std::string& Value(Column column) const {
    return value[static_cast<std::size_t>(Index(column))];
  }
  bool& Changed(Column column) { return changed[static_cast<std::size_t>(Index(column))]; }
  // Sets `column` to `text`, changed when any of `from` was.
  void Make(Column column, std::string text, std::initializer_list<Column> from) {
    Value(column) = std::move(text);
    bool any = false;
    for (Column part : from) any = any || Changed(part);
    Changed(column) = any;
  }
};

// Why a row's shape keeps it out (an unclosed quote, more fields than the
// first row names), or nothing.
std::optional<std::string> RowShapeProblem(const CsvRow& row, std::size_t headerWidth) {
  if (!row.closed) return "a quoted field is not closed before the end of the file";
  for (std::size_t k = headerWidth; k < row.fields.size(); ++k) {
    if (!IsBlankField(row.fields[k])) return "more fields than the first row names";
  }
  return std::nullopt;
}

// Reads the texts of the columns the header maps into `texts`, or returns
// the reason a character keeps the row out.
std::optional<std::string> ReadRowTexts(const CsvRow& row, const HeaderMap& header,
                                        InputEncoding encoding, RowTexts& texts) {
  for (int c = 0; c < ColumnCount; ++c) {
    const Column column = static_cast<Column>(c);
    const int position = header.position[static_cast<std::size_t>(c)];
    if (position < 0 || static_cast<std::size_t>(position) >= row.fields.size()) continue;
    // A cell guarded against formulas (by this program's export, or a
    // spreadsheet) is read without its apostrophe.
    const std::string_view cell =
        text::WithoutFormulaGuard(row.fields[static_cast<std::size_t>(position)]);
    FieldText field = FieldToCp437(cell, encoding, column == Column::History);
    if (!field.converted)
      return std::string(ColumnName(column)) + ": " + MissingCharacterText(field);
    texts.Value(column) = std::move(field.text);
    texts.Changed(column) = field.changed;
  }
  return std::nullopt;
}

// The personnel and the city line made of their parts, when the file has
// the parts instead of the whole.
void JoinParts(const HeaderMap& header, RowTexts& texts) {
  const auto has = [&](Column column) {
    return header.position[static_cast<std::size_t>(Index(column))] >= 0;
  };
  if (!has(Column::Personnel)) {
    texts.Make(Column::Personnel,
               Joined(texts.Value(Column::FirstName), " ", texts.Value(Column::LastName)),
               {Column::FirstName, Column::LastName});
  }
  if (!has(Column::CityStateZip)) {
    // "City, ST ZIP" with a state, as North America writes it; without one
    // the postcode comes first ("80335 M\x81nchen"), as most other countries
    // write it.
    const std::string& city = texts.Value(Column::City);
    const std::string& state = texts.Value(Column::State);
    const std::string& zip = texts.Value(Column::Zip);
    texts.Make(Column::CityStateZip,
               state.empty() ? Joined(zip, " ", city) : Joined(city, ", ", Joined(state, " ", zip)),
               {Column::City, Column::State, Column::Zip});
  }
}

// The country is the address's last line: after the city line when it
// fits there, otherwise after the location; not for the user's own.
void AddCountry(std::string_view ownCountry, RowTexts& texts) {
  const std::string& country = texts.Value(Column::Country);
  if (country.empty() || text::ComparisonKey(country) == text::ComparisonKey(ownCountry)) return;
  const Column onto =
      Joined(texts.Value(Column::CityStateZip), ", ", country).size() <= records::AddressWidth
          ? Column::CityStateZip
          : Column::Location;
  texts.Make(onto, Joined(texts.Value(onto), ", ", country), {onto, Column::Country});
}

// The code of the record from its text (L when empty), or why it is refused.
std::optional<std::string> ReadCode(const RowTexts& texts, records::EmployerRecord& record) {
  std::string code = text::AsciiUpper(texts.Value(Column::Code));
  if (code.empty()) code = std::string(1, records::LocalCode);
  if (code.size() != 1 || !records::IsExtractionCode(code[0])) {
    return "code \"" + Shown(texts.Value(Column::Code)) + "\" is not one of L, D, C, A";
  }
  record.code = code[0];
  return std::nullopt;
}

// The week of the record from its text, or why it is refused. The week
// matters for L and D only; C and A keep a whole week given (an export
// loaded back), otherwise the cycleWeek of the day they were entered, as Add
// gives them.
std::optional<std::string> ReadWeek(const RowTexts& texts,
                                    const calendar::ScheduleNumbers& schedule,
                                    records::EmployerRecord& record) {
  const std::string& week = texts.Value(Column::Week);
  if (records::HasWeek(record.code)) {
    const int highest = records::HighestWeek(record.code);
    if (week.empty()) {
      record.week = record.code == records::LocalCode ? schedule.cycleWeek : schedule.weekOfQuarter;
      return std::nullopt;
    }
    std::optional<double> number = text::ParseNumberAnswer(week);
    if (!number) return "week \"" + Shown(week) + "\" is not a number";
    // A week between two weeks (2.5) is no week: refused, not rounded.
    if (*number != text::RoundHalfEven(*number))
      return "week \"" + Shown(week) + "\" is not a whole number";
    if (!(*number >= 1.0 && *number <= highest)) {
      return "week " + Shown(week) + ": valid weeks are 1 through " + std::to_string(highest);
    }
    record.week = static_cast<int16_t>(*number);
  } else if (!week.empty()) {
    std::optional<double> number = text::ParseNumberAnswer(week);
    if (!number || *number != text::RoundHalfEven(*number) || *number < -32768 || *number > 32767) {
      return "week \"" + Shown(week) + "\" is not a whole number";
    }
    record.week = static_cast<int16_t>(*number);
  }
  return std::nullopt;
}

// The record's texts fitted to their fields; `cut` gets the column of each
// text cut, `changed` counts those with characters changed.
void FillTexts(const RowTexts& texts, records::EmployerRecord& record, std::vector<Column>& cut,
               int& changed) {
  const auto fill = [&](std::string& field, Column column, int width) {
    const std::string& from = texts.Value(column);
    if (from.size() > static_cast<std::size_t>(width)) cut.push_back(column);
    if (texts.changed[static_cast<std::size_t>(Index(column))]) ++changed;
    field = records::FitField(from, static_cast<std::size_t>(width));
  };
  fill(record.personnel, Column::Personnel, records::AddressWidth);
  fill(record.company, Column::Company, records::AddressWidth);
  fill(record.location, Column::Location, records::AddressWidth);
  fill(record.address, Column::Address, records::AddressWidth);
  fill(record.cityStateZip, Column::CityStateZip, records::AddressWidth);
  fill(record.note, Column::Note, records::NoteWidth);
}

// Builds the employer of one data row, or returns the reason it is refused.
// `cut` gets the column of each text cut to its field width. A country equal to
// `ownCountry` (code page 437) is left out of the address.
std::optional<std::string> BuildEmployer(const CsvRow& row, const HeaderMap& header,
                                         std::size_t headerWidth, InputEncoding encoding,
                                         const calendar::ScheduleNumbers& schedule,
                                         std::string_view ownCountry,
                                         records::EmployerRecord& record,
                                         records::ContactDetails& details, std::vector<Column>& cut,
                                         int& changed) {
  if (std::optional<std::string> problem = RowShapeProblem(row, headerWidth)) return problem;
  RowTexts texts;
  if (std::optional<std::string> problem = ReadRowTexts(row, header, encoding, texts))
    return problem;
  JoinParts(header, texts);
  AddCountry(ownCountry, texts);
  if (texts.Value(Column::Personnel).empty() && texts.Value(Column::Company).empty()) {
    return "no personnel and no company";
  }
  records::NewEmployer(record, schedule);
  if (std::optional<std::string> problem = ReadCode(texts, record)) return problem;
  if (std::optional<std::string> problem = ReadWeek(texts, schedule, record)) return problem;
  FillTexts(texts, record, cut, changed);
  if (header.position[static_cast<std::size_t>(Index(Column::History))] >= 0) {
    std::string why;
    const std::optional<std::string> history =
        records::HistoryFromText(texts.Value(Column::History), why);
    if (!history) return "history: " + why;
    record.history = *history;
  }
  return ContactOfRow([&](Column column) -> const std::string& { return texts.Value(column); },
                      details, cut);
}

// Files each weekless employer of `plan` under the least filled week of its
// code (see ImportChoices::spread).
void SpreadWeeks(ImportPlan& plan, const std::vector<StoredEmployer>& stored,
                 const calendar::ScheduleNumbers& schedule) {
  // Employers per week: [0] local weeks 1..5, [1] distant weeks 1..13.
  std::array<std::array<int, records::DistantWeeks + 1>, 2> filled{};
  const auto slot = [](char code) { return code == records::LocalCode ? 0 : 1; };
  const auto count = [&](const records::EmployerRecord& record) {
    if (!records::HasWeek(record.code)) return;
    if (record.week >= 1 && record.week <= records::HighestWeek(record.code)) {
      ++filled[static_cast<std::size_t>(slot(record.code))][static_cast<std::size_t>(record.week)];
    }
  };
  for (const StoredEmployer& employer : stored) count(employer.record);
  for (const LoadedEmployer& employer : plan.employers) {
    if (!employer.weekless) count(employer.record);
  }
  for (LoadedEmployer& employer : plan.employers) {
    if (!employer.weekless) continue;
    records::EmployerRecord& record = employer.record;
    const int weeks = records::HighestWeek(record.code);
    const int first =
        record.code == records::LocalCode ? schedule.cycleWeek : schedule.weekOfQuarter;
    auto& weekCounts = filled[static_cast<std::size_t>(slot(record.code))];
    int best = first;
    for (int k = 0; k < weeks; ++k) {
      const int week = (first - 1 + k) % weeks + 1;
      if (weekCounts[static_cast<std::size_t>(week)] < weekCounts[static_cast<std::size_t>(best)])
        best = week;
    }
    record.week = static_cast<int16_t>(best);
    ++weekCounts[static_cast<std::size_t>(best)];
  }
}

}  // namespace

char DetectSeparator(std::string_view body) {
  char best = ',';
  // Starting below zero lets the comma win the first round even with no known name, and the strict
  // comparison below then keeps it on a tie.
  int bestCount = -1;
  for (char separator : {',', ';', '\t'}) {
    CsvReader reader(body, separator);
    CsvRow row;
    // Blank rows are passed over as PlanImport does, so both look at the same first row. If all
    // rows are blank, `row` keeps the last one and the count is 0.
    while (reader.Next(row) && IsBlankRow(row)) {
    }
    int count = 0;
    for (const std::string& field : row.fields) {
      const std::string name = NormalName(field);
      // For "Company;City;Zip" the comma gives one field, "companycityzip", which is unknown and
      // counts 0; the semicolon gives three known names and wins.
      if (name == ReasonName || FindKnownName(name) != nullptr) ++count;
    }
    if (count > bestCount) {
      best = separator;
      bestCount = count;
    }
  }
  return best;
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
    case Column::Country: return "country";
    case Column::Email: return "email";
    case Column::Phone: return "phone";
    case Column::Web: return "web";
    case Column::Position: return "position";
    case Column::Source: return "source";
    case Column::Status: return "status";
    case Column::FollowUp: return "follow_up";
    case Column::FollowUpNote: return "follow_up_note";
    case Column::Result: return "result";
  }
  return "";
}

std::string ShownColumnName(std::string_view raw, int position, InputEncoding encoding) {
  if (NormalName(raw).empty()) return "column " + std::to_string(position + 1) + " (no name)";
  FieldText shown = FieldToCp437(raw, encoding);
  return shown.converted ? shown.text : NormalName(raw);
}

HeaderMap MapHeader(const CsvRow& header, InputEncoding encoding, const ColumnChoices& assigned) {
  HeaderMap map;
  map.position.fill(-1);
  // The columns ignored, by their place in the row.
  std::map<int, std::string> ignored;
  const auto shownName = [&](int position) {
    return ShownColumnName(header.fields[static_cast<std::size_t>(position)], position, encoding);
  };
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const int position = static_cast<int>(k);
    const std::string name = NormalName(header.fields[k]);
    // A column given a field for this load is not read by its name.
    if (name.empty() || assigned.contains(position)) continue;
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
  // The columns given a field take its place from a column named for it,
  // which is then ignored; those the user ignores are listed as ignored.
  for (const auto& [position, field] : assigned) {
    if (position < 0 || static_cast<std::size_t>(position) >= header.fields.size()) continue;
    if (!field) {
      ignored[position] = shownName(position);
      continue;
    }
    int& slot = map.position[static_cast<std::size_t>(Index(*field))];
    if (slot >= 0) ignored[slot] = shownName(slot);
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
  const auto hasAny = [&](std::initializer_list<Column> columns) {
    return std::any_of(columns.begin(), columns.end(), [&](Column column) {
      return map.position[static_cast<std::size_t>(Index(column))] >= 0;
    });
  };
  if (!hasAny({Column::Personnel, Column::Company, Column::FirstName, Column::LastName})) {
    map.warnings.push_back(std::string(NoPersonText));
  }
  if (!hasAny({Column::Location, Column::Address, Column::CityStateZip, Column::City, Column::State,
               Column::Zip, Column::Country})) {
    map.warnings.push_back(std::string(NoAddressText));
  }
  return map;
}

namespace {

// A reason (code page 437) in the encoding of the input.
std::string ReasonInInput(const std::string& reason, InputEncoding encoding) {
  switch (encoding) {
    case InputEncoding::Utf8: return text::Cp437ToUtf8(reason);
    case InputEncoding::Cp437: return reason;
    case InputEncoding::Windows1252:
    case InputEncoding::MacRoman: break;
  }
  std::string converted;
  for (char c : reason) {
    const char32_t character = text::Cp437ToUnicode(static_cast<uint8_t>(c));
    const int byte = encoding == InputEncoding::MacRoman ? text::UnicodeToMacRoman(character)
                                                         : text::UnicodeToWindows1252(character);
    converted += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return converted;
}

// Notes a refused row: its line of the refused rows file, and the row
// itself while fewer than RefusedRowsKept are kept.
void Refuse(ImportPlan& plan, int line, std::string reason,
            const std::vector<std::string>& fields) {
  ++plan.refusedCount;
  plan.refusedLines +=
      CsvLine(ReasonInInput(reason, plan.encoding), fields, plan.reasonPosition, plan.separator);
  if (plan.refused.size() < RefusedRowsKept)
    plan.refused.push_back({line, std::move(reason), fields});
}

}  // namespace

ImportPlan PlanImport(std::string_view fileBytes, const calendar::ScheduleNumbers& schedule,
                      const std::vector<StoredEmployer>& stored, int freeNumbers,
                      std::optional<InputEncoding> chosen, const ImportChoices& choices) {
  ImportPlan plan;
  std::string utf16Text;
  InputText input = ReadInputText(fileBytes, utf16Text);
  if (chosen && !input.utf16) input.encoding = *chosen;
  plan.encoding = input.encoding;
  plan.byteOrderMark = input.byteOrderMark;
  plan.utf16 = input.utf16;
  plan.separator = DetectSeparator(input.body);
  // The rows are read one at a time: blank rows are counted, not kept.
  CsvReader reader(input.body, plan.separator);
  CsvRow headerRow;
  int rowCount = 0;
  bool found = false;
  while ((found = reader.Next(headerRow)) && IsBlankRow(headerRow)) {
    if (++rowCount > MaxRows) break;
  }
  if (rowCount > MaxRows) {
    plan.problem = TooManyRowsText;
    return plan;
  }
  if (!found) {
    plan.problem = "The file holds no rows.";
    return plan;
  }
  ++rowCount;
  const CsvRow* header = &headerRow;
  if (header->tooManyFields) {
    plan.problem = "The first row has more than 1,000 fields: it names no columns of employers.";
    return plan;
  }
  if (!header->closed) {
    plan.problem = "A quoted name in the first row is not closed.";
    return plan;
  }
  HeaderMap map = MapHeader(*header, input.encoding, choices.assigned);
  if (!map.problem.empty()) {
    plan.problem = map.problem;
    return plan;
  }
  plan.headerFields = header->fields;
  plan.reasonPosition = map.reasonPosition;
  plan.ignoredColumns = map.ignored;
  plan.positions = map.position;
  plan.columnWarnings = map.warnings;

  const std::string ownCountry = FieldToCp437(choices.ownCountry, InputEncoding::Utf8).text;
  // Where each personnel, company and address already stands.
  std::map<std::string, std::string> seen;
  for (const StoredEmployer& employer : stored) {
    seen.emplace(DuplicateKey(employer.record), "record " + std::to_string(employer.number));
  }
  // Columns without a name are ignored; they are named only if they hold data.
  std::vector<bool> unnamedUsed(header->fields.size(), false);

  CsvRow read;
  const CsvRow* row = &read;
  while (reader.Next(read)) {
    if (++rowCount > MaxRows) {
      ImportPlan refusedFile;
      refusedFile.problem = TooManyRowsText;
      return refusedFile;
    }
    if (IsBlankRow(*row)) {
      ++plan.blankRows;
      continue;
    }
    if (row->tooManyFields) {
      Refuse(plan, row->line, "more than 1,000 fields", row->fields);
      continue;
    }
    for (std::size_t k = 0; k < header->fields.size() && k < row->fields.size(); ++k) {
      if (NormalName(header->fields[k]).empty() &&
          !choices.assigned.contains(static_cast<int>(k)) && !IsBlankField(row->fields[k])) {
        unnamedUsed[k] = true;
      }
    }
    records::EmployerRecord record;
    records::ContactDetails details;
    std::vector<Column> cut;
    int changed = 0;
    std::optional<std::string> reason =
        BuildEmployer(*row, map, header->fields.size(), input.encoding, schedule, ownCountry,
                      record, details, cut, changed);
    if (!reason) {
      auto found = seen.find(DuplicateKey(record));
      if (found != seen.end()) {
        reason = "same personnel, company and address as " + found->second;
      } else if (static_cast<int>(plan.employers.size()) >= freeNumbers) {
        reason = "no record number left: the file holds at most 32767 employers";
      }
    }
    if (reason) {
      Refuse(plan, row->number, std::move(*reason), row->fields);
      continue;
    }
    plan.cutTexts += static_cast<int>(cut.size());
    for (Column column : cut) {
      if (plan.cutExamples.size() < CutExamples) {
        plan.cutExamples.push_back("row " + std::to_string(row->number) + " " +
                                   std::string(ColumnName(column)));
      }
    }
    plan.changedTexts += changed;
    seen.emplace(DuplicateKey(record), "row " + std::to_string(row->number));
    plan.employers.push_back({row->number, record, details});
    const int weekPosition = map.position[static_cast<std::size_t>(Index(Column::Week))];
    plan.employers.back().weekless =
        records::HasWeek(record.code) &&
        (weekPosition < 0 || static_cast<std::size_t>(weekPosition) >= row->fields.size() ||
         IsBlankField(row->fields[static_cast<std::size_t>(weekPosition)]));
  }
  if (choices.spread) SpreadWeeks(plan, stored, schedule);
  for (std::size_t k = 0; k < unnamedUsed.size(); ++k) {
    if (unnamedUsed[k])
      plan.ignoredColumns.push_back(ShownColumnName("", static_cast<int>(k), input.encoding));
  }
  return plan;
}

std::string RefusedRowsPath(std::string_view inputPath) {
  // The ending is added to the full name, so "list.csv" gives "list.csv.refused.csv" and the input
  // itself is not overwritten.
  return std::string(inputPath) + ".refused.csv";
}

std::string RefusedRowsText(const ImportPlan& plan) {
  std::string text;
  // A mark stands only before UTF-8 (a file that began with one but is read
  // otherwise does not get it back).
  if (plan.byteOrderMark && plan.encoding == InputEncoding::Utf8) text += ByteOrderMark;
  text += CsvLine(ReasonName, plan.headerFields, plan.reasonPosition, plan.separator);
  text += plan.refusedLines;
  return text;
}

std::string ExportText(const std::vector<StoredEmployer>& employers,
                       const platform::CalendarDate& today) {
  std::string text(ByteOrderMark);
  text +=
      "record,code,week,personnel,company,location,address,city,history,note,"
      "email,phone,web,position,source,status,follow_up,follow_up_note,result\r\n";
  const auto add = [&](const std::string& field) {
    text += ',';
    text::AppendCsvCell(text, text::Cp437ToUtf8(records::WithoutTrailingBlanks(field)),
                        text::CsvGuard::Formula);
  };
  for (const StoredEmployer& employer : employers) {
    const records::EmployerRecord& record = employer.record;
    text += std::to_string(employer.number);
    add(std::string(1, record.code));
    // Contractors and agencies have no week: theirs is a leftover number.
    add(records::HasWeek(record.code) ? std::to_string(record.week) : std::string());
    add(record.personnel);
    add(record.company);
    add(record.location);
    add(record.address);
    add(record.cityStateZip);
    add(records::HistoryExportText(record.history, today));
    add(record.note);
    const records::ContactDetails& d = employer.details;
    add(d.email);
    add(d.phone);
    add(d.web);
    add(d.position);
    add(d.source);
    add(d.status == records::ContactStatus::Stop    ? "stop"
        : d.status == records::ContactStatus::Pause ? "pause " + records::DateIso(d.pauseUntil)
                                                    : "active");
    add(records::DateIso(d.followUp));
    add(d.followUpNote);
    add(d.results.empty() ? std::string()
                          : records::DateIso(d.results.front().date) + " " +
                                std::string(records::ResultName(d.results.front().kind)) + ": " +
                                d.results.front().text);
    text += "\r\n";
  }
  return text;
}

std::string NormalColumnName(std::string_view raw) { return NormalName(raw); }

std::optional<Column> FieldNamed(std::string_view typed) {
  const std::string name = NormalName(typed);
  if (name.empty()) return std::nullopt;
  for (int c = 0; c < ColumnCount; ++c) {
    if (NormalName(ColumnName(static_cast<Column>(c))) == name) return static_cast<Column>(c);
  }
  if (const KnownName* known = FindKnownName(name)) return known->column;
  return std::nullopt;
}

std::vector<std::string_view> KnownColumnNames() {
  std::vector<std::string_view> names;
  for (const KnownName& known : KnownNames) names.push_back(known.name);
  return names;
}

}  // namespace loader
