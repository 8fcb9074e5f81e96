// SPDX-License-Identifier: MIT
// The loader: CSV splitting, encodings, header mapping, the plan of an
// import with its refusals, the refused rows file, the commit into real data
// files in a temporary directory, and whole loader sessions against the test
// terminal.
#include "app/Loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <map>

#include <filesystem>
#include <string>
#include <vector>

#include "app/LoaderScreens.h"
#include "app/Program.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/IndexFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTerminal.h"

namespace app {
namespace {

using records::EmployerRecord;
using testing_support::FixedClock;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::TestTerminal;
using testing_support::WriteText;

// 06-15-1987: cycleWeek 4, weekOfQuarter 2.
const calendar::ScheduleNumbers Schedule = calendar::ComputeSchedule("06-15-1987");

// The defaults L and 4 are what a plan gives a row without code and week under Schedule. FitField
// pads each text with blanks to AddressWidth, or cuts it, so a record built here can be compared
// directly with one that was planned or decoded from the file. Fields not set here keep the
// initial values of EmployerRecord.
EmployerRecord Employer(const std::string& personnel, const std::string& company,
                        const std::string& address = "", char code = 'L', int16_t week = 4) {
  EmployerRecord record;
  record.code = code;
  record.week = week;
  record.personnel = records::FitField(personnel, records::AddressWidth);
  record.company = records::FitField(company, records::AddressWidth);
  record.address = records::FitField(address, records::AddressWidth);
  return record;
}

// The texts stay in place and just the code and the week change. The mark inside the record is
// separate from the list in deleted.rec, so a test can make the two disagree on purpose.
EmployerRecord Deleted() {
  EmployerRecord record = Employer("Gone", "Gone Inc");
  record.code = records::DeletedMark;
  record.week = 0;
  return record;
}

// Records are laid end to end with nothing between or before them, so the element at index k
// becomes record number k + 1 of employer.dat. RecordInFile counts on the same layout.
std::vector<uint8_t> EncodeAll(const std::vector<EmployerRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const EmployerRecord& record : records) {
    records::RecordBytes encoded = records::EncodeEmployer(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// Each text comes in as a C string, so it ends at its first zero byte. Tests that need zero bytes
// inside a text build a std::string with an explicit length instead.
std::vector<std::string> Fields(std::initializer_list<const char*> fields) {
  return std::vector<std::string>(fields.begin(), fields.end());
}

// The defaults describe an empty data directory: no stored employer to be a duplicate of, and
// 32767 free numbers, the largest value an int16_t record number can hold. Tests that force an
// encoding call PlanImport itself, as this shorthand leaves the encoding to be detected.
ImportPlan Plan(std::string_view csv, const std::vector<StoredEmployer>& stored = {},
                int freeNumbers = 32767) {
  return PlanImport(csv, Schedule, stored, freeNumbers);
}

// ---------------------------------------------------------------- CSV text

TEST(SplitCsv, FieldsQuotesAndLineEnds) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> rows;
    // Holds one number for each entry of rows: the line of the file on which that row begins,
    // counted from 1. CR LF counts as one line end and a CR alone also counts, so a refusal can
    // name the line an editor would show.
    std::vector<int> lines;
  } cases[] = {
      {"a,b,c\r\nd,e,f\r\n", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"a\rb\r", {{"a"}, {"b"}}, {1, 2}},
      {"\"Acme, Inc.\",x\n", {{"Acme, Inc.", "x"}}, {1}},
      {"\"say \"\"hi\"\"\",\"\"\n", {{"say \"hi\"", ""}}, {1}},
      // A line break inside quotes belongs to the field; the next row
      // begins on the line after it.
      {"\"12 Main St\r\nSuite 4\",b\r\nnext\r\n", {{"12 Main St\r\nSuite 4", "b"}, {"next"}}, {1, 3}},
      {"\"one\ntwo\nthree\"\nx\n", {{"one\ntwo\nthree"}, {"x"}}, {1, 4}},
      {"a,,\n", {{"a", "", ""}}, {1}},
      {"\n\na\n", {{""}, {""}, {"a"}}, {1, 2, 3}},
      {"\"quoted\" tail,b", {{"quoted tail", "b"}}, {1}},
      {"ab\"c,d", {{"ab\"c", "d"}}, {1}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows = SplitCsv(c.text);
    // An ASSERT, because the loop below indexes c.rows and c.lines by the number of rows found;
    // going on with a wrong count could read past their ends.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].fields, c.rows[k]) << c.text << " row " << k;
      EXPECT_EQ(rows[k].line, c.lines[k]) << c.text << " row " << k;
      // Holds for the whole table since each field that opens with a quote also closes it. In ab"c
      // the quote stands inside an unquoted field and is plain text, so it opens nothing.
      EXPECT_TRUE(rows[k].closed);
    }
  }
}

TEST(SplitCsv, QuoteOpenAtTheEndOfTheFile) {
  std::vector<CsvRow> rows = SplitCsv("a,b\n\"open,c\nd\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].closed);
  EXPECT_FALSE(rows[1].closed);
  EXPECT_EQ(rows[1].line, 2);
}

TEST(ReadInputText, EncodingByteOrderMarkAndEndMark) {
  struct Case {
    std::string bytes;
    InputEncoding encoding;
    // Tells whether a UTF-8 byte-order mark was found. It is kept apart from the encoding because
    // the two can disagree: one case below has the mark and is still read as Windows-1252. The
    // mark itself is not part of the body.
    bool mark;
    std::string body;
  } cases[] = {
      {"\xEF\xBB\xBF" "a,b\r\n", InputEncoding::Utf8, true, "a,b\r\n"},
      {"Caf\xC3\xA9\n", InputEncoding::Utf8, false, "Caf\xC3\xA9\n"},
      // What spreadsheets on Windows save as "CSV": Windows-1252.
      {"Jos\xE9 P\xE9rez\n", InputEncoding::Windows1252, false, "Jos\xE9 P\xE9rez\n"},
      // An overlong form and a lone continuation byte are not UTF-8.
      {"\xC0\xAF", InputEncoding::Windows1252, false, "\xC0\xAF"},
      {"x\x80", InputEncoding::Windows1252, false, "x\x80"},
      // A UTF-8 file with one stray byte stays UTF-8; a byte-order mark does
      // not make a Windows-1252 file UTF-8.
      {"Caf\xC3\xA9\nM\xC3\xBCller\nJos\xE9\n", InputEncoding::Utf8, false,
       "Caf\xC3\xA9\nM\xC3\xBCller\nJos\xE9\n"},
      {"\xEF\xBB\xBF" "Jos\xE9\n", InputEncoding::Windows1252, true, "Jos\xE9\n"},
      {"a,b\r\n\x1A", InputEncoding::Utf8, false, "a,b\r\n"},
      {"", InputEncoding::Utf8, false, ""},
  };
  for (const Case& c : cases) {
    std::string storage;
    InputText input = ReadInputText(c.bytes, storage);
    EXPECT_EQ(input.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(input.byteOrderMark, c.mark) << c.bytes;
    // The body is what the CSV splitter would see, so the mark at the front and the end mark 1A
    // after the last line must both be gone, while all other bytes stay as they were, still
    // unconverted.
    EXPECT_EQ(input.body, c.body) << c.bytes;
    EXPECT_FALSE(input.utf16);
  }
}

TEST(ReadInputText, Utf16WithItsByteOrderMarkIsReadAsText) {
  struct Case {
    // The cases give the length 28 explicitly because every second byte or so is zero and a plain
    // C string would stop at the first one. The count is 2 bytes of mark plus 13 characters of 2
    // bytes each, once with the low byte first and once with the high byte first.
    std::string bytes;
  } cases[] = {
      {std::string("\xFF\xFE" "c\0o\0m\0p\0a\0n\0y\0\n\0J\0o\0s\0\xE9\0\n\0", 28)},
      {std::string("\xFE\xFF" "\0c\0o\0m\0p\0a\0n\0y\0\n\0J\0o\0s\0\xE9\0\n", 28)},
  };
  for (const Case& c : cases) {
    // UTF-16 units have to become UTF-8 before they can be split, and the input is const, so the
    // converted text needs a buffer from the caller. Keep it alive for as long as the result is
    // read.
    std::string storage;
    InputText input = ReadInputText(c.bytes, storage);
    EXPECT_TRUE(input.utf16);
    // The encoding tells how to read the body, not what the file was: the text has already been
    // converted, so later steps treat it as UTF-8. The utf16 flag alone records where it came
    // from.
    EXPECT_EQ(input.encoding, InputEncoding::Utf8);
    EXPECT_EQ(input.body, "company\nJos\xC3\xA9\n");
    ImportPlan plan = Plan(c.bytes);
    ASSERT_TRUE(plan.problem.empty()) << plan.problem;
    ASSERT_EQ(plan.employers.size(), 1u);
    // Five characters are compared so that the padding blank after the accented letter is
    // included. It shows that the letter takes one byte, 82 in code page 437, and not the two
    // bytes C3 A9 of the body.
    EXPECT_EQ(plan.employers[0].record.company.substr(0, 5), "Jos\x82 ");
  }
}

TEST(FieldToCp437, ConversionBlanksAndRefusals) {
  struct Case {
    std::string field;
    InputEncoding encoding;
    bool converted;
    std::string text;
    // The first character that has no code page 437 form. It has a meaning just for refused
    // fields: the case with a zero byte expects 0 here as the refused character itself, so the
    // value 0 cannot be used to tell success from failure.
    char32_t missing;
    bool changed = false;
  } cases[] = {
      {"  Acme  ", InputEncoding::Utf8, true, "Acme", 0},
      {"Caf\xC3\xA9 M\xC3\xBCller", InputEncoding::Utf8, true, "Caf\x82 M\x81ller", 0},
      {"Caf\x82", InputEncoding::Cp437, true, "Caf\x82", 0},
      {"Jos\xE9 P\xE9rez", InputEncoding::Windows1252, true, "Jos\x82 P\x82rez", 0},
      // Picture characters are ordinary code page 437 text.
      {"\x01\x1A", InputEncoding::Cp437, true, "\x01\x1A", 0},
      {"a\xC2\xA0" "b", InputEncoding::Utf8, true, "a b", 0, true},
      {"12 Main St\r\nSuite 4", InputEncoding::Utf8, true, "12 Main St Suite 4", 0},
      {"a\nb\rc\td", InputEncoding::Cp437, true, "a b c d", 0},
      // Typographic punctuation takes its plain form.
      {"O\xE2\x80\x99" "Brien \xE2\x80\x9C" "Bob\xE2\x80\x9D \xE2\x80\x93 Co\xE2\x80\xA6",
       InputEncoding::Utf8, true, "O'Brien \"Bob\" - Co...", 0, true},
      {"O\x92" "Brien \x93" "Bob\x94 \x96 Co\x85", InputEncoding::Windows1252, true,
       "O'Brien \"Bob\" - Co...", 0, true},
      {"S\xC3\xA3o Pa\xC5\x82ka", InputEncoding::Utf8, true, "Sao Palka", 0, true},
      {"\xE4\xB8\xAD", InputEncoding::Utf8, false, "", 0x4E2D},
      {"bell\x07", InputEncoding::Utf8, false, "", 0x07},
      // The bytes Windows-1252 leaves undefined have no form.
      {"a\x81", InputEncoding::Windows1252, false, "", 0x81},
      {std::string("a\0b", 3), InputEncoding::Cp437, false, "", 0},
  };
  for (const Case& c : cases) {
    FieldText field = FieldToCp437(c.field, c.encoding);
    EXPECT_EQ(field.converted, c.converted) << c.field;
    // Text and changed are compared for converted fields, missing and strayByte for refused ones,
    // so the unused columns of a case are just fillers.
    if (c.converted) {
      EXPECT_EQ(field.text, c.text) << c.field;
      EXPECT_EQ(field.changed, c.changed) << c.field;
    } else {
      EXPECT_EQ(field.missing, c.missing) << c.field;
      EXPECT_FALSE(field.strayByte) << c.field;
    }
  }
  // The byte E9 does not start a valid UTF-8 sequence here. Missing then holds the byte value and
  // strayByte marks it as a byte, since the same number would otherwise read as the character
  // U+00E9, which does have a code page 437 form.
  FieldText stray = FieldToCp437("Jos\xE9", InputEncoding::Utf8);
  EXPECT_FALSE(stray.converted);
  EXPECT_TRUE(stray.strayByte);
  EXPECT_EQ(stray.missing, 0xE9u);
}

// ---------------------------------------------------------------- header

TEST(MapHeader, NamesInAnyOrderAndLetterCase) {
  CsvRow header;
  header.fields = Fields({"Week", " COMPANY ", "Phone", "City, State Zip", "personnel", "", "Note",
                          "E-Mail", "CODE", "Address", "location"});
  HeaderMap map = MapHeader(header, InputEncoding::Utf8);
  EXPECT_EQ(map.problem, "");
  // Indexed by Column, each value is the position in the header row counted from 0, or -1 for a
  // column the file lacks. The order is personnel, company, location, address, city state zip,
  // note, code, week; personnel is the fifth name, so its entry is 4. Reordering the Column values
  // breaks this table.
  const int expected[ColumnCount] = {4, 1, 10, 9, 3, 6, 8, 0, -1, -1, -1, -1, -1, -1};
  for (int c = 0; c < ColumnCount; ++c) EXPECT_EQ(map.position[c], expected[c]) << c;
  // The nameless column at position 5 is not reported here. Whether it matters depends on the rows
  // below it, which MapHeader does not see; PlanImport lists such a column when a row has text in
  // it.
  EXPECT_EQ(map.ignored, Fields({"Phone", "E-Mail"}));
  EXPECT_EQ(map.reasonPosition, -1);

  struct Case {
    std::vector<std::string> names;
    Column column;
  } named[] = {
      {Fields({"company", "city"}), Column::City},
      {Fields({"company", "City State Zip"}), Column::CityStateZip},
      {Fields({"company", "citystatezip"}), Column::CityStateZip},
      {Fields({"company", "cityStateZip"}), Column::CityStateZip},
      // The names of contact lists and other spreadsheets.
      {Fields({"company", "State/Province"}), Column::State},
      {Fields({"company", "Region"}), Column::State},
      {Fields({"company", "ZIP Code"}), Column::Zip},
      {Fields({"company", "postal_code"}), Column::Zip},
      {Fields({"company", "Post-code"}), Column::Zip},
      {Fields({"Company", "First Name"}), Column::FirstName},
      {Fields({"Company", "given_name"}), Column::FirstName},
      {Fields({"Company", "Surname"}), Column::LastName},
      {Fields({"Company", "Family Name"}), Column::LastName},
      {Fields({"personnel", "Organization"}), Column::Company},
      {Fields({"personnel", "Organisation"}), Column::Company},
      {Fields({"personnel", "Company Name"}), Column::Company},
      {Fields({"personnel", "EMPLOYER"}), Column::Company},
      {Fields({"company", "Street"}), Column::Address},
      {Fields({"company", "Address 1"}), Column::Address},
      {Fields({"company", "address_line_1"}), Column::Address},
      {Fields({"company", "Address 2"}), Column::Location},
      {Fields({"company", "History"}), Column::History},
  };
  // Each case puts the name under test at position 1, behind a first column that makes the header
  // acceptable. Names that mean company stand behind personnel, because two company columns would
  // be a fault.
  for (const Case& c : named) {
    header.fields = c.names;
    map = MapHeader(header, InputEncoding::Utf8);
    EXPECT_EQ(map.problem, "") << c.names[1];
    EXPECT_EQ(map.position[static_cast<int>(c.column)], 1) << c.names[1];
    EXPECT_TRUE(map.ignored.empty()) << c.names[1];
  }
  // A name alone makes the personnel when there is no personnel column.
  header.fields = Fields({"First Name", "Last Name"});
  EXPECT_EQ(MapHeader(header, InputEncoding::Utf8).problem, "");
}

// When a column for the whole personnel or the whole city line exists, its parts are dropped so
// that one field has one source. They get position -1 and join the unknown names in the ignored
// list, in the order of the header, so that the user is told about them.
TEST(MapHeader, PartsBesideTheWholeAreIgnored) {
  CsvRow header;
  header.fields = Fields({"Personnel", "First Name", "City", "city state zip", "ZIP", "Fax"});
  HeaderMap map = MapHeader(header, InputEncoding::Utf8);
  EXPECT_EQ(map.problem, "");
  EXPECT_EQ(map.position[static_cast<int>(Column::CityStateZip)], 3);
  EXPECT_EQ(map.position[static_cast<int>(Column::City)], -1);
  EXPECT_EQ(map.position[static_cast<int>(Column::FirstName)], -1);
  EXPECT_EQ(map.ignored, Fields({"First Name", "City", "ZIP", "Fax"}));
}

// Each fault here makes the whole file unusable, as no row could be read reliably without knowing
// its columns. Messages count columns from 1. Two different names for the same field clash as
// well: Company and Organization both mean the company.
TEST(MapHeader, FaultsOfTheFirstRow) {
  CsvRow header;
  header.fields = Fields({"company", "City State Zip", "city state zip"});
  EXPECT_EQ(MapHeader(header, InputEncoding::Utf8).problem,
            "Columns 2 and 3 of the first row both name the city state zip.");
  header.fields = Fields({"Company", "Organization"});
  EXPECT_EQ(MapHeader(header, InputEncoding::Utf8).problem,
            "Columns 1 and 2 of the first row both name the company.");
  header.fields = Fields({"Acme", "12 Main St", "Springfield"});
  EXPECT_EQ(MapHeader(header, InputEncoding::Utf8).problem,
            "The first row names no personnel and no company column.");
  header.fields = Fields({"reason", "personnel"});
  HeaderMap map = MapHeader(header, InputEncoding::Utf8);
  EXPECT_EQ(map.problem, "");
  // The reason column is what RefusedRowsText puts in front. It is remembered by position and not
  // listed as ignored, so that a corrected refused rows file can be loaded again without a remark
  // about it.
  EXPECT_EQ(map.reasonPosition, 0);
  EXPECT_TRUE(map.ignored.empty());
}

// ---------------------------------------------------------------- the plan

TEST(PlanImport, DefaultsOfCodeAndWeekAndTheFieldTexts) {
  ImportPlan plan = Plan(
      "personnel,company,location,address,city,note,code,week\r\n"
      "Ann Lee,Acme,Suite 4,12 Main St,\"Springfield, IL 62701\",from the paper,,\r\n"
      "Bo,Bolt,,,,,d,\r\n"
      "Cy,Crane,,,,,C,\r\n"
      "Di,Dart,,,,,a,9\r\n"
      "Ed,Elm,,,,,L,2\r\n"
      "Flo,Fir,,,,,D,13\r\n"
      "Gus,Gum,,,,,D,2.5\r\n");
  ASSERT_EQ(plan.problem, "");
  EXPECT_TRUE(plan.refused.empty());
  ASSERT_EQ(plan.employers.size(), 7u);

  EmployerRecord first = plan.employers[0].record;
  EXPECT_EQ(plan.employers[0].line, 2);
  EXPECT_EQ(first.code, 'L');
  // Both code and week are blank in this row. The code becomes L, and the week then follows from
  // the code: cycleWeek for L.
  EXPECT_EQ(first.week, Schedule.cycleWeek);
  EXPECT_EQ(first.personnel, records::FitField("Ann Lee", 42));
  EXPECT_EQ(first.company, records::FitField("Acme", 42));
  EXPECT_EQ(first.location, records::FitField("Suite 4", 42));
  EXPECT_EQ(first.address, records::FitField("12 Main St", 42));
  // With no state or ZIP column, a column named city supplies the whole city line, so the comma
  // and the state inside it pass through unchanged.
  EXPECT_EQ(first.cityStateZip, records::FitField("Springfield, IL 62701", 42));
  EXPECT_EQ(first.note, records::FitField("from the paper", 70));
  EXPECT_EQ(first.history, std::string(60, ' '));

  // One entry for each data row. A blank week takes weekOfQuarter, 2, for D and cycleWeek, 4, for
  // L and C. Small letters are accepted and stored as capitals. The 2.5 of the last row is stored
  // as 2 because its code is D; the next test refuses the same number with code A.
  struct Expected {
    char code;
    int16_t week;
  } expected[] = {{'L', 4}, {'D', 2}, {'C', 4}, {'A', 9}, {'L', 2}, {'D', 13}, {'D', 2}};
  for (std::size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(plan.employers[k].record.code, expected[k].code) << k;
    EXPECT_EQ(plan.employers[k].record.week, expected[k].week) << k;
  }
}

TEST(PlanImport, RowsRefusedWithTheirLineAndReason) {
  ImportPlan plan = Plan(
      "company,personnel,code,week,city\n"
      "Acme,Ann,x,,\n"
      "Bolt,Bo,LD,,\n"
      "Crane,Cy,L,6,\n"
      "Dart,Di,L,0,\n"
      "Elm,Ed,D,14,\n"
      "Fir,Flo,L,soon,\n"
      ",,L,3,Springfield\n"
      "\"Gum\nand Sons\",Gus,L,1,\n"
      "Hay,O\xE4\xB8\xADHara,,,\n"
      "Ivy,Ida,,,,extra\n"
      "Jay,Jo,L,5,\n"
      "Kay,Ko,A,2.5,\n");
  ASSERT_EQ(plan.problem, "");
  struct Expected {
    int line;
    const char* reason;
  } expected[] = {
      {2, "code \"x\" is not one of L, D, C, A"},
      {3, "code \"LD\" is not one of L, D, C, A"},
      {4, "week 6: valid weeks are 1 through 5"},
      {5, "week 0: valid weeks are 1 through 5"},
      {6, "week 14: valid weeks are 1 through 13"},
      {7, "week \"soon\" is not a number"},
      {8, "no personnel and no company"},
      {11, "personnel: character U+4E2D has no code page 437 form"},
      {12, "more fields than the first row names"},
      {14, "week \"2.5\" is not a whole number"},
  };
  ASSERT_EQ(plan.refused.size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_EQ(plan.refused[k].line, expected[k].line) << k;
    EXPECT_EQ(plan.refused[k].reason, expected[k].reason) << k;
  }
  // The fields are kept as they were split, empty ones included, so that the row can be written
  // out again as the user had it.
  EXPECT_EQ(plan.refused[0].fields, Fields({"Acme", "Ann", "x", "", ""}));
  ASSERT_EQ(plan.employers.size(), 2u);
  EXPECT_EQ(plan.employers[0].line, 9);
  // The line break inside the quoted name has become one blank. The row is otherwise good, so an
  // embedded break is no reason to refuse it.
  EXPECT_EQ(plan.employers[0].record.company, records::FitField("Gum and Sons", 42));
  EXPECT_EQ(plan.employers[1].line, 13);
}

TEST(PlanImport, DuplicatesOfStoredEmployersAndOfEarlierRows) {
  // The 3 is a record number, not a position: the list has one entry, and the refusals must still
  // say record 3.
  std::vector<StoredEmployer> stored = {{3, Employer("Ann", "Acme", "12 Main St")}};
  ImportPlan plan = Plan(
      "personnel,company,address,note\n"
      "Ann,Acme,12 Main St,same as record 3\n"
      "Ann,Acme,14 Main St,another address\n"
      "ann,ACME,12  Main St,letter case and blanks differ\n"
      "Bo,Bolt,,first\n"
      "\"  Bo \",Bolt,,\"second, blanks trimmed\"\n"
      "B\xC3\xB6 B\xC3\xA9,Bolt,,accented capitals\n"
      "B\xC3\x96  B\xC3\x89,BOLT,,\n",
      stored);
  ASSERT_EQ(plan.refused.size(), 4u);
  EXPECT_EQ(plan.refused[0].line, 2);
  EXPECT_EQ(plan.refused[0].reason, "same personnel, company and address as record 3");
  EXPECT_EQ(plan.refused[1].line, 4);
  EXPECT_EQ(plan.refused[1].reason, "same personnel, company and address as record 3");
  EXPECT_EQ(plan.refused[2].line, 6);
  EXPECT_EQ(plan.refused[2].reason, "same personnel, company and address as line 5");
  EXPECT_EQ(plan.refused[3].line, 8);
  EXPECT_EQ(plan.refused[3].reason, "same personnel, company and address as line 7");
  ASSERT_EQ(plan.employers.size(), 3u);
  EXPECT_EQ(plan.employers[0].line, 3);
  EXPECT_EQ(plan.employers[1].line, 5);
}

TEST(PlanImport, TextsAreCutToTheirFieldsAndCodePage437InputIsKept) {
  const std::string longName(50, 'n');
  // The first row is too long in two fields, 50 characters for 42 places and 80 for 70. The second
  // holds the byte 81, which is the letter u with two dots in code page 437.
  const std::string csv = "personnel,note\r\n" + longName + "," + std::string(80, 'x') +
                          "\r\nM\x81ller,ok\r\n";
  // Byte 81 is no Windows-1252 character: read so, the row is refused.
  ImportPlan found = Plan(csv);
  EXPECT_EQ(found.encoding, InputEncoding::Windows1252);
  ASSERT_EQ(found.refused.size(), 1u);
  EXPECT_EQ(found.refused[0].reason, "personnel: character U+0081 has no code page 437 form");
  // An encoding given by the caller overrides the detection. Code page 437 text has to be chosen
  // this way here, since the same bytes were taken for Windows-1252 above.
  ImportPlan plan = PlanImport(csv, Schedule, {}, 32767, InputEncoding::Cp437);
  EXPECT_EQ(plan.encoding, InputEncoding::Cp437);
  ASSERT_EQ(plan.employers.size(), 2u);
  // Counts texts, not rows: both cuts are in the first row, one in the personnel and one in the
  // note. Cutting does not refuse a row.
  EXPECT_EQ(plan.cutTexts, 2);
  EXPECT_EQ(plan.employers[0].record.personnel, std::string(42, 'n'));
  EXPECT_EQ(plan.employers[0].record.note, std::string(70, 'x'));
  EXPECT_EQ(plan.employers[1].record.personnel, records::FitField("M\x81ller", 42));
}

TEST(PlanImport, BlankRowsUnknownColumnsAndFaultsOfTheWholeFile) {
  ImportPlan plan = Plan("\r\n,,\r\nCompany,Phone,,\r\nAcme,555,,\r\n,,,\r\nBolt,,,kept\r\n\r\n");
  EXPECT_EQ(plan.problem, "");
  EXPECT_EQ(plan.employers.size(), 2u);
  EXPECT_EQ(plan.employers[0].line, 4);
  EXPECT_EQ(plan.blankRows, 2);
  EXPECT_EQ(plan.ignoredColumns, Fields({"Phone", "column 4 (no name)"}));

  EXPECT_EQ(Plan("").problem, "The file holds no rows.");
  EXPECT_EQ(Plan("\r\n,\r\n").problem, "The file holds no rows.");
  // An open quote in the header would have taken in all that follows, so there are no columns to
  // trust and the file is turned away as a whole, not row by row.
  EXPECT_EQ(Plan("\"company\n").problem, "A quoted name in the first row is not closed.");
  EXPECT_EQ(Plan("Acme,Ann\nBolt,Bo\n").problem,
            "The first row names no personnel and no company column.");
  // A plan with a problem carries no employers, so nothing could be committed from it by mistake.
  EXPECT_TRUE(Plan("Acme,Ann\nBolt,Bo\n").employers.empty());
}

TEST(PlanImport, NoMoreEmployersThanFreeRecordNumbers) {
  ImportPlan plan = Plan("company\nA\nB\nC\n", {}, 2);
  ASSERT_EQ(plan.employers.size(), 2u);
  ASSERT_EQ(plan.refused.size(), 1u);
  EXPECT_EQ(plan.refused[0].line, 4);
  EXPECT_EQ(plan.refused[0].reason, "no record number left: the file holds at most 32767 employers");
}

// ---------------------------------------------------------------- refused rows file

TEST(RefusedRowsText, ReasonFirstThenTheRowsAsTheyStood) {
  ImportPlan plan = Plan(
      "\xEF\xBB\xBFpersonnel,company,\"city, state zip\",code\r\n"
      "Ann,\"Acme, \"\"Inc\"\"\",\"Springfield\r\nIL\",x\r\n"
      "Bo,Bolt,,\r\n"
      ",, Nowhere ,\r\n");
  // The Bo row is good and does not appear in the text below. The header and the two refused rows
  // do, with the reason as a new first field.
  ASSERT_EQ(plan.refused.size(), 2u);
  // A field is quoted when it holds the separator, a quote or a line break, or when it begins or
  // ends with a blank, as " Nowhere " does. Other fields go out bare, even if the input had them
  // quoted. The byte-order mark of the input is written again.
  EXPECT_EQ(RefusedRowsText(plan),
            "\xEF\xBB\xBFreason,personnel,company,\"city, state zip\",code\r\n"
            "\"code \"\"x\"\" is not one of L, D, C, A\",Ann,\"Acme, \"\"Inc\"\"\",\"Springfield\r\nIL\",x\r\n"
            "no personnel and no company,,,\" Nowhere \",\r\n");
  // The ending is added to the full name, not put in place of .csv, so jobs.csv and jobs.txt would
  // get different refused rows files.
  EXPECT_EQ(RefusedRowsPath("/home/ann/jobs.csv"), "/home/ann/jobs.csv.refused.csv");
}

TEST(RefusedRowsText, AnEarlierReasonColumnIsReplacedAndTheEncodingKept) {
  // A refused rows file corrected in part and loaded again.
  ImportPlan plan = Plan("reason,company,code\r\nold reason,Acme,q\r\nold,Caf\xE9,\r\n");
  // The byte E9 that settles the encoding is in the last row, which is accepted. The encoding
  // belongs to the file as a whole, and the refused rows are written in it even if they hold plain
  // letters.
  EXPECT_EQ(plan.encoding, InputEncoding::Windows1252);
  ASSERT_EQ(plan.refused.size(), 1u);
  ASSERT_EQ(plan.employers.size(), 1u);
  EXPECT_TRUE(plan.ignoredColumns.empty());
  EXPECT_EQ(RefusedRowsText(plan),
            "reason,company,code\r\n\"code \"\"q\"\" is not one of L, D, C, A\",Acme,q\r\n");
  // Loading the refused rows file again finds the same row refused.
  ImportPlan again = Plan(RefusedRowsText(plan));
  ASSERT_EQ(again.refused.size(), 1u);
  // The fields of the plan still contain the reason read from the file. Dropping it is left to
  // RefusedRowsText, which knows its position from the header.
  EXPECT_EQ(again.refused[0].fields, Fields({"code \"q\" is not one of L, D, C, A", "Acme", "q"}));
  // Writing, loading and writing again gives the same text. If the old reason were not removed,
  // each pass would add another column in front.
  EXPECT_EQ(RefusedRowsText(again), RefusedRowsText(plan));
}

// ---------------------------------------------------------------- files as people have them

TEST(PlanImport, FilesAsSpreadsheetsAndContactListsSaveThem) {
  struct Case {
    const char* what;
    std::string csv;
    InputEncoding encoding;
    char separator;
    // The personnel, company and city line of the first employer.
    std::string personnel;
    std::string company;
    std::string city;
    int changed;
  } cases[] = {
      {"Windows-1252, as spreadsheets on Windows save CSV",
       "Personnel,Company\r\nJos\xE9 P\xE9rez,Caf\xE9 Sol\r\n", InputEncoding::Windows1252, ',',
       "Jos\x82 P\x82rez", "Caf\x82 Sol", "", 0},
      {"semicolons, as spreadsheets in many languages save CSV",
       "Company;Personnel;City State Zip\r\nM\xC3\xBCller GmbH;Anna;10115 Berlin\r\n",
       InputEncoding::Utf8, ';', "Anna", "M\x81ller GmbH", "10115 Berlin", 0},
      {"a semicolon file whose fields hold commas",
       "company;note;city\r\n\"Acme, Inc\";a, b, c;Lyon\r\n", InputEncoding::Utf8, ';', "",
       "Acme, Inc", "Lyon", 0},
      {"tabs", "company\tpersonnel\tcity\r\nAcme\tAnn\tBoston\r\n", InputEncoding::Utf8, '\t',
       "Ann", "Acme", "Boston", 0},
      {"a contact list",
       "First Name,Last Name,Company,City,State,ZIP,Phone\r\n"
       "Ann,Lee,Acme,Springfield,IL,62701,555\r\n",
       InputEncoding::Utf8, ',', "Ann Lee", "Acme", "Springfield, IL 62701", 0},
      {"a contact list with parts missing",
       "given name,surname,organization,city,postal code\r\n,Lee,Acme,Boston,02101\r\n",
       InputEncoding::Utf8, ',', "Lee", "Acme", "Boston, 02101", 0},
      {"state and ZIP without a city", "company,state,zip\r\nAcme,IL,62701\r\n",
       InputEncoding::Utf8, ',', "", "Acme", "IL 62701", 0},
      {"typographic punctuation in UTF-8",
       "personnel,company,city\r\nPat O\xE2\x80\x99" "Brien,\xE2\x80\x9CSol\xE2\x80\x9D \xE2\x80\x93 Caf\xC3\xA9s,S\xC3\xA3o Paulo\r\n",
       InputEncoding::Utf8, ',', "Pat O'Brien", "\"Sol\" - Caf\x82s", "Sao Paulo", 3},
      {"typographic punctuation in Windows-1252",
       "personnel,company\r\nPat O\x92" "Brien,Sol\x85\r\n", InputEncoding::Windows1252, ',',
       "Pat O'Brien", "Sol...", "", 2},
      {"a city line split into parts, one with a stand-in",
       "company,city,state\r\nAcme,\xC5\x81\xC3\xB3" "d\xC5\xBA,\r\n", InputEncoding::Utf8, ',', "",
       "Acme", "L\xA2" "dz", 1},
  };
  for (const Case& c : cases) {
    ImportPlan plan = Plan(c.csv);
    ASSERT_EQ(plan.problem, "") << c.what;
    EXPECT_EQ(plan.encoding, c.encoding) << c.what;
    EXPECT_EQ(plan.separator, c.separator) << c.what;
    // The message reads refused[0], which exists only if the check fails. That works because the
    // operands after << are evaluated just in the case of failure.
    EXPECT_TRUE(plan.refused.empty()) << c.what << ": " << plan.refused[0].reason;
    ASSERT_EQ(plan.employers.size(), 1u) << c.what;
    const EmployerRecord& record = plan.employers[0].record;
    EXPECT_EQ(record.personnel, records::FitField(c.personnel, 42)) << c.what;
    EXPECT_EQ(record.company, records::FitField(c.company, 42)) << c.what;
    // A city line built from parts joins city and the rest with a comma and a blank, state and ZIP
    // with a blank. Missing parts leave no stray mark behind: without a state it is "Boston,
    // 02101", without a city "IL 62701".
    EXPECT_EQ(record.cityStateZip, records::FitField(c.city, 42)) << c.what;
    EXPECT_EQ(plan.changedTexts, c.changed) << c.what;
  }
}

TEST(PlanImport, AUtf8FileWithAStrayByteRefusesOnlyThatRow) {
  // Exported as UTF-8, then one row typed in by a program that wrote Latin-1.
  const std::string csv =
      "personnel,company\r\n"
      "Ren\xC3\xA9,Caf\xC3\xA9 M\xC3\xBCller\r\n"
      "Jos\xE9,Bolt\r\n"
      "Zo\xC3\xAB,Crane\r\n";
  ImportPlan plan = Plan(csv);
  // One bad byte among valid UTF-8 sequences does not turn the whole file into Windows-1252.
  // Otherwise both good rows would be read wrongly, C3 A9 becoming two characters instead of one
  // accented letter.
  EXPECT_EQ(plan.encoding, InputEncoding::Utf8);
  ASSERT_EQ(plan.employers.size(), 2u);
  EXPECT_EQ(plan.employers[0].record.company, records::FitField("Caf\x82 M\x81ller", 42));
  EXPECT_EQ(plan.employers[1].record.personnel, records::FitField("Zo\x89", 42));
  ASSERT_EQ(plan.refused.size(), 1u);
  EXPECT_EQ(plan.refused[0].line, 3);
  EXPECT_EQ(plan.refused[0].reason, "personnel: byte E9 is not UTF-8");
  // The whole file read as Windows-1252 instead: one encoding for all rows.
  ImportPlan other = PlanImport(csv, Schedule, {}, 32767, InputEncoding::Windows1252);
  EXPECT_EQ(other.encoding, InputEncoding::Windows1252);
  ASSERT_EQ(other.employers.size() + other.refused.size(), 3u);
  EXPECT_EQ(other.employers[0].record.personnel.substr(0, 4), "Jos\x82");
}

// What counts is how many known column names a separator yields in the first row that has text,
// not how often it occurs. In "nothing;known" neither reading gives a known name, so the tie goes
// to the comma in spite of the semicolon.
TEST(DetectSeparator, TheOneThatNamesTheMostColumns) {
  struct Case {
    std::string body;
    char separator;
  } cases[] = {
      {"company,personnel\n", ','},
      {"company;personnel\n", ';'},
      {"company\tpersonnel\n", '\t'},
      // Commas inside names do not count; a tie is a comma.
      {"\"Company, Name\";personnel;city\n", ';'},
      {"company\n", ','},
      {"\r\n;;\r\ncompany;note\r\n", ';'},
      {"nothing;known\n", ','},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectSeparator(c.body), c.separator) << c.body;
  // The refused rows file keeps the separator of the input.
  ImportPlan plan = Plan("company;code\r\nAcme, Inc;Q\r\n");
  // The comma in "Acme, Inc" needs no quotes here because the separator is a semicolon. The reason
  // is quoted for the quotes it contains, not for its commas.
  EXPECT_EQ(RefusedRowsText(plan),
            "reason;company;code\r\n\"code \"\"Q\"\" is not one of L, D, C, A\";Acme, Inc;Q\r\n");
}

TEST(RefusedRowsText, WindowsInputGetsWindowsReasons) {
  // A byte-order mark before Windows-1252 text is not written back.
  ImportPlan plan = Plan("\xEF\xBB\xBF" "company,code\r\nCaf\xE9,Q\xE9\r\n");
  ASSERT_EQ(plan.refused.size(), 1u);
  // The reason repeats the accented letter of the code, which must go out as the single byte E9
  // like the rest of the file. Written as UTF-8, the two bytes would leave a file with mixed
  // encodings that could not be loaded back properly.
  EXPECT_EQ(RefusedRowsText(plan),
            "reason,company,code\r\n"
            "\"code \"\"Q\xE9\"\" is not one of L, D, C, A\",Caf\xE9,Q\xE9\r\n");
}

// ---------------------------------------------------------------- export

TEST(ExportText, EveryColumnQuotedWhereNeeded) {
  EmployerRecord record = Employer("Ann \"Red\" Lee", "Caf\x82, M\x81ller", "1 Elm", 'C', 9);
  record.location = records::FitField("Suite 4", 42);
  record.cityStateZip = records::FitField("Springfield, IL 62701", 42);
  record.history = records::FitField("      03-87", 60);
  record.note = records::FitField("call back", 70);
  // The export is UTF-8 with a byte-order mark, whatever the code page 437 bytes inside the
  // records. The record column shows the numbers 7 and 9 handed in, not positions. Padding at the
  // end of a text is dropped, but the history keeps its leading blanks and is quoted for them.
  EXPECT_EQ(ExportText({{7, record}, {9, Employer("Bo", "Bolt")}}),
            "\xEF\xBB\xBFrecord,code,week,personnel,company,location,address,city,history,note\r\n"
            "7,C,9,\"Ann \"\"Red\"\" Lee\",\"Caf\xC3\xA9, M\xC3\xBCller\",Suite 4,1 Elm,"
            "\"Springfield, IL 62701\",\"      03-87\",call back\r\n"
            "9,L,4,Bo,Bolt,,,,,\r\n");
}

TEST(RecordNumbersText, RunsAndSingleNumbers) {
  EXPECT_EQ(RecordNumbersText({}), "");
  EXPECT_EQ(RecordNumbersText({7}), "7");
  // Numbers stay in the order given, here the order in which slots were filled, so 9 comes before
  // 5. Three or more rising neighbours are joined as a run; a pair such as 1, 2 in the next check
  // is still written out.
  EXPECT_EQ(RecordNumbersText({9, 5, 12, 13, 14}), "9, 5, 12 to 14");
  EXPECT_EQ(RecordNumbersText({1, 2, 4, 5, 6, 7}), "1, 2, 4 to 7");
}

// ---------------------------------------------------------------- data files

// A data directory with "deleted.rec" and "employer.dat" as given, and a
// program on it (the loader's prefixes come from the arguments).
struct DataDirectory : ::testing::Test {
  // The bytes written to employer.dat are kept in employerBytes, so that a test can later show
  // that the file was left untouched. LoaderSession hides this function with one of the same name;
  // it is not virtual.
  void SetUpFiles(const std::vector<int16_t>& deleted, const std::vector<EmployerRecord>& stored) {
    WriteText(dir.path() / "deleted.rec", records::DeletedListText(deleted));
    employerBytes = EncodeAll(stored);
    testing_support::WriteBytes(dir.path() / "employer.dat", employerBytes);
  }
  // Opens the files as the loader does before it plans.
  void OpenFiles() {
    // The prefix has to be set before the two record calls, as the store finds its files through
    // it, and the file has to be open before its employers are read. Sessions do not use this
    // function: LoadData takes the prefix from the arguments.
    program.dataPrefix = dir.Prefix();
    program.store.dataPrefix = dir.Prefix();
    program.schedule = Schedule;
    records::LoadDeletedList(program.store);
    records::OpenEmployerFile(program.store);
    ASSERT_TRUE(ReadStoredEmployers(program.store, stored));
  }
  // Numbers start at 1, so record 3 begins at byte 2 * RecordLength. The number must lie within
  // the file, since the pointer arithmetic checks no bounds.
  EmployerRecord RecordInFile(int n) {
    std::vector<uint8_t> bytes = ReadBytes(dir.path() / "employer.dat");
    std::span<const uint8_t, records::RecordLength> slice(bytes.data() + (n - 1) * records::RecordLength,
                                                          records::RecordLength);
    return records::DecodeEmployer(slice);
  }
  std::vector<uint8_t> Bytes(const char* name) { return ReadBytes(dir.path() / name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir.path() / name); }
  // Collects the names that index files can have: local and distant with a week, agency, and
  // contract.or. Other files in the directory, such as the input and the refused rows, are passed
  // over.
  std::vector<std::string> IndexFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("local.") || name.starts_with("distant.") || name == "agency" ||
          name == "contract.or") {
        names.push_back(name);
      }
    }
    // A directory is listed in no particular order, so the names are sorted to compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order of these members matters, as they are built from top to bottom: console takes
  // terminal and clock, and program takes console, files and the prefix of dir. Moving program up
  // would hand it objects not yet built.
  TempDir dir;
  TestTerminal terminal;
  FixedClock clock{{6, 15, 1987}};
  console::Console console{terminal, clock};
  platform::FileTable files;
  Program program{console, files, {"/opt/bin/ferlint", dir.Prefix()}};
  std::vector<uint8_t> employerBytes;
  std::vector<StoredEmployer> stored;
};

TEST_F(DataDirectory, StoredEmployersLeaveOutDeletedRecordsButNotLiveOnesOnTheList) {
  // Number 2 is on the list but its record is live (a list older than the
  // records); record 3 carries the mark without being on the list.
  SetUpFiles({2}, {Employer("A", "A"), Employer("B", "B"), Deleted()});
  OpenFiles();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].number, 1);
  EXPECT_EQ(stored[1].number, 2);
  // One number to reuse plus the 32764 numbers after the three records in the file, 32765 in all.
  EXPECT_EQ(FreeRecordNumbers(program.store), 1 + 32767 - 3);
}

TEST_F(DataDirectory, CommitReusesDeletedSlotsLastInFirstOutThenAppends) {
  std::vector<EmployerRecord> records(10);
  for (int n = 1; n <= 10; ++n) records[n - 1] = Employer("P" + std::to_string(n), "C");
  // Index 4 is record number 5 and index 8 is number 9, the two numbers given to the deleted list
  // below.
  records[4] = Deleted();
  records[8] = Deleted();
  SetUpFiles({5, 9}, records);
  // An index file from earlier runs is appended to, not replaced.
  testing_support::WriteBytes(dir.path() / "local. 3", {26, 0});
  OpenFiles();
  ImportPlan plan = PlanImport(
      "company,code,week\r\nNew L3,L,3\r\nNew D12,D,12\r\nNew A,A,\r\nNew C,C,\r\nNew L3b,,3\r\n",
      Schedule, stored, FreeRecordNumbers(program.store));
  ASSERT_EQ(plan.employers.size(), 5u);

  CommitOutcome outcome = CommitImport(program, plan);
  EXPECT_TRUE(outcome.complete);
  // The list holds 5 and then 9 and is used from its end, so the first new employer gets 9 and the
  // second 5. The other three are appended after the ten records as 11, 12 and 13.
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{9, 5, 11, 12, 13}));
  // The commit closes employer.dat, so the checks below read what has reached the file.
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));

  EXPECT_EQ(Bytes("employer.dat").size(), 13u * records::RecordLength);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(RecordInFile(outcome.numbers[k]), plan.employers[k].record) << k;
  }
  // The eight live records around the reused slots must be unchanged. An error of one in computing
  // a position would damage a neighbour and show here.
  for (int n : {1, 2, 3, 4, 6, 7, 8, 10}) EXPECT_EQ(RecordInFile(n), records[n - 1]) << n;

  EXPECT_EQ(IndexFiles(), Fields({"agency", "contract.or", "distant. 12", "local. 3"}));
  // Entries are record numbers of two bytes, low byte first. The old entry 26 stays in front, then
  // come 9 for the first row and 13 for the last, whose blank code became L. The order is that of
  // the rows.
  EXPECT_EQ(Bytes("local. 3"), (std::vector<uint8_t>{26, 0, 9, 0, 13, 0}));
  EXPECT_EQ(Bytes("distant. 12"), (std::vector<uint8_t>{5, 0}));
  EXPECT_EQ(Bytes("agency"), (std::vector<uint8_t>{11, 0}));
  EXPECT_EQ(Bytes("contract.or"), (std::vector<uint8_t>{12, 0}));
  // Both numbers have been used up, and an empty list is written as a single line with 0.
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n");
}

TEST_F(DataDirectory, CommitWithoutReusedSlotsLeavesDeletedRecAlone) {
  WriteText(dir.path() / "deleted.rec", " 0 \r\n 0 \r\n");  // as Create writes it
  OpenFiles();
  ImportPlan plan = PlanImport("company\nAcme\n", Schedule, stored, FreeRecordNumbers(program.store));
  CommitOutcome outcome = CommitImport(program, plan);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{1}));
  // The file starts with two lines of 0, while a rewritten empty list has one. Finding both lines
  // still there shows that the file was not written at all when no slot was reused.
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n 0 \r\n");
  EXPECT_EQ(Bytes("local. 4"), (std::vector<uint8_t>{1, 0}));
}

TEST_F(DataDirectory, ANumberOnTheListWhoseRecordIsLiveIsNotOverwritten) {
  SetUpFiles({3}, {Employer("A", "A"), Employer("B", "B"), Employer("C", "C")});
  OpenFiles();
  ImportPlan plan = PlanImport("company\nNew\n", Schedule, stored, FreeRecordNumbers(program.store));
  CommitOutcome outcome = CommitImport(program, plan);
  // Number 3 is taken from the list, but its record carries no deleted mark, so it is passed over
  // and the new employer goes to the end as 4. The number also leaves the list, which is empty
  // afterwards, so it is not tried again.
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{4}));
  EXPECT_EQ(RecordInFile(3), Employer("C", "C"));
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n");
}

TEST_F(DataDirectory, WhenDeletedRecCannotBeReplacedNothingIsWritten) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::vector<uint8_t> deletedBefore = Bytes("deleted.rec");
  // "deleted.rec" cannot be replaced: nobody may write it.
  std::filesystem::permissions(dir.path() / "deleted.rec", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  OpenFiles();
  ImportPlan plan = PlanImport("company\nNew\nOther\n", Schedule, stored, FreeRecordNumbers(program.store));
  ASSERT_EQ(plan.employers.size(), 2u);
  // The first employer would have reused number 2 and the second would have been appended. The
  // failure with deleted.rec has to come before either is written: a record put into slot 2 while
  // the list still names it would leave the two files at odds.
  const CommitOutcome outcome = CommitImport(program, plan);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.endStatus, 1);
  EXPECT_TRUE(outcome.numbers.empty());
  EXPECT_FALSE(outcome.complete);
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(Bytes("deleted.rec"), deletedBefore);
  EXPECT_TRUE(IndexFiles().empty());
}

TEST_F(DataDirectory, AnExportLoadsBackWhole) {
  std::vector<EmployerRecord> records = {
      Employer("Ann \"Red\" Lee", "Caf\x82, M\x81ller", "1 Elm St", 'L', 2),
      Employer("Bo", "Bolt", "", 'D', 13),
      Deleted(),
      Employer("Cy", "Crane", "9 Oak", 'C', 9),
      Employer("Di", "Dart", "", 'A', 1),
  };
  records[0].location = records::FitField("Suite 4", 42);
  records[0].cityStateZip = records::FitField("Springfield, IL 62701", 42);
  // The byte 01 is a picture character of code page 437. It goes out as its Unicode character and
  // has to come back as the same byte, which tests both directions of the conversion.
  records[0].note = records::FitField("line one; \x01 two", 70);
  records[3].history = records::FitField("      03-87 04-87", 60);
  SetUpFiles({3}, records);
  OpenFiles();
  const std::string exportPath = dir.Prefix() + "employers.csv";
  ASSERT_TRUE(WriteExport(program, exportPath, stored));
  const std::string exported = ReadText(exportPath);
  EXPECT_EQ(exported, ExportText(stored));
  EXPECT_TRUE(exported.starts_with("\xEF\xBB\xBFrecord,code,week,personnel,company,location,"
                                   "address,city,history,note\r\n1,L,2,"));

  // Into the same directory: every row is already there.
  ImportPlan same = PlanImport(exported, Schedule, stored, FreeRecordNumbers(program.store));
  EXPECT_TRUE(same.employers.empty());
  // Four rows for five records, as the deleted one is not exported. The last refusal therefore
  // speaks of record 5 although it is the fourth row.
  ASSERT_EQ(same.refused.size(), 4u);
  EXPECT_EQ(same.refused[0].reason, "same personnel, company and address as record 1");
  EXPECT_EQ(same.refused[3].reason, "same personnel, company and address as record 5");

  // Into an empty data directory: the same employers, numbered afresh.
  TempDir empty;
  WriteText(empty.path() / "deleted.rec", " 0 \r\n 0 \r\n");
  platform::FileTable otherFiles;
  // The second program shares the console but has its own file table, because both programs use
  // the same file number for employer.dat and must not get hold of each other's file.
  Program other{console, otherFiles, {"/opt/bin/ferlint", empty.Prefix()}};
  other.dataPrefix = empty.Prefix();
  other.store.dataPrefix = empty.Prefix();
  records::LoadDeletedList(other.store);
  records::OpenEmployerFile(other.store);
  ImportPlan plan = PlanImport(exported, Schedule, {}, FreeRecordNumbers(other.store));
  EXPECT_TRUE(plan.refused.empty());
  // The record column of an export is not read back. The numbers come from the target directory,
  // so employers 1, 2, 4 and 5 become 1, 2, 3 and 4 there.
  EXPECT_EQ(plan.ignoredColumns, Fields({"record"}));
  CommitOutcome outcome = CommitImport(other, plan);
  ASSERT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{1, 2, 3, 4}));
  const std::vector<uint8_t> written = ReadBytes(empty.path() / "employer.dat");
  ASSERT_EQ(written.size(), 4u * records::RecordLength);
  std::size_t k = 0;
  // n is the old record number and k the position in the new file. For example, old record 4 is
  // compared with the slice at k = 2, the third new record.
  for (int n : {1, 2, 4, 5}) {
    std::span<const uint8_t, records::RecordLength> slice(written.data() + k * records::RecordLength,
                                                          records::RecordLength);
    EXPECT_EQ(records::DecodeEmployer(slice), records[n - 1]) << n;
    ++k;
  }
}

// The refused rows replace only their own file: a link planted where the
// new file used to be made is never followed.
TEST_F(DataDirectory, RefusedRowsFollowNoPlantedLink) {
  WriteText(dir.path() / "victim", "not yours");
  const std::string path = (dir.path() / "jobs.csv.refused.csv").string();
  std::filesystem::create_symlink(dir.path() / "victim", path + ".new");
  // The last argument {} is a count of 0 free numbers. It does not matter here, as the one row has
  // the code X and is meant to be refused in either case.
  ImportPlan plan = PlanImport("company,code\nAcme,X\n", Schedule, stored, {});
  ASSERT_EQ(plan.refused.size(), 1u);
  ASSERT_TRUE(WriteRefusedRows(program, path, plan));
  EXPECT_EQ(ReadText(path), RefusedRowsText(plan));
  EXPECT_EQ(ReadText(dir.path() / "victim"), "not yours");
  // The link must be left as it was: neither written through, which the check above covers, nor
  // replaced or removed.
  EXPECT_TRUE(std::filesystem::is_symlink(path + ".new"));
}

// ---------------------------------------------------------------- sessions

struct LoaderSession : DataDirectory {
  // The data files as a run of ferlint leaves them: every live employer
  // named by the index file of its code and week.
  void SetUpFiles(const std::vector<int16_t>& deleted, const std::vector<EmployerRecord>& stored) {
    DataDirectory::SetUpFiles(deleted, stored);
    // A table of its own for the setup, so that the table of the program under test has had no
    // part in these files when LoadData starts.
    platform::FileTable indexFiles;
    for (std::size_t k = 0; k < stored.size(); ++k) {
      records::AppendIndexEntry(indexFiles, dir.Prefix(), static_cast<int16_t>(k + 1), stored[k]);
    }
  }
  // Compares names and contents together: an index file that is added, removed or grown makes two
  // snapshots differ.
  std::map<std::string, std::vector<uint8_t>> IndexSnapshot() {
    std::map<std::string, std::vector<uint8_t>> snapshot;
    for (const std::string& name : IndexFiles()) snapshot[name] = Bytes(name.c_str());
    return snapshot;
  }
  // Returns the full path, ready to be typed at the file question. Calls that use the default name
  // replace the same jobs.csv.
  std::string Input(const std::string& csv, const char* name = "jobs.csv") {
    WriteText(dir.path() / name, csv);
    return (dir.path() / name).string();
  }
  std::string Row(int row) { return console.screen.Text(row); }
  // The text of a prompt-area row from column 5, without trailing blanks.
  std::string PromptRow(int row) {
    return std::string(records::WithoutTrailingBlanks(console.screen.Text(row, 5, 74)));
  }
  std::string ScreenRow(int row) {
    return std::string(records::WithoutTrailingBlanks(console.screen.Text(row)));
  }
  // Runs the loader until the keys typed are used up, and closes what it
  // left open for the next run.
  void RunUntilTheKeysEnd() {
    // The test terminal throws TerminalGone when a key is wanted and none is left, which stops the
    // loader in the middle of a question with its screen intact. Because it did not return
    // normally, employer.dat may still be open, and a later run in the same test has to open it
    // again.
    EXPECT_THROW(LoadData(program), console::TerminalGone);
    files.CloseAll();
  }
};

const std::string Jobs =
    "Company,Personnel,Code,Week,Phone\r\n"
    "Acme,Ann,L,3,555\r\n"
    "Bolt,Bo,X,,556\r\n"
    "Crane,Cy,D,,557\r\n";

TEST_F(LoaderSession, ImportConfirmedWritesEverythingAndTheRefusedRows) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::string input = Input(Jobs);
  // All keys are queued before the loader starts: the file name, the answer to the question, and
  // one key to leave the last screen.
  terminal.TypeLine(input);
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(program);

  EXPECT_EQ(program.dataPrefix, dir.Prefix());
  EXPECT_EQ(program.loaderPrefix, "/opt/bin/");
  EXPECT_EQ(ScreenRow(1), std::string(25, ' ') + "Load data from outside source");
  // Acme takes over the deleted slot 2 and Crane is appended as 3. Bolt, with code X, is the
  // refused row.
  EXPECT_EQ(ScreenRow(3), "2 employers were added: records 2, 3");
  EXPECT_EQ(PromptRow(18), "The refused rows are written to");
  EXPECT_EQ(PromptRow(19), input + ".refused.csv");
  EXPECT_EQ(PromptRow(21), "Press any key to return to the main program");
  EXPECT_EQ(console.screen.At(18, 5).background, 7);
  EXPECT_EQ(console.screen.At(3, 1).foreground, 7);
  EXPECT_TRUE(terminal.keys.empty());

  EXPECT_EQ(RecordInFile(2).company, records::FitField("Acme", 42));
  EXPECT_EQ(RecordInFile(3).company, records::FitField("Crane", 42));
  EXPECT_EQ(RecordInFile(3).week, Schedule.weekOfQuarter);
  EXPECT_EQ(Bytes("local. 3"), (std::vector<uint8_t>{2, 0}));
  // Crane has code D and no week, so it gets weekOfQuarter, 2, and its number goes to the file for
  // that week.
  EXPECT_EQ(Bytes("distant. 2"), (std::vector<uint8_t>{3, 0}));
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n");
  // The Phone column is written back although the loader ignores it, so that nothing of the user's
  // row is lost. There is no byte-order mark, as the input had none.
  EXPECT_EQ(ReadText(input + ".refused.csv"),
            "reason,Company,Personnel,Code,Week,Phone\r\n"
            "\"code \"\"X\"\" is not one of L, D, C, A\",Bolt,Bo,X,,556\r\n");
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));
}

TEST_F(LoaderSession, TheSummaryShowsCountsReasonsAndTheQuestion) {
  SetUpFiles({}, {});
  const std::string input = Input(Jobs);
  terminal.TypeLine(input);
  // No answer is queued, so the loader stops at the question and the summary can be read from the
  // screen.
  EXPECT_THROW(LoadData(program), console::TerminalGone);
  EXPECT_EQ(ScreenRow(3), "2 employers to add, 1 row refused");
  EXPECT_EQ(ScreenRow(4), "from " + input);
  EXPECT_EQ(ScreenRow(5), "Columns ignored: Phone");
  EXPECT_EQ(ScreenRow(6), "Encoding: UTF-8    Separator: comma");
  // The first employers as they will be stored.
  EXPECT_EQ(ScreenRow(8), "As stored: personnel       company                    city line");
  EXPECT_EQ(ScreenRow(9), "Ann                        Acme");
  EXPECT_EQ(ScreenRow(10), "Cy                         Crane");
  EXPECT_EQ(ScreenRow(12), "line 3: code \"X\" is not one of L, D, C, A");
  EXPECT_EQ(ScreenRow(13), "");
  EXPECT_EQ(PromptRow(18), "Add the 2 employers to the data files (Y,N)?");
  EXPECT_EQ(PromptRow(20), "The refused rows will be written to");
  EXPECT_EQ(PromptRow(21), input + ".refused.csv");
}

TEST_F(LoaderSession, DeclinedImportWritesNothing) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::string input = Input(Jobs);
  const std::vector<uint8_t> deletedBefore = Bytes("deleted.rec");
  const auto indexBefore = IndexSnapshot();
  terminal.TypeLine(input);
  terminal.TypeLine("maybe");  // asked again
  terminal.TypeLine("n");
  LoadData(program);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(Bytes("deleted.rec"), deletedBefore);
  EXPECT_EQ(IndexSnapshot(), indexBefore);
  EXPECT_FALSE(Exists("jobs.csv.refused.csv"));
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));
}

// With nothing to add, the refused rows file is written only after the key
// Y; any other key goes back without it.
TEST_F(LoaderSession, AllRowsRefusedWritesOnlyTheRefusedRowsAfterY) {
  const std::string csv = "company,personnel\nAcme,Ann\n,\n\"Bolt\n";
  struct Case {
    platform::KeyValue key;
    bool written;
  } cases[] = {{'y', true}, {'Y', true}, {'n', false}, {13, false}, {'x', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUpFiles({}, {Employer("Ann", "Acme")});
    // Taken anew in every round, because SetUpFiles appends to the index files, which live on from
    // the round before. The refused rows file is removed below for the same reason.
    const auto indexBefore = IndexSnapshot();
    const std::string input = Input(csv);
    std::filesystem::remove(input + ".refused.csv");
    terminal.TypeLine(input);
    // A single key without Return, unlike the Y,N question of an import that has something to add.
    // If the file gets written, one more key is needed to leave the screen.
    terminal.Keys({c.key});
    if (c.written) terminal.Keys({'x'});
    LoadData(program);
    EXPECT_TRUE(terminal.keys.empty());
    EXPECT_EQ(ScreenRow(3), "0 employers to add, 2 rows refused");
    EXPECT_EQ(ScreenRow(6), "Blank rows passed over: 1");
    EXPECT_EQ(ScreenRow(8), "line 2: same personnel, company and address as record 1");
    EXPECT_EQ(ScreenRow(9), "line 4: a quoted field is not closed before the end of the file");
    EXPECT_EQ(PromptRow(18), "There is nothing to add.");
    EXPECT_EQ(Bytes("employer.dat"), employerBytes);
    EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n");
    EXPECT_EQ(IndexSnapshot(), indexBefore);
    if (!c.written) {
      EXPECT_EQ(PromptRow(19), "Press Y to write the refused rows to");
      EXPECT_FALSE(Exists("jobs.csv.refused.csv"));
      continue;
    }
    EXPECT_EQ(PromptRow(19), "The refused rows are written to");
    // The field that was left open is written with a closing quote and with the line break it had
    // taken in. The row stays one field long and is not filled up to the width of the header.
    EXPECT_EQ(ReadText(input + ".refused.csv"),
              "reason,company,personnel\r\n"
              "\"same personnel, company and address as record 1\",Acme,Ann\r\n"
              "a quoted field is not closed before the end of the file,\"Bolt\n\"\r\n");
  }
}

// The question stands before anything is written.
TEST_F(LoaderSession, TheRefusedRowsQuestionNamesTheFile) {
  SetUpFiles({}, {});
  const std::string input = Input("company,code\nAcme,Q\n");
  terminal.TypeLine(input);
  EXPECT_THROW(LoadData(program), console::TerminalGone);
  EXPECT_EQ(PromptRow(19), "Press Y to write the refused rows to");
  EXPECT_EQ(PromptRow(20), input + ".refused.csv");
  EXPECT_EQ(PromptRow(22), "Press any key to return to the main program");
  EXPECT_FALSE(Exists("jobs.csv.refused.csv"));
}

TEST_F(LoaderSession, ManyRefusalsEndWithHowManyMoreThereAre) {
  SetUpFiles({}, {});
  std::string csv = "company,code\n";
  for (int k = 0; k < 12; ++k) csv += "Acme" + std::to_string(k) + ",Q\n";
  terminal.TypeLine(Input(csv));
  EXPECT_THROW(LoadData(program), console::TerminalGone);
  EXPECT_EQ(ScreenRow(7), "line 2: code \"Q\" is not one of L, D, C, A");
  EXPECT_EQ(ScreenRow(15), "line 10: code \"Q\" is not one of L, D, C, A");
  EXPECT_EQ(ScreenRow(16), "... and 3 more");
}

TEST_F(LoaderSession, AMissingOrUnusableFileIsAskedAgainAndReturnAloneGoesBack) {
  SetUpFiles({}, {});
  const std::string missing = dir.Prefix() + "nothing.csv";
  // Three answers in one run: a name that does not exist, a file with no usable header, and an
  // empty line that leaves. The message on row 21 belongs to the latest bad answer, so the missing
  // file needs the second run below to be seen.
  terminal.TypeLine(missing);
  terminal.TypeLine(Input("Acme,Ann\n", "plain.csv"));
  terminal.TypeLine("");
  LoadData(program);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(PromptRow(18), "Type the name of the file to load, or only {Return} to go back.");
  EXPECT_EQ(PromptRow(21), "The first row names no personnel and no company column.");

  terminal.TypeLine(missing);
  EXPECT_THROW(LoadData(program), console::TerminalGone);
  EXPECT_EQ(PromptRow(21), "There is no file " + missing);
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
}

// Only regular files of at most 64 MiB are read: a pipe would hold the
// loader in its opening, a device like the zero device would grow it without
// end. Each is refused in plain words and the question asked again.
TEST_F(LoaderSession, OnlyRegularFilesUpTo64MiBAreRead) {
  SetUpFiles({}, {});
  const std::string pipe = dir.Prefix() + "pipe.csv";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A zero device of this test's own.
  const std::string device = "/dev/loader-test-zero-" + std::to_string(::getpid());
  // Making a device takes rights that an ordinary user lacks. If it fails, the device case is
  // skipped and the others still run.
  const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  const std::string large = Input("company\nAcme\n", "large.csv");
  // One byte over the limit. The added part is zero bytes and is not typed out here; the file
  // exact.csv below ends right on the limit, so the two together fix the boundary.
  std::filesystem::resize_file(large, (int64_t{64} << 20) + 1);
  const std::string exact = Input("company\nAcme\n", "exact.csv");
  std::filesystem::resize_file(exact, int64_t{64} << 20);

  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {pipe, "That is a directory, a pipe or a device, not a file: " + pipe},
      {device, "That is a directory, a pipe or a device, not a file: " + device},
      {dir.Prefix(), "That is a directory, a pipe or a device, not a file: " + dir.Prefix()},
      {large, "That file is larger than 64 MiB, far more than a list of employers."},
  };
  for (const Case& c : cases) {
    if (c.name == device && !haveDevice) continue;
    SCOPED_TRACE(c.name);
    terminal.TypeLine(c.name);
    // The exception shows that the question was asked again: the loader wanted another key and did
    // not return. It also shows that opening the pipe did not block.
    EXPECT_THROW(LoadData(program), console::TerminalGone);
    files.CloseAll();
    // The message is cut at 70 characters to fit its row, so a long path does not make the
    // comparison fail.
    EXPECT_EQ(PromptRow(21), c.message.substr(0, 70));
    EXPECT_EQ(PromptRow(18), "Type the name of the file to load, or only {Return} to go back.");
  }
  if (haveDevice) ::unlink(device.c_str());
  // 64 MiB exactly is read and planned: one employer, and the zero bytes
  // after it one refused row.
  terminal.TypeLine(exact);
  EXPECT_THROW(LoadData(program), console::TerminalGone);
  EXPECT_EQ(ScreenRow(3), "1 employer to add, 1 row refused");
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
}

TEST_F(LoaderSession, ADirectoryThatIsNotSetUpIsLeftAlone) {
  terminal.Keys({13});
  LoadData(program);
  EXPECT_EQ(PromptRow(18), "This data directory is not set up yet: it has no deleted.rec.");
  EXPECT_EQ(PromptRow(19), "Set it up first with C. Create new database in the creation menu.");
  EXPECT_EQ(PromptRow(21), "Press any key to return to the main program");
  EXPECT_EQ(ScreenRow(3), "Data directory: " + dir.Prefix());
  // The loader must notice the missing deleted.rec before it opens employer.dat, since opening
  // could leave a new file in a directory that is not set up.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(LoaderSession, EmployerFileHeldByAnotherProgramLoadsNothing) {
  SetUpFiles({}, {Employer("A", "A")});
  // A second file table stands for the other program. While it has employer.dat open, the loader
  // cannot get the file, and it says so before asking for any input.
  platform::FileTable other;
  ASSERT_TRUE(other.Open(1, dir.Prefix() + "employer.dat", platform::OpenMode::Random));
  terminal.Keys({13});
  LoadData(program);
  EXPECT_EQ(ScreenRow(3), "Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue");
  EXPECT_EQ(ScreenRow(4), "employer.dat could not be opened; if ferlint is running in another window,");
  EXPECT_EQ(ScreenRow(5), "quit it there first. Nothing was loaded.");
  EXPECT_TRUE(terminal.keys.empty());
  other.CloseAll();
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
}

TEST_F(LoaderSession, RefusedRowsThatCannotBeWrittenLoadNothing) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::vector<uint8_t> deletedBefore = Bytes("deleted.rec");
  const auto indexBefore = IndexSnapshot();
  const std::string input = Input(Jobs);
  // The refused rows file cannot be made: a directory has its name.
  std::filesystem::create_directory(input + ".refused.csv");
  terminal.TypeLine(input);
  // The user has agreed, yet nothing is loaded, because the refused rows are written before the
  // data files are touched. In the other order, the employers would be in and the list of refused
  // rows lost.
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(program);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(PromptRow(18), "The refused rows could not be written to");
  EXPECT_EQ(PromptRow(19), input + ".refused.csv");
  EXPECT_EQ(PromptRow(20), "That name is a directory, not a file.");
  EXPECT_EQ(PromptRow(21), "Nothing was loaded.");
  EXPECT_EQ(PromptRow(23), "Press any key to return to the main program");
  // Nothing stands outside the prompt area but the title.
  for (int row = 2; row <= 17; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(Bytes("deleted.rec"), deletedBefore);
  EXPECT_EQ(IndexSnapshot(), indexBefore);
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));
}

TEST_F(LoaderSession, EIsTheWayThroughTheEncodingsBeforeTheAnswer) {
  SetUpFiles({}, {});
  const std::string input = Input("personnel,company\r\nJos\xE9 P\xE9rez,Caf\xE9\r\n");
  terminal.TypeLine(input);
  terminal.TypeLine("e");
  terminal.TypeLine("e");
  RunUntilTheKeysEnd();
  // Windows-1252, then code page 437, then UTF-8.
  EXPECT_EQ(ScreenRow(3), "0 employers to add, 1 row refused");
  EXPECT_EQ(ScreenRow(5), "Encoding: UTF-8    Separator: comma");
  // The row fails at its first bad field, so the personnel is named and the company, which has the
  // same byte, is not.
  EXPECT_EQ(ScreenRow(7), "line 2: personnel: byte E9 is not UTF-8");

  terminal.TypeLine(input);
  terminal.TypeLine("e");
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(5), "Encoding: code page 437    Separator: comma");
  // Read as code page 437, the byte E9 is kept as it stands, since it is a valid character there,
  // though a different one. The sample lets the user see that the choice is wrong.
  EXPECT_EQ(ScreenRow(8), "Jos\xE9 P\xE9rez                 Caf\xE9");
  EXPECT_EQ(PromptRow(23), "E reads the file as UTF-8 instead.");

  // From UTF-8, where nothing is left to add, E is one key.
  terminal.TypeLine(input);
  // The two typed lines lead from Windows-1252 through code page 437 to UTF-8. There the single
  // key leads back to Windows-1252, where Y adds the employer with the right letters, 82 in the
  // records below. The choice thus goes round in a circle of three.
  terminal.TypeLine("E");
  terminal.TypeLine("e");
  terminal.Keys({'E'});
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(program);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(RecordInFile(1).personnel, records::FitField("Jos\x82 P\x82rez", 42));
  EXPECT_EQ(RecordInFile(1).company, records::FitField("Caf\x82", 42));
}

TEST_F(LoaderSession, TheSummaryOfAWindowsFile) {
  SetUpFiles({}, {});
  const std::string input = Input("personnel,company\r\nJos\xE9 P\xE9rez,O\x92" "Brien \x96 Sons\r\n");
  terminal.TypeLine(input);
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(3), "1 employer to add, 0 rows refused");
  EXPECT_EQ(ScreenRow(5), "Encoding: Windows-1252    Separator: comma");
  // The company has a curly apostrophe and a dash replaced, which makes one text. The accented
  // letters of the personnel have exact forms and do not count.
  EXPECT_EQ(ScreenRow(6), "Texts with characters changed to fit code page 437: 1");
  EXPECT_EQ(ScreenRow(8), "As stored: personnel       company                    city line");
  EXPECT_EQ(ScreenRow(9), "Jos\x82 P\x82rez                 O'Brien - Sons");
  EXPECT_EQ(PromptRow(23), "E reads the file as code page 437 instead.");
}

TEST_F(LoaderSession, EveryIgnoredColumnIsListed) {
  SetUpFiles({}, {});
  struct Case {
    int columns;
    // Whether the names stand on the summary itself.
    bool onTheSummary;
  } cases[] = {{12, true}, {90, false}};
  for (const Case& c : cases) {
    std::vector<std::string> names;
    std::string header = "company";
    for (int k = 1; k <= c.columns; ++k) {
      names.push_back("Extra column " + std::to_string(k));
      header += "," + names.back();
    }
    terminal.TypeLine(Input(header + "\r\nAcme\r\n"));
    std::string listed;
    if (c.onTheSummary) {
      RunUntilTheKeysEnd();
      // Gathers the rows from the first line of names to the one that starts with Encoding, as the
      // list may wrap. The limit of row 17 ends the loop if that line never comes.
      for (int row = 5; ScreenRow(row).find("Encoding:") != 0 && row < 17; ++row) {
        listed += ScreenRow(row);
      }
    } else {
      // The summary says how many there are; C shows them, a screen at a
      // time (the run ends on the screen reached when the keys run out).
      RunUntilTheKeysEnd();
      EXPECT_EQ(ScreenRow(5), "Columns ignored: " + std::to_string(c.columns) + ", C lists them");
      for (int screen = 0; screen < 2; ++screen) {
        terminal.TypeLine(Input(header + "\r\nAcme\r\n"));
        terminal.TypeLine("c");
        // The first pass reads the first screen of names. The second pass starts a new run and
        // presses one key more to reach the second, since a run ends where the keys do.
        for (int k = 0; k < screen; ++k) terminal.Keys({' '});
        RunUntilTheKeysEnd();
        EXPECT_EQ(ScreenRow(24), "Press any key to continue");
        for (int row = 3; row <= 22; ++row) listed += ScreenRow(row);
      }
      EXPECT_EQ(ScreenRow(3).rfind("  Extra column", 0), 0u);
      terminal.TypeLine(Input(header + "\r\nAcme\r\n"));
      terminal.TypeLine("c");
      // Two keys leave both screens of names and lead back to the summary, so the list is a side
      // trip and not an answer to the question.
      terminal.Keys({' ', ' '});
      RunUntilTheKeysEnd();
      EXPECT_EQ(ScreenRow(3), "1 employer to add, 0 rows refused");
    }
    for (const std::string& name : names) {
      // The comma is part of the search because "Extra column 1" is also the beginning of "Extra
      // column 12". The last name has no comma after it.
      EXPECT_NE(listed.find(name + (name == names.back() ? "" : ",")), std::string::npos) << name;
    }
  }
}

TEST_F(LoaderSession, TheEmployersAreSavedFromTheFirstScreen) {
  SetUpFiles({2}, {Employer("Ann", "Acme"), Deleted(), Employer("Bo", "Bolt")});
  const std::string out = dir.Prefix() + "saved.csv";
  const std::string saved =
      "\xEF\xBB\xBFrecord,code,week,personnel,company,location,address,city,history,note\r\n"
      "1,L,4,Ann,Acme,,,,,\r\n"
      "3,L,4,Bo,Bolt,,,,,\r\n";
  terminal.TypeLine(">" + out);
  RunUntilTheKeysEnd();
  // Two are saved, as the deleted record 2 is left out; Bo keeps the number 3 in the file. The
  // message stands on the first screen, which is asked again after saving.
  EXPECT_EQ(PromptRow(21), "2 employers saved to " + out);
  EXPECT_EQ(ReadText(out), saved);

  // An older file is replaced only when the user says so.
  WriteText(out, "older");
  terminal.TypeLine(">" + out);
  terminal.TypeLine("n");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(21), "Nothing was saved.");
  EXPECT_EQ(ReadText(out), "older");
  terminal.TypeLine(">" + out);
  terminal.TypeLine("y");
  // The empty line leaves the first screen, so this run returns by itself.
  terminal.TypeLine("");
  LoadData(program);
  EXPECT_EQ(ReadText(out), saved);

  // The blank after the > is not part of the name. The message about the folder is replaced by the
  // one for the lone >, so the run below repeats the bad folder alone to see its own message.
  terminal.TypeLine("> " + dir.Prefix() + "no such folder/saved.csv");
  terminal.TypeLine(">");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(21), "Type the name of the file to save to after the >.");
  terminal.TypeLine("> " + dir.Prefix() + "no such folder/saved.csv");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(21), "Not saved: A directory in that name does not exist.");

  // The data files are never replaced by an export, however they are named:
  // the name is refused before the question whether to replace.
  const std::vector<uint8_t> localBefore = Bytes("local. 4");
  // An empty index file would make the comparison at the end prove nothing, so the test first
  // makes sure that there is an entry to lose.
  ASSERT_FALSE(localBefore.empty());
  // The ./ spells deleted.rec in another way, so comparing the typed text with the plain path
  // would not catch it. The third name covers the index files, of which there can be many.
  for (const std::string& name : {dir.Prefix() + "employer.dat", dir.Prefix() + "./deleted.rec",
                                  dir.Prefix() + "local. 4"}) {
    terminal.TypeLine(">" + name);
    RunUntilTheKeysEnd();
    EXPECT_EQ(PromptRow(21), "That is one of the data files; save to another name.") << name;
  }
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), records::DeletedListText({2}));
  EXPECT_EQ(Bytes("local. 4"), localBefore);
}

}  // namespace
}  // namespace app
