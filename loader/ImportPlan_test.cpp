// SPDX-License-Identifier: MIT
// The plan of an import: header mapping, the employers built and the rows
// refused with their reasons, the refused rows file and the export texts.
#include "loader/ImportPlan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "loader/LoaderTesting.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/IndexFiles.h"
#include "session/Session.h"
#include "tests/support/TempDir.h"

namespace loader {
namespace {

using records::EmployerRecord;
using namespace testing_data;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Calls PlanImport with the shared Schedule and leaves encoding and choices at their defaults, so
// the encoding is found from the bytes. 32767 free numbers is the most employers a file may hold,
// so record numbers run out only where a test passes a smaller count. A test that fixes the
// encoding or sets choices has to call PlanImport itself.
ImportPlan Plan(std::string_view csv, const std::vector<StoredEmployer>& stored = {},
                int freeNumbers = 32767) {
  return PlanImport(csv, Schedule, stored, freeNumbers);
}

TEST(ReadInputText, Utf16WithItsByteOrderMarkIsReadAsText) {
  // The same text in little-endian and big-endian order. The length is passed because the zero
  // bytes would otherwise end the string: 2 bytes of byte-order mark and 13 characters of 2 bytes
  // make 28. The mark is a literal of its own because a hex escape takes in every hex digit after
  // it, and the "c" of company is one.
  struct Case {
    std::string bytes;
  } cases[] = {
      {std::string("\xFF\xFE"
                   "c\0o\0m\0p\0a\0n\0y\0\n\0J\0o\0s\0\xE9\0\n\0",
                   28)},
      {std::string("\xFE\xFF"
                   "\0c\0o\0m\0p\0a\0n\0y\0\n\0J\0o\0s\0\xE9\0\n",
                   28)},
  };
  for (const Case& c : cases) {
    std::string storage;
    InputText input = ReadInputText(c.bytes, storage);
    EXPECT_TRUE(input.utf16);
    // The encoding is reported as Utf8 because body has already been converted: the unit 00E9 has
    // become C3 A9. The separate utf16 flag keeps the fact that the input was UTF-16.
    EXPECT_EQ(input.encoding, InputEncoding::Utf8);
    EXPECT_EQ(input.body, "company\nJos\xC3\xA9\n");
    ImportPlan plan = Plan(c.bytes);
    ASSERT_TRUE(plan.problem.empty()) << plan.problem;
    ASSERT_EQ(plan.employers.size(), 1u);
    // The record holds code page 437, where e acute is byte 82. The blank after it is the start of
    // the padding that fills the field, so the comparison also shows that nothing follows the
    // name.
    EXPECT_EQ(plan.employers[0].record.company.substr(0, 5), "Jos\x82 ");
  }
}

// ---------------------------------------------------------------- contact details

// The contact columns under the names contact lists give them; a row whose
// e-mail address, status or date is malformed is refused with the reason.
TEST(PlanImport, ContactDetailsAndTheirRefusals) {
  // Two rows load and four are refused, each of those for a single fault, so that one reason can
  // be matched to one rule. Header names are matched whatever their blanks, hyphens and letter
  // case, and the reasons then use the field's own name: the last row is refused for "follow_up",
  // not "Follow up".
  const ImportPlan plan = Plan(
      "Company,E-mail Address,Business Phone,Website,Job Title,Source,Status,Follow up,Follow up "
      "note\r\n"
      "Acme,jobs@acme.example,555-0100,acme.example/jobs,machinist,fair,pause "
      "2027-02-01,2027-01-15,call\r\n"
      "Bolt,,,,,,STOP,,\r\n"
      "Crane,jobs@crane,,,,,,,\r\n"
      "Dart,,,,,,paused,,\r\n"
      "Elm,,,,,,pause 2027-02-30,,\r\n"
      "Fir,,,,,,,01/15/2027,\r\n");
  // An ASSERT rather than an EXPECT, since the lines below index into employers and would read
  // past its end if a row had been refused by mistake.
  ASSERT_EQ(plan.employers.size(), 2u);
  const records::ContactDetails& acme = plan.employers[0].details;
  EXPECT_EQ(acme.email, "jobs@acme.example");
  EXPECT_EQ(acme.phone, "555-0100");
  EXPECT_EQ(acme.web, "https://acme.example/jobs");
  EXPECT_EQ(acme.position, "machinist");
  EXPECT_EQ(acme.source, "fair");
  EXPECT_EQ(acme.status, records::ContactStatus::Pause);
  // Dates are held as whole numbers, year first: 2027-02-01 becomes 2027 * 10000 + 2 * 100 + 1 =
  // 20270201. The status text "pause 2027-02-01" fills two members, the status and this date.
  EXPECT_EQ(acme.pauseUntil, 20270201);
  EXPECT_EQ(acme.followUp, 20270115);
  EXPECT_EQ(acme.followUpNote, "call");
  // The file says STOP in capitals: the words of a status are matched without regard to letter
  // case.
  EXPECT_EQ(plan.employers[1].details.status, records::ContactStatus::Stop);
  ASSERT_EQ(plan.refused.size(), 4u);
  EXPECT_EQ(plan.refused[0].reason,
            "email \"jobs@crane\": the domain of an e-mail address is written like example.com");
  EXPECT_EQ(plan.refused[1].reason, "status \"paused\" is not active, stop or pause YYYY-MM-DD");
  // February has no 30th day, so the date is checked against the calendar and not just for its
  // shape. A bad date after "pause" gives the same reason as an unknown word, quoting the whole
  // status text.
  EXPECT_EQ(plan.refused[2].reason,
            "status \"pause 2027-02-30\" is not active, stop or pause YYYY-MM-DD");
  EXPECT_EQ(plan.refused[3].reason, "follow_up \"01/15/2027\" is not a date YYYY-MM-DD");
  EXPECT_TRUE(plan.ignoredColumns.empty());
}

// ---------------------------------------------------------------- header

TEST(MapHeader, NamesInAnyOrderAndLetterCase) {
  CsvRow header;
  // Positions count from 0, so Week is 0 and Job Title is 12. The names differ from the plain
  // field names in letter case, outer blanks, punctuation and the blanks between words, none of
  // which may stop a match.
  header.fields = Fields({"Week", " COMPANY ", "Fax", "City, State Zip", "personnel", "", "Note",
                          "Pager", "CODE", "Address", "location", "E-Mail Address", "Job Title"});
  HeaderMap map = MapHeader(header, InputEncoding::Utf8);
  EXPECT_EQ(map.problem, "");
  // One entry for each Column in the order of the enum, -1 where the header lacks it: entry 0 is
  // the personnel, found at position 4. A column inserted into the enum shifts the entries after
  // it, and one added at the end without an entry here would be expected at 0 and fail.
  const int expected[ColumnCount] = {4,  1,  10, 9,  3,  6,  8,  0,  -1, -1, -1, -1,
                                     -1, -1, -1, 11, -1, -1, 12, -1, -1, -1, -1, -1};
  for (int c = 0; c < ColumnCount; ++c) EXPECT_EQ(map.position[c], expected[c]) << c;
  // The header also has a column with an empty name, at position 5, and MapHeader does not list
  // it. The plan lists such a column when a row has text in it, as the test of blank rows and
  // unknown columns shows.
  EXPECT_EQ(map.ignored, Fields({"Fax", "Pager"}));
  EXPECT_EQ(map.reasonPosition, -1);

  // The name under test stands second, so it must map to position 1. The first column is the
  // company, except where the second one names the company: there it is the personnel, because two
  // columns for one field would make the header a fault.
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
      // The person, the note and the country as people name them.
      {Fields({"company", "Contact"}), Column::Personnel},
      {Fields({"company", "Contact Name"}), Column::Personnel},
      {Fields({"company", "contact_person"}), Column::Personnel},
      {Fields({"company", "Name"}), Column::Personnel},
      {Fields({"company", "Full Name"}), Column::Personnel},
      {Fields({"company", "Notes"}), Column::Note},
      {Fields({"company", "Country"}), Column::Country},
      {Fields({"company", "Country/Region"}), Column::Country},
      {Fields({"company", "Postcode"}), Column::Zip},
      // Google Contacts.
      {Fields({"personnel", "Organization Name"}), Column::Company},
      {Fields({"personnel", "Organization 1 - Name"}), Column::Company},
      {Fields({"company", "Address 1 - Street"}), Column::Address},
      {Fields({"company", "Address 1 - Extended Address"}), Column::Location},
      {Fields({"company", "Address 1 - City"}), Column::City},
      {Fields({"company", "Address 1 - Region"}), Column::State},
      {Fields({"company", "Address 1 - Postal Code"}), Column::Zip},
      {Fields({"company", "Address 1 - Country"}), Column::Country},
      // Outlook's business address.
      {Fields({"company", "Business Street 2"}), Column::Location},
      {Fields({"company", "Business Country/Region"}), Column::Country},
  };
  for (const Case& c : named) {
    header.fields = c.names;
    map = MapHeader(header, InputEncoding::Utf8);
    EXPECT_EQ(map.problem, "") << c.names[1];
    EXPECT_EQ(map.position[static_cast<int>(c.column)], 1) << c.names[1];
    // An empty ignored list shows that the first name was recognised too, so a case cannot pass
    // with half of its header unread.
    EXPECT_TRUE(map.ignored.empty()) << c.names[1];
  }
  // A name alone makes the personnel when there is no personnel column.
  header.fields = Fields({"First Name", "Last Name"});
  EXPECT_EQ(MapHeader(header, InputEncoding::Utf8).problem, "");
}

// Postcode and country as the address's country writes them: "City, ST ZIP"
// with a state, the postcode first without one; the country after the city
// line when it fits, otherwise after the location; never the user's own.
TEST(PlanImport, PostcodeOrderAndCountry) {
  // Worked lengths for the country that does not fit: the city line is 38 characters, and ",
  // United Kingdom" adds 16, which makes 54 and is over the 42 of the field. The country therefore
  // follows "Floor 9" in the location. "Deutschland" fits after "80335 München" and stays on the
  // city line.
  struct Case {
    const char* what;
    std::string csv;
    std::string ownCountry;
    std::string location;
    std::string city;
  } cases[] = {
      {"a state: as North America writes it", "company,city,state,zip\nAcme,Springfield,IL,62701\n",
       "", "", "Springfield, IL 62701"},
      {"no state: the postcode first",
       "company;address;zip;city;country\nAcme;Bahnhofstra\xC3\x9F"
       "e 1;80335;M\xC3\xBCnchen;Deutschland\n",
       "", "", "80335 M\x81nchen, Deutschland"},
      {"the user's own country is left out (letter case not counting)",
       "company;zip;city;country\nAcme;80335;M\xC3\xBCnchen;Deutschland\n", "DEUTSCHLAND", "",
       "80335 M\x81nchen"},
      {"a country that does not fit goes after the location",
       "company,location,city state zip,country\nAcme,Floor 9,Llanfairpwllgwyngyll LL61 5UJ "
       "Anglesey,United Kingdom\n",
       "", "Floor 9, United Kingdom", "Llanfairpwllgwyngyll LL61 5UJ Anglesey"},
      {"a country alone", "company,country\nAcme,Norway\n", "", "", "Norway"},
      {"the postcode alone", "company,postcode\nAcme,1050\n", "", "", "1050"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The choices are made afresh for each case, so the country of one case cannot leak into the
    // next. An empty ownCountry leaves no country out.
    ImportChoices choices;
    choices.ownCountry = c.ownCountry;
    ImportPlan plan = PlanImport(c.csv, Schedule, {}, 32767, std::nullopt, choices);
    ASSERT_EQ(plan.problem, "");
    ASSERT_EQ(plan.employers.size(), 1u) << plan.refused[0].reason;
    // FitField pads the expected text with blanks to the 42 bytes of the field, so an empty
    // expectation means a field of blanks and not an empty string.
    EXPECT_EQ(plan.employers[0].record.location, records::FitField(c.location, 42));
    EXPECT_EQ(plan.employers[0].record.cityStateZip, records::FitField(c.city, 42));
  }
}

// Rows without a week are spread when asked: each under the least filled
// week of its code (the file's employers and the import's with a week
// counted), this week first among weeks as full; by default this week.
TEST(PlanImport, RowsWithoutAWeekAreSpreadOverTheLeastFilledWeeks) {
  // Traced for code L, where this week is 4: the stored employers fill weeks 4 and 5, and row F
  // fills week 1. Weeks 2 and 3 are empty, so A and B go there. Now every week holds one, and the
  // order from this week on gives C week 4, D week 5 and E week 1.
  const std::vector<StoredEmployer> stored = {{1, Employer("Old", "One", "", 'L', 4), {}},
                                              {2, Employer("Old", "Two", "", 'L', 5), {}}};
  const std::string csv =
      "company,code,week\n"
      "A,L,\nB,L,\nC,,\nD,L,\nE,L,\nF,L,1\nG,D,\nH,D,\nI,C,\n";
  ImportChoices choices;
  // The plan without spreading is made first, with the choices still at their defaults; the same
  // object is then changed for the second plan.
  const ImportPlan plain = PlanImport(csv, Schedule, stored, 100, std::nullopt, choices);
  choices.spread = true;
  const ImportPlan spread = PlanImport(csv, Schedule, stored, 100, std::nullopt, choices);
  ASSERT_EQ(spread.employers.size(), 9u);
  // The expected weeks below are worked out from these two values of the shared Schedule. If the
  // test data moves to another day, the test stops here instead of reporting nine weeks that look
  // wrong.
  ASSERT_EQ(Schedule.cycleWeek, 4);
  ASSERT_EQ(Schedule.weekOfQuarter, 2);
  const int16_t plainWeeks[] = {4, 4, 4, 4, 4, 1, 2, 2, 4};
  const int16_t spreadWeeks[] = {2, 3, 4, 5, 1, 1, 2, 3, 4};
  const bool weekless[] = {true, true, true, true, true, false, true, true, false};
  for (std::size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(plain.employers[k].record.week, plainWeeks[k]) << k;
    EXPECT_EQ(spread.employers[k].record.week, spreadWeeks[k]) << k;
    EXPECT_EQ(spread.employers[k].weekless, weekless[k]) << k;
  }
}

TEST(PlanImport, TheFirstTextsCutAreNamed) {
  // 50 characters are too long for the 42 of company and address, and 80 are too long for the 70
  // of a note. A text that is too long does not refuse its row: it is cut, and all three rows
  // load.
  const std::string longText(50, 'x');
  ImportPlan plan = Plan("company,note,address\n" + longText + ",short,\nAcme,short," + longText +
                         "\nBolt," + std::string(80, 'n') + "," + longText + "\n");
  ASSERT_EQ(plan.employers.size(), 3u);
  // Four texts are cut but only three are named. Row 4 has both its note and its address cut, and
  // the address is the one named although the note comes first in the file, so the order of the
  // fields counts there and not that of the columns.
  EXPECT_EQ(plan.cutTexts, 4);
  EXPECT_EQ(plan.cutExamples, Fields({"row 2 company", "row 3 address", "row 4 address"}));
}

TEST(MapHeader, PartsBesideTheWholeAreIgnored) {
  CsvRow header;
  // Two wholes stand beside their parts: Personnel beside First Name, and the city line beside
  // City and ZIP. City comes before the whole and ZIP after it, so the whole has to win wherever
  // it stands.
  header.fields = Fields({"Personnel", "First Name", "City", "city state zip", "ZIP", "Fax"});
  HeaderMap map = MapHeader(header, InputEncoding::Utf8);
  EXPECT_EQ(map.problem, "");
  EXPECT_EQ(map.position[static_cast<int>(Column::CityStateZip)], 3);
  EXPECT_EQ(map.position[static_cast<int>(Column::City)], -1);
  EXPECT_EQ(map.position[static_cast<int>(Column::FirstName)], -1);
  // The parts that gave way are listed together with the unknown Fax, in column order, so the user
  // can see that their text is not loaded.
  EXPECT_EQ(map.ignored, Fields({"First Name", "City", "ZIP", "Fax"}));
}

TEST(MapHeader, FaultsOfTheFirstRow) {
  CsvRow header;
  // The message counts columns from 1, as a person does, while positions in the map count from 0:
  // the two columns at positions 1 and 2 are called 2 and 3.
  header.fields = Fields({"company", "City State Zip", "city state zip"});
  EXPECT_EQ(MapHeader(header, InputEncoding::Utf8).problem,
            "Columns 2 and 3 of the first row both name the city state zip.");
  // The clash is found between fields and not between texts, so two different names for the
  // company are a fault as well.
  header.fields = Fields({"Company", "Organization"});
  EXPECT_EQ(MapHeader(header, InputEncoding::Utf8).problem,
            "Columns 1 and 2 of the first row both name the company.");
  // A reason column is what RefusedRowsText puts in front of the rows. It is recognised and kept
  // apart in reasonPosition, so a refused rows file can be loaded again without its first column
  // being reported as unknown.
  header.fields = Fields({"reason", "personnel"});
  HeaderMap map = MapHeader(header, InputEncoding::Utf8);
  EXPECT_EQ(map.problem, "");
  EXPECT_EQ(map.reasonPosition, 0);
  EXPECT_TRUE(map.ignored.empty());
}

// ---------------------------------------------------------------- the plan

TEST(PlanImport, DefaultsOfCodeAndWeekAndTheFieldTexts) {
  // The rows cover an empty code, codes in small letters, an empty week under each of L, D and C,
  // and weeks that are given. The week 13 of the last row is the highest that code D takes.
  ImportPlan plan = Plan(
      "personnel,company,location,address,city,note,code,week\r\n"
      "Ann Lee,Acme,Suite 4,12 Main St,\"Springfield, IL 62701\",from the paper,,\r\n"
      "Bo,Bolt,,,,,d,\r\n"
      "Cy,Crane,,,,,C,\r\n"
      "Di,Dart,,,,,a,9\r\n"
      "Ed,Elm,,,,,L,2\r\n"
      "Flo,Fir,,,,,D,13\r\n");
  ASSERT_EQ(plan.problem, "");
  EXPECT_TRUE(plan.refused.empty());
  ASSERT_EQ(plan.employers.size(), 6u);

  EmployerRecord first = plan.employers[0].record;
  EXPECT_EQ(plan.employers[0].line, 2);
  EXPECT_EQ(first.code, 'L');
  EXPECT_EQ(first.week, Schedule.cycleWeek);
  EXPECT_EQ(first.personnel, records::FitField("Ann Lee", 42));
  EXPECT_EQ(first.company, records::FitField("Acme", 42));
  EXPECT_EQ(first.location, records::FitField("Suite 4", 42));
  EXPECT_EQ(first.address, records::FitField("12 Main St", 42));
  EXPECT_EQ(first.cityStateZip, records::FitField("Springfield, IL 62701", 42));
  EXPECT_EQ(first.note, records::FitField("from the paper", 70));
  // The import has no history column, so the history must be 60 blanks, a full field, and not an
  // empty string.
  EXPECT_EQ(first.history, std::string(60, ' '));

  struct Expected {
    char code;
    int16_t week;
  } expected[] = {{'L', 4}, {'D', 2}, {'C', 4}, {'A', 9}, {'L', 2}, {'D', 13}};
  // An empty week depends on the code: L takes the cycle week 4, D takes the week of the quarter
  // 2, and C takes 4. An empty code becomes L before the week is chosen, which is why the first
  // row gets 4.
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(plan.employers[k].record.code, expected[k].code) << k;
    EXPECT_EQ(plan.employers[k].record.week, expected[k].week) << k;
  }
}

TEST(PlanImport, RowsRefusedWithTheirLineAndReason) {
  // The header has five columns. Three rows are not refused: Gum at row 9 and Jay at row 12 load,
  // the latter with the highest week of L, and they show that the numbering of the refused rows
  // goes on counting the loaded ones.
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
      "Kay,Ko,A,2.5,\n"
      "Lum,Lu,D,2.5,\n");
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
      // Rows as a spreadsheet numbers them: the line break inside "Gum
      // and Sons" does not count.
      {10, "personnel: character U+4E2D has no code page 437 form"},
      {11, "more fields than the first row names"},
      {13, "week \"2.5\" is not a whole number"},
      // A week between two weeks is refused, not rounded.
      {14, "week \"2.5\" is not a whole number"},
  };
  // Checked with ASSERT because the loop indexes both lists by the same k.
  ASSERT_EQ(plan.refused.size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_EQ(plan.refused[k].line, expected[k].line) << k;
    EXPECT_EQ(plan.refused[k].reason, expected[k].reason) << k;
  }
  // The fields are kept as they were read, the empty ones included, because the refused rows file
  // is written from them.
  EXPECT_EQ(plan.refused[0].fields, Fields({"Acme", "Ann", "x", "", ""}));
  ASSERT_EQ(plan.employers.size(), 2u);
  EXPECT_EQ(plan.employers[0].line, 9);
  // The line break inside the quotes has become one blank, so that the company fits on one line.
  EXPECT_EQ(plan.employers[0].record.company, records::FitField("Gum and Sons", 42));
  EXPECT_EQ(plan.employers[1].line, 12);
}

// The code page 437 bytes that printers and merge files take for control
// codes are refused in every encoding, the reason naming the character
// and the code (never holding the byte itself); other picture characters
// load.
TEST(PlanImport, ControlBytesAreRefusedInEveryEncoding) {
  // A code page 437 byte below 32 also has a picture: byte 27 is the arrow U+2190. The arrow
  // arrives as UTF-8 or as the byte itself in code page 437 input, and both must end in the same
  // reason. In Windows-1252, byte 0C is no picture but the control character U+000C, which has no
  // form at all, hence the other wording. The square U+25A0 is a picture with no control code
  // behind it and loads.
  struct Case {
    std::string csv;
    InputEncoding encoding;
    const char* reason;  // nullptr: loaded
  } cases[] = {
      {"company\nAcme \xE2\x86\x90@\n", InputEncoding::Utf8,
       "company: character U+2190 is the control code ESC (code page 437 byte 27), which no text "
       "may hold"},
      {"company\n\xE2\x97\x99 Acme\n", InputEncoding::Utf8,
       "company: character U+25D9 is the control code LF (code page 437 byte 10), which no text "
       "may hold"},
      {"company,note\nAcme,\xE2\x99\xAA\n", InputEncoding::Utf8,
       "note: character U+266A is the control code CR (code page 437 byte 13), which no text may "
       "hold"},
      {"company,note\nAcme,\xE2\x99\x80\n", InputEncoding::Utf8,
       "note: character U+2640 is the control code FF (code page 437 byte 12), which no text may "
       "hold"},
      {"company\nAcme\x1B@\n", InputEncoding::Cp437,
       "company: character U+2190 is the control code ESC (code page 437 byte 27), which no text "
       "may hold"},
      {"company\nAcme\x7F\n", InputEncoding::Cp437,
       "company: character U+2302 is the control code DEL (code page 437 byte 127), which no text "
       "may hold"},
      {"company\nAcme\x0C\n", InputEncoding::Windows1252,
       "company: character U+000C has no code page 437 form"},
      {"company\nAcme \xE2\x96\xA0\n", InputEncoding::Utf8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    // The encoding is passed in and not found, because most of these bytes are valid in several
    // encodings: "Acme" with a 1B after it is also correct UTF-8, and would then never be read as
    // code page 437.
    ImportPlan plan = PlanImport(c.csv, Schedule, {}, 32767, c.encoding);
    ASSERT_EQ(plan.problem, "");
    if (c.reason == nullptr) {
      EXPECT_TRUE(plan.refused.empty());
      EXPECT_EQ(plan.employers.size(), 1u);
      // A row that loads leaves refused empty, so the checks of refused[0] below must be skipped.
      continue;
    }
    ASSERT_EQ(plan.refused.size(), 1u);
    EXPECT_EQ(plan.refused[0].reason, c.reason);
    EXPECT_TRUE(plan.employers.empty());
  }
  // UTF-16 read as text: the glyph of a control code is refused there too.
  const std::string utf16 = std::string(
      "\xFF\xFE"
      "c\0o\0m\0p\0a\0n\0y\0\n\0A\0\x90\x21\n\0",
      22);
  // The 22 bytes are the mark, the 16 of company and its line break, 2 for A and 2 for U+2190,
  // stored low byte first as 90 21. The row ends with the input, without a line break, and is
  // still read.
  ImportPlan plan = PlanImport(utf16, Schedule, {}, 32767);
  ASSERT_EQ(plan.refused.size(), 1u);
  EXPECT_EQ(plan.refused[0].reason,
            "company: character U+2190 is the control code ESC (code page 437 byte 27), which no "
            "text may hold");
}

// Bounds of a file: a row of more than 1,000 fields is refused (its first
// 1,000 kept for the refused rows), a first row of more than 1,000 makes the
// file unusable, and so does a file of more than 1,000,000 rows, blank rows
// counted; a million rows in all are still read.
TEST(PlanImport, RowsAndFieldsHaveTheirBounds) {
  const std::string wide = "Acme" + std::string(1000, ',') + "\n";  // 1,001 fields
  // Bolt with 999 commas has exactly 1,000 fields, the most a row may have. It loads although the
  // header names a single column: fields past the header refuse a row when they hold text, and
  // these are empty.
  ImportPlan plan = Plan("company\n" + wide + "Bolt" + std::string(999, ',') + "\n");
  ASSERT_EQ(plan.problem, "");
  ASSERT_EQ(plan.refused.size(), 1u);
  EXPECT_EQ(plan.refused[0].line, 2);
  EXPECT_EQ(plan.refused[0].reason, "more than 1,000 fields");
  EXPECT_EQ(plan.refused[0].fields.size(), 1000u);
  ASSERT_EQ(plan.employers.size(), 1u);
  EXPECT_EQ(plan.employers[0].line, 3);

  // The blank rows before it are skipped, so the wide row counts as the first row. It has no
  // header to be measured against, which makes this a problem of the whole file and not of one
  // row.
  EXPECT_EQ(Plan("\n\n" + wide + "Acme\n").problem,
            "The first row has more than 1,000 fields: it names no columns of employers.");

  const std::string TooMany =
      "The file has more than 1,000,000 rows; ferlint holds at most 32,767 employers.";
  EXPECT_EQ(Plan(std::string(1000001, '\n')).problem, TooMany);
  // The header counts as a row: 1 and 1,000,000 blank ones make 1,000,001, one too many.
  EXPECT_EQ(Plan("company\n" + std::string(1000000, '\n')).problem, TooMany);
  // Nearly two million commas on one line are still one row, and a blank one. The bound counts
  // rows, so neither the size of the file nor the number of its separators may trip it.
  EXPECT_EQ(Plan("company\r\nAcme\r\n" + std::string(999998 * 2, ',') + "\r\n").problem, "");
  // Header, Acme and 999,998 blank rows are exactly 1,000,000, the last count that is read.
  ImportPlan million = Plan("company\nAcme\n" + std::string(999998, '\n'));
  EXPECT_EQ(million.problem, "");
  EXPECT_EQ(million.employers.size(), 1u);
  EXPECT_EQ(million.blankRows, 999998);
}

TEST(PlanImport, DuplicatesOfStoredEmployersAndOfEarlierRows) {
  // Rows 2 and 4 match the stored record 3, the latter after letter case and the double blank are
  // evened out; row 3 differs in its address and loads. Rows 6 and 8 match rows of the import
  // itself. The note plays no part: each duplicate has another note than the row it repeats, and
  // is refused all the same.
  std::vector<StoredEmployer> stored = {{3, Employer("Ann", "Acme", "12 Main St"), {}}};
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
  EXPECT_EQ(plan.refused[2].reason, "same personnel, company and address as row 5");
  EXPECT_EQ(plan.refused[3].line, 8);
  // Small and capital o umlaut and e acute are different bytes in code page 437, so letter case
  // has to be evened out for accented letters too, and not just for A to Z.
  EXPECT_EQ(plan.refused[3].reason, "same personnel, company and address as row 7");
  ASSERT_EQ(plan.employers.size(), 3u);
  EXPECT_EQ(plan.employers[0].line, 3);
  EXPECT_EQ(plan.employers[1].line, 5);
}

TEST(PlanImport, TextsAreCutToTheirFieldsAndCodePage437InputIsKept) {
  const std::string longName(50, 'n');
  const std::string csv =
      "personnel,note\r\n" + longName + "," + std::string(80, 'x') + "\r\nM\x81ller,ok\r\n";
  // Byte 81 is no Windows-1252 character: read so, the row is refused.
  ImportPlan found = Plan(csv);
  EXPECT_EQ(found.encoding, InputEncoding::Windows1252);
  ASSERT_EQ(found.refused.size(), 1u);
  EXPECT_EQ(found.refused[0].reason, "personnel: character U+0081 has no code page 437 form");
  // Named by the caller, code page 437 gives both rows. Its bytes are already those of the record,
  // so 81 goes into the field unchanged.
  ImportPlan plan = PlanImport(csv, Schedule, {}, 32767, InputEncoding::Cp437);
  EXPECT_EQ(plan.encoding, InputEncoding::Cp437);
  ASSERT_EQ(plan.employers.size(), 2u);
  // The name goes from 50 characters to 42 and the note from 80 to 70. Both are counted, although
  // they belong to one row.
  EXPECT_EQ(plan.cutTexts, 2);
  EXPECT_EQ(plan.employers[0].record.personnel, std::string(42, 'n'));
  EXPECT_EQ(plan.employers[0].record.note, std::string(70, 'x'));
  EXPECT_EQ(plan.employers[1].record.personnel, records::FitField("M\x81ller", 42));
}

TEST(PlanImport, BlankRowsUnknownColumnsAndFaultsOfTheWholeFile) {
  // Rows 1 and 2 are blank and come before the header, so the header is row 3 and Acme row 4. The
  // count of 2 takes in rows 5 and 7, the blank ones after the header. A row of nothing but
  // separators is blank as well.
  ImportPlan plan = Plan("\r\n,,\r\nCompany,Fax,,\r\nAcme,555,,\r\n,,,\r\nBolt,,,kept\r\n\r\n");
  EXPECT_EQ(plan.problem, "");
  EXPECT_EQ(plan.employers.size(), 2u);
  EXPECT_EQ(plan.employers[0].line, 4);
  EXPECT_EQ(plan.blankRows, 2);
  // Columns 3 and 4 both have no name. Column 4 is listed because Bolt has "kept" in it; column 3
  // is empty in every row, so nothing is lost and it is not mentioned.
  EXPECT_EQ(plan.ignoredColumns, Fields({"Fax", "column 4 (no name)"}));

  EXPECT_EQ(Plan("").problem, "The file holds no rows.");
  EXPECT_EQ(Plan("\r\n,\r\n").problem, "The file holds no rows.");
  EXPECT_EQ(Plan("\"company\n").problem, "A quoted name in the first row is not closed.");
  // A first row that names no one to write to: said on the summary, every
  // row refused for it until a column is given the field.
  const ImportPlan nameless = Plan("Acme,Ann\nBolt,Bo\n");
  EXPECT_EQ(nameless.problem, "");
  EXPECT_TRUE(nameless.employers.empty());
  ASSERT_EQ(nameless.refused.size(), 1u);
  EXPECT_EQ(nameless.refused[0].reason, "no personnel and no company");
  EXPECT_EQ(nameless.columnWarnings[0], "No column gives the person to write to: Contact? Name?");
}

// What the summary says of the columns a file lacks: no one to write to
// (neither personnel nor company, nor their parts), no address (none of its
// lines or parts).
TEST(MapHeader, WarnsOfNoPersonAndNoAddress) {
  const std::string noPerson = "No column gives the person to write to: Contact? Name?";
  const std::string noAddress = "No column gives the address to write to: Street? City?";
  // One part is enough to prevent a warning: a last name stands for the person, and a postcode or
  // a country for the address. Where both warnings are due, the one about the person comes first.
  const struct Case {
    std::vector<std::string> names;
    std::vector<std::string> warnings;
  } cases[] = {
      {Fields({"Company", "Street"}), {}},
      {Fields({"Last Name", "Postcode"}), {}},
      {Fields({"Contact", "Country"}), {}},
      {Fields({"Organisation Title", "Street"}), {noPerson}},
      {Fields({"Company", "Email"}), {noAddress}},
      {Fields({"Acme", "Ann"}), {noPerson, noAddress}},
  };
  for (const Case& c : cases) {
    CsvRow header;
    header.fields = c.names;
    const HeaderMap map = MapHeader(header, InputEncoding::Utf8);
    // A missing person or address is a warning and not a problem: the file is still planned, so
    // that the user can give a column the field.
    EXPECT_EQ(map.problem, "") << c.names[0];
    EXPECT_EQ(map.warnings, c.warnings) << c.names[0];
  }
}

// Columns given a field for one load: an unknown or unnamed column takes the
// field, displacing a column named for it (then ignored); a known column
// can be ignored or read as another field; the parts of a whole still give
// way to it.
TEST(MapHeader, ColumnsChosenForOneLoadTakeThePlaceOfTheirNames) {
  CsvRow header;
  header.fields =
      Fields({"Company", "Organisation Title", "Title", "", "Person", "First Name", "reason"});
  // The keys are column positions from 0, and std::nullopt means ignore. Title would be read as
  // the position and is switched off; "reason" becomes the note; 40 lies beyond the seven columns
  // and is dropped without a fault.
  const ColumnChoices assigned = {
      {1, Column::Company},   {2, std::nullopt}, {3, Column::Address}, {4, Column::Personnel},
      {5, Column::FirstName}, {6, Column::Note}, {40, Column::Week}};
  const HeaderMap map = MapHeader(header, InputEncoding::Utf8, assigned);
  EXPECT_EQ(map.problem, "");
  const auto at = [&](Column column) { return map.position[static_cast<std::size_t>(column)]; };
  EXPECT_EQ(at(Column::Company), 1);
  EXPECT_EQ(at(Column::Position), -1);
  EXPECT_EQ(at(Column::Address), 3);
  EXPECT_EQ(at(Column::Personnel), 4);
  // First Name was chosen for its own field but still gives way, because another choice made
  // Person the personnel, which is the whole of it.
  EXPECT_EQ(at(Column::FirstName), -1);
  EXPECT_EQ(at(Column::Note), 6);
  EXPECT_EQ(at(Column::Week), -1) << "a column the file does not have";
  // The reason column is read as the note here, so it must not be replaced as the old reasons when
  // refused rows are written.
  EXPECT_EQ(map.reasonPosition, -1);
  EXPECT_EQ(map.ignored, Fields({"Company", "Title", "First Name"}));
  EXPECT_TRUE(map.warnings.empty());

  // The plan reads the rows so: an unnamed column given a field is no longer
  // listed as ignored.
  ImportChoices choices;
  // The header names nothing known, so both fields come from the choices alone. Its text,
  // "Acme,Ann", is still used up as the first row: the one employer is Bolt.
  choices.assigned = {{0, Column::Personnel}, {1, Column::Company}};
  const ImportPlan plan =
      PlanImport("Acme,Ann\nBolt,Bo\n", Schedule, {}, 100, std::nullopt, choices);
  ASSERT_EQ(plan.employers.size(), 1u);
  EXPECT_EQ(plan.employers[0].record.personnel.substr(0, 5), "Bolt ");
  EXPECT_EQ(plan.employers[0].record.company.substr(0, 3), "Bo ");
  EXPECT_EQ(plan.positions[static_cast<std::size_t>(Column::Company)], 1);
  // The warning about the person is gone now that columns give the personnel and the company. The
  // one about the address stays, as no column was given any part of it.
  EXPECT_EQ(plan.columnWarnings,
            Fields({"No column gives the address to write to: Street? City?"}));
  choices.assigned = {{1, Column::Note}};
  const ImportPlan unnamed =
      PlanImport("Company,\nAcme,kept\n", Schedule, {}, 100, std::nullopt, choices);
  ASSERT_EQ(unnamed.employers.size(), 1u);
  EXPECT_EQ(unnamed.employers[0].record.note.substr(0, 5), "kept ");
  EXPECT_TRUE(unnamed.ignoredColumns.empty());
  // The number shown is the position plus one: position 3 is column 4.
  EXPECT_EQ(ShownColumnName("", 3, InputEncoding::Utf8), "column 4 (no name)");
  // The name is shown in code page 437, where the E9 of Windows-1252 is 82.
  EXPECT_EQ(ShownColumnName("Caf\xE9", 0, InputEncoding::Windows1252), "Caf\x82");
}

TEST(PlanImport, NoMoreEmployersThanFreeRecordNumbers) {
  // Numbers are given in file order: A and B use up the two that are free, and C at row 4 finds
  // none. The reason states the bound of 32767 for the whole file and not the count passed in.
  ImportPlan plan = Plan("company\nA\nB\nC\n", {}, 2);
  ASSERT_EQ(plan.employers.size(), 2u);
  ASSERT_EQ(plan.refused.size(), 1u);
  EXPECT_EQ(plan.refused[0].line, 4);
  EXPECT_EQ(plan.refused[0].reason,
            "no record number left: the file holds at most 32767 employers");
}

// ---------------------------------------------------------------- refused rows file

TEST(RefusedRowsText, ReasonFirstThenTheRowsAsTheyStood) {
  // Bo loads, which shows that loaded rows are left out of the text. The other two hold what is
  // easily damaged on the way back: doubled quotes, a line break inside quotes, and the blanks
  // around Nowhere, which are trimmed for a record but must be written as they stood.
  ImportPlan plan = Plan(
      "\xEF\xBB\xBFpersonnel,company,\"city, state zip\",code\r\n"
      "Ann,\"Acme, \"\"Inc\"\"\",\"Springfield\r\nIL\",x\r\n"
      "Bo,Bolt,,\r\n"
      ",, Nowhere ,\r\n");
  ASSERT_EQ(plan.refused.size(), 2u);
  EXPECT_EQ(RefusedRowsText(plan),
            "\xEF\xBB\xBFreason,personnel,company,\"city, state zip\",code\r\n"
            "\"code \"\"x\"\" is not one of L, D, C, A\",Ann,\"Acme, "
            "\"\"Inc\"\"\",\"Springfield\r\nIL\",x\r\n"
            "no personnel and no company,,, Nowhere ,\r\n");
  EXPECT_EQ(RefusedRowsPath("/home/ann/jobs.csv"), "/home/ann/jobs.csv.refused.csv");
}

TEST(RefusedRowsText, AnEarlierReasonColumnIsReplacedAndTheEncodingKept) {
  // A refused rows file corrected in part and loaded again.
  ImportPlan plan = Plan("reason,company,code\r\nold reason,Acme,q\r\nold,Caf\xE9,\r\n");
  EXPECT_EQ(plan.encoding, InputEncoding::Windows1252);
  ASSERT_EQ(plan.refused.size(), 1u);
  ASSERT_EQ(plan.employers.size(), 1u);
  EXPECT_TRUE(plan.ignoredColumns.empty());
  // The new reason stands in the place of "old reason". Without reasonPosition, each round of
  // correcting and loading would add one more reason column in front.
  EXPECT_EQ(RefusedRowsText(plan),
            "reason,company,code\r\n\"code \"\"q\"\" is not one of L, D, C, A\",Acme,q\r\n");
  // Loading the refused rows file again finds the same row refused.
  ImportPlan again = Plan(RefusedRowsText(plan));
  ASSERT_EQ(again.refused.size(), 1u);
  EXPECT_EQ(again.refused[0].fields, Fields({"code \"q\" is not one of L, D, C, A", "Acme", "q"}));
  // Writing the refused rows of a refused rows file changes nothing, so a user may load it as
  // often as they like.
  EXPECT_EQ(RefusedRowsText(again), RefusedRowsText(plan));
}

// Of many refused rows the plan keeps the first RefusedRowsKept whole (for
// the screen) and counts them all; the refused rows file still holds every
// one, in file order, also a row of more than 1,000 fields.
TEST(RefusedRowsText, EveryRefusedRowIsWrittenThoughOnlyTheFirstAreKept) {
  // Rows is well over RefusedRowsKept, so that most refused rows are ones the plan does not hold.
  // Rows / 2 also lies past the kept ones, so the wide row has to be written correctly without
  // being in plan.refused.
  const std::size_t Rows = RefusedRowsKept * 3 + 7;
  std::string csv = "company,code\r\n";
  std::string expected = "reason,company,code\r\n";
  for (std::size_t k = 0; k < Rows; ++k) {
    const std::string company = "Co" + std::to_string(k);
    if (k == Rows / 2) {
      std::string row = company;
      for (int field = 0; field < 1000; ++field) row += ",x";
      csv += row + "\r\n";
      // The row has the company and 1,000 fields of x, 1,001 in all. Taking off the last two
      // characters, ",x", leaves the 1,000 that are kept. The reason itself holds a comma and is
      // therefore quoted.
      expected += "\"more than 1,000 fields\"," + row.substr(0, row.size() - 2) + "\r\n";
      continue;
    }
    csv += company + ",Q\r\n";
    expected += "\"code \"\"Q\"\" is not one of L, D, C, A\"," + company + ",Q\r\n";
  }
  csv += "Acme,L\r\n";
  ImportPlan plan = Plan(csv);
  EXPECT_EQ(plan.employers.size(), 1u);
  EXPECT_EQ(plan.refusedCount, Rows);
  ASSERT_EQ(plan.refused.size(), RefusedRowsKept);
  // The header is row 1 and the first refused row is row 2, so the kept row number n stands at row
  // n + 1.
  EXPECT_EQ(plan.refused.back().line, static_cast<int>(RefusedRowsKept) + 1);
  EXPECT_EQ(plan.refused.back().fields,
            (std::vector<std::string>{"Co" + std::to_string(RefusedRowsKept - 1), "Q"}));
  EXPECT_EQ(RefusedRowsText(plan), expected);
}

// ---------------------------------------------------------------- files as people have them

TEST(PlanImport, FilesAsSpreadsheetsAndContactListsSaveThem) {
  // Some of the literals below are split in the middle of a word, as in "Pat O'Brien". B and d are
  // hex digits and would otherwise be read as part of the escape before them.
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
       InputEncoding::Utf8, ',', "Lee", "Acme", "02101 Boston", 0},
      {"state and ZIP without a city", "company,state,zip\r\nAcme,IL,62701\r\n",
       InputEncoding::Utf8, ',', "", "Acme", "IL 62701", 0},
      {"typographic punctuation in UTF-8",
       "personnel,company,city\r\nPat O\xE2\x80\x99"
       "Brien,\xE2\x80\x9CSol\xE2\x80\x9D \xE2\x80\x93 Caf\xC3\xA9s,S\xC3\xA3o Paulo\r\n",
       InputEncoding::Utf8, ',', "Pat O'Brien", "\"Sol\" - Caf\x82s", "Sao Paulo", 3},
      {"typographic punctuation in Windows-1252",
       "personnel,company\r\nPat O\x92"
       "Brien,Sol\x85\r\n",
       InputEncoding::Windows1252, ',', "Pat O'Brien", "Sol...", "", 2},
      {"a city line split into parts, one with a stand-in",
       "company,city,state\r\nAcme,\xC5\x81\xC3\xB3"
       "d\xC5\xBA,\r\n",
       InputEncoding::Utf8, ',', "", "Acme",
       "L\xA2"
       "dz",
       1},
  };
  for (const Case& c : cases) {
    ImportPlan plan = Plan(c.csv);
    ASSERT_EQ(plan.problem, "") << c.what;
    EXPECT_EQ(plan.encoding, c.encoding) << c.what;
    EXPECT_EQ(plan.separator, c.separator) << c.what;
    // The message is built only when the check fails, and then refused has a first element to
    // show.
    EXPECT_TRUE(plan.refused.empty()) << c.what << ": " << plan.refused[0].reason;
    ASSERT_EQ(plan.employers.size(), 1u) << c.what;
    const EmployerRecord& record = plan.employers[0].record;
    EXPECT_EQ(record.personnel, records::FitField(c.personnel, 42)) << c.what;
    EXPECT_EQ(record.company, records::FitField(c.company, 42)) << c.what;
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
  // One bad byte does not turn the file into Windows-1252: UTF-8 is kept and the row with E9 is
  // refused. Read the other way, the accents of the good rows would come out as two characters
  // each.
  ImportPlan plan = Plan(csv);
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
  // José is now the first employer, so the row of René was refused: its C3 A9 is two characters in
  // Windows-1252. A single encoding for the file cannot load every row, which is why the reason
  // names the byte.
  EXPECT_EQ(other.employers[0].record.personnel.substr(0, 4), "Jos\x82");
}

TEST(DetectSeparator, TheOneThatNamesTheMostColumns) {
  // The columns counted are those with a known name in the first row that is not blank.
  // "nothing;known" has no known name under either separator, so it ends as a tie and gives a
  // comma. The row ";;" is skipped as blank.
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
  EXPECT_EQ(
      RefusedRowsText(plan),
      "reason;company;code\r\n\"code \"\"Q\"\" is not one of L, D, C, A\";\"Acme, Inc\";Q\r\n");
}

TEST(RefusedRowsText, WindowsInputGetsWindowsReasons) {
  // A byte-order mark before Windows-1252 text is not written back.
  ImportPlan plan = Plan(
      "\xEF\xBB\xBF"
      "company,code\r\nCaf\xE9,Q\xE9\r\n");
  ASSERT_EQ(plan.refused.size(), 1u);
  EXPECT_EQ(RefusedRowsText(plan),
            "reason,company,code\r\n"
            "\"code \"\"Q\xE9\"\" is not one of L, D, C, A\",Caf\xE9,Q\xE9\r\n");
}

// ---------------------------------------------------------------- export

TEST(ExportText, EveryColumnQuotedWhereNeeded) {
  // The code page 437 bytes 82 and 81 must come out as UTF-8. The week 9 is set on purpose: a
  // record of code C exports an empty week whatever it holds, while Bo, with code L, exports its
  // 4.
  EmployerRecord record = Employer("Ann \"Red\" Lee", "Caf\x82, M\x81ller", "1 Elm", 'C', 9);
  record.location = records::FitField("Suite 4", 42);
  record.cityStateZip = records::FitField("Springfield, IL 62701", 42);
  // A history is a run of six-digit dates, day, month and year: 070127 is written as 2027-01-07
  // and 311226 as 2026-12-31, joined by a semicolon and quoted.
  record.history = records::FitField("070127311226", 60);
  record.note = records::FitField("call back", 70);
  // The padding of the fields is not exported, so an empty field has nothing between its commas.
  // Both employers have blank contact details, and their status is written as "active", not left
  // empty.
  EXPECT_EQ(ExportText({{7, record, {}}, {9, Employer("Bo", "Bolt"), {}}}, {1, 8, 2027}),
            "\xEF\xBB\xBFrecord,code,week,personnel,company,location,address,city,history,note,"
            "email,phone,web,position,source,status,follow_up,follow_up_note,result\r\n"
            "7,C,,\"Ann \"\"Red\"\" Lee\",\"Caf\xC3\xA9, M\xC3\xBCller\",Suite 4,1 Elm,"
            "\"Springfield, IL 62701\",\"2027-01-07;2026-12-31\",call back,,,,,,active,,,\r\n"
            "9,L,4,Bo,Bolt,,,,,,,,,,,active,,,\r\n");
}

}  // namespace
}  // namespace loader
