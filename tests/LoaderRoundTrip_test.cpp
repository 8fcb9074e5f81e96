// SPDX-License-Identifier: MIT
// The loader used for real: ferlint's creation menu hands over to loaddata,
// which imports a spreadsheet's CSV file and starts ferlint again; the new
// employers are then found in Edit and in this week's extraction run. Files
// as people have them: a Google Contacts export, a semicolon file with
// countries, a file whose columns must be given their fields on the screen
// of the file's columns (80 x 25 and 80 x 24).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/ContactPage.h"
#include "records/EmployerFile.h"
#include "tests/support/DataFiles.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

TEST(LoaderRoundTrip, ImportedEmployersAreFoundInEditAndInThisWeeksRun) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!fs::exists(fs::path(ProgramPath()).parent_path() / "loaddata"))
    GTEST_SKIP() << "no loaddata";
  TempDir data;
  TempDir work;
  const Date day{1987, 6, 15};
  const calendar::ScheduleNumbers today = ScheduleOn(day);
  WriteText(data.path() / "deleted.rec", DeletedRecText({}) + DeletedRecText({}));
  const fs::path csv = work.path() / "employers.csv";
  // Columns in another order and letter case, a quoted comma, UTF-8 with a
  // byte-order mark, one row refused for its code.
  WriteText(csv,
            "\xEF\xBB\xBF"
            "Company,PERSONNEL,City State Zip,code,Address\r\n"
            "Acme Tools,Ann Archer,\"Springfield, IL 62701\",,12 Elm St\r\n"
            "Caf\xC3\xA9 M\xC3\xBCller,Bob Braun,K\xC3\xB6ln,D,1 Ring\r\n"
            "Bad Code Inc,Joe,Nowhere,Q,0 Way\r\n");

  Launch launch;
  launch.date = day;
  launch.arguments = {ProgramPath(), data.Prefix()};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
  s.Type("l");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("file name?")) << s.ScreenText();
  s.Line(csv.string());
  ASSERT_TRUE(s.WaitFor("2 employers to add, 1 row refused")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("row 4:")) << s.ScreenText();
  s.Line("y");
  // Back in ferlint's opening screens.
  ASSERT_TRUE(s.WaitFor("Press any key to return to the main program")) << s.ScreenText();
  s.Keys({"Enter"});
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  s.Line("n");
  ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
  s.Line("2");
  ASSERT_TRUE(s.WaitFor("Bob Braun")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("Caf\xC3\xA9 M\xC3\xBCller"));
  // Through the six fields, accepted unchanged.
  for (int field = 0; field < 6; ++field) s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("complete and acurate"));
  s.Type("y");
  ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to edit another record"));
  s.Escape();
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants"));
  s.Type("4");
  s.Keys({"Enter"});
  const fs::path merge = work.path() / "merge.txt";
  const fs::path labels = work.path() / "labels.txt";
  ASSERT_TRUE(s.WaitFor("you want written ?"));
  s.Line(merge.string());
  ASSERT_TRUE(s.WaitFor("extracted labels to?"));
  s.Line(labels.string());
  ASSERT_TRUE(s.WaitFor("Epson Compatible (Y,N)?"));
  s.Line("n");
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants"));
  s.Type("5");
  s.Keys({"Enter"});
  std::optional<int> status = s.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);

  const std::vector<records::EmployerRecord> employers =
      ReadEmployers(data.path() / "employer.dat");
  ASSERT_EQ(employers.size(), 2u);
  EXPECT_EQ(employers[0].code, 'L');
  EXPECT_EQ(employers[0].week, today.cycleWeek);
  EXPECT_EQ(employers[1].code, 'D');
  EXPECT_EQ(employers[1].week, today.weekOfQuarter);
  EXPECT_EQ(employers[1].company.substr(0, 11), "Caf\x82 M\x81ller");
  EXPECT_EQ(ReadIndex(data.path() / LocalIndexName(today.cycleWeek)), std::vector<int16_t>{1});
  EXPECT_EQ(ReadIndex(data.path() / DistantIndexName(today.weekOfQuarter)),
            std::vector<int16_t>{2});
  EXPECT_EQ(ReadText(merge), ExpectedMergeLine(employers[0]) + ExpectedMergeLine(employers[1]));
  EXPECT_EQ(ReadText(labels),
            ExpectedLabel(employers[0], false) + ExpectedLabel(employers[1], false));
  EXPECT_TRUE(fs::exists(work.path() / "employers.csv.refused.csv"));
}

TEST(LoaderRoundTrip, TheEncodingIsSwitchedOnTheSummaryBeforeAnythingIsStored) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!fs::exists(fs::path(ProgramPath()).parent_path() / "loaddata"))
    GTEST_SKIP() << "no loaddata";
  TempDir data;
  TempDir work;
  WriteText(data.path() / "deleted.rec", DeletedRecText({}) + DeletedRecText({}));
  const fs::path csv = work.path() / "contacts.csv";
  // As a spreadsheet on Windows saves it: Windows-1252, semicolons.
  WriteText(csv,
            "First Name;Last Name;Company;City;State;ZIP\r\n"
            "Jos\xE9;P\xE9rez;O\x92"
            "Brien \x96 Sons;Springfield;IL;62701\r\n");

  Launch launch;
  launch.arguments = {ProgramPath(), data.Prefix()};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
  s.Type("l");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("file name?")) << s.ScreenText();
  s.Line(csv.string());
  ASSERT_TRUE(s.WaitFor("Encoding: Windows-1252    Separator: semicolon")) << s.ScreenText();
  EXPECT_TRUE(
      s.WaitFor("Jos\xC3\xA9 P\xC3\xA9rez                 O'Brien - Sons             "
                "Springfield, IL 62701"))
      << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("E reads the file as code page 437 instead."));
  s.Line("e");
  ASSERT_TRUE(s.WaitFor("Encoding: code page 437")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("Jos\xCE\x98 P\xCE\x98rez")) << s.ScreenText();  // theta for byte E9
  s.Line("e");
  ASSERT_TRUE(s.WaitFor("Encoding: Mac Roman")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("JosE PErez")) << s.ScreenText();  // E grave for byte E9, plain E
  s.Line("e");
  ASSERT_TRUE(s.WaitFor("Encoding: UTF-8")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("row 2: company: byte 92 is not UTF-8")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("There is nothing to add."));
  EXPECT_FALSE(fs::exists(data.path() / "employer.dat") &&
               fs::file_size(data.path() / "employer.dat") > 0);
  s.Type("e");
  ASSERT_TRUE(s.WaitFor("Encoding: Windows-1252")) << s.ScreenText();
  s.Line("y");
  ASSERT_TRUE(s.WaitFor("1 employer was added: record 1")) << s.ScreenText();
  const std::vector<records::EmployerRecord> employers =
      ReadEmployers(data.path() / "employer.dat");
  ASSERT_EQ(employers.size(), 1u);
  EXPECT_EQ(employers[0].personnel.substr(0, 11), "Jos\x82 P\x82rez ");
  EXPECT_EQ(employers[0].company.substr(0, 15), "O'Brien - Sons ");
  EXPECT_EQ(employers[0].cityStateZip.substr(0, 22), "Springfield, IL 62701 ");
}

// loaddata started on its own on a data directory set up before (an empty
// deleted.rec), in a terminal of 80 columns and `rows` rows, at its file
// question.
class Loaddata : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
    if (!fs::exists(Path())) GTEST_SKIP() << "no loaddata";
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  }
  static std::string Path() {
    return (fs::path(ProgramPath()).parent_path() / "loaddata").string();
  }

  std::unique_ptr<ProgramSession> Start(int rows = 25) {
    Launch launch;
    launch.program = Path();
    // As ferlint hands over: its own name first, the data directory after it.
    launch.arguments = {ProgramPath(), data.Prefix()};
    auto s = std::make_unique<ProgramSession>(launch, "tmux-256color", work.path(), 80, rows);
    EXPECT_TRUE(s->WaitFor("file name?")) << s->ScreenText();
    return s;
  }

  // Writes `bytes` as the file `name` and loads it: the summary, Y, the
  // closing screen.
  void Load(const std::string& name, const std::string& bytes,
            const std::vector<std::string>& onTheSummary) {
    const fs::path csv = work.path() / name;
    WriteText(csv, bytes);
    auto s = Start();
    s->Line(csv.string());
    for (const std::string& text : onTheSummary)
      EXPECT_TRUE(s->WaitFor(text)) << text << "\n" << s->ScreenText();
    s->Line("y");
    EXPECT_TRUE(s->WaitFor("employers were added")) << s->ScreenText();
  }

  // The employers stored and their contact details, as the program reads them.
  std::vector<std::pair<records::EmployerRecord, records::ContactDetails>> Stored() {
    std::vector<std::pair<records::EmployerRecord, records::ContactDetails>> stored;
    platform::FileTable files;
    records::EmployerStore store(files, data.Prefix());
    DataFiles::SetUp(store);
    const std::vector<records::EmployerRecord> employers =
        ReadEmployers(data.path() / "employer.dat");
    for (std::size_t k = 0; k < employers.size(); ++k) {
      std::optional<records::ContactDetails> details =
          records::ReadContact(store, static_cast<int16_t>(k + 1), employers[k]);
      stored.emplace_back(employers[k], details.value_or(records::ContactDetails{}));
    }
    files.CloseAll();
    return stored;
  }

  TempDir data;
  TempDir work;
};

std::string Field(const std::string& field) {
  return std::string(records::WithoutTrailingBlanks(field));
}

// Google Contacts' export as it saves it: UTF-8, its own column names, a
// formatted address over three lines in quotes, the name in two columns.
// Every field the program keeps is loaded: the names with their accents and
// apostrophe, the organisation, the job title, the e-mail address, phone,
// web site, note, the address with its region and country.
TEST_F(Loaddata, AGoogleContactsExportLoadsWithNoFieldLost) {
  Load(
      "contacts.csv",
      "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last "
      "Name,"
      "Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization Title,Organization "
      "Department,"
      "Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - "
      "Value,"
      "Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,Address 1 - PO "
      "Box,"
      "Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,Address 1 - Extended Address,"
      "Website 1 - Label,Website 1 - Value\n"
      "Se\xC3\xA1n,,O\xE2\x80\x99"
      "Brien,,,,,,,,Dockside Logistics,Warehouse Lead,,,Met at the job fair,,"
      "* myContacts,* Work,sean@dockside.example,Work,+353 1 555 0100,Work,"
      "\"Unit 4 Dock Road\nDublin D01 X2Y3\nIreland\",Unit 4 Dock Road,Dublin,,Leinster,D01 "
      "X2Y3,Ireland,"
      "Site office \xE2\x80\x93 Dock 3,Work,dockside.example\n"
      "Hans,,M\xC3\xBCller,,,,,,,,M\xC3\xBCller & S\xC3\xB6hne GmbH,Einkauf,,,,,* myContacts,,"
      "h.mueller@example.de,,,,,Bahnhofstra\xC3\x9F"
      "e 1,M\xC3\xBCnchen,,,80335,Deutschland,,,\n",
      {"2 employers to add, 0 rows refused", "Encoding: UTF-8    Separator: comma",
       "Se\u00e1n O'Brien               Dockside Logistics         Dublin, Leinster D01 X2Y3,",
       "F chooses the field each column of the file gives"});
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  const auto& [sean, seanDetails] = stored[0];
  EXPECT_EQ(Field(sean.personnel), "Se\xA0n O'Brien");
  EXPECT_EQ(Field(sean.company), "Dockside Logistics");
  EXPECT_EQ(Field(sean.location), "Site office - Dock 3");
  EXPECT_EQ(Field(sean.address), "Unit 4 Dock Road");
  EXPECT_EQ(Field(sean.cityStateZip), "Dublin, Leinster D01 X2Y3, Ireland");
  EXPECT_EQ(Field(sean.note), "Met at the job fair");
  EXPECT_EQ(seanDetails.email, "sean@dockside.example");
  EXPECT_EQ(seanDetails.phone, "+353 1 555 0100");
  EXPECT_EQ(seanDetails.web, "https://dockside.example");
  EXPECT_EQ(seanDetails.position, "Warehouse Lead");
  const auto& [hans, hansDetails] = stored[1];
  EXPECT_EQ(Field(hans.personnel), "Hans M\x81ller");
  EXPECT_EQ(Field(hans.company), "M\x81ller & S\x94hne GmbH");
  EXPECT_EQ(Field(hans.address),
            "Bahnhofstra\xE1"
            "e 1");
  EXPECT_EQ(Field(hans.cityStateZip), "80335 M\x81nchen, Deutschland");
  EXPECT_EQ(hansDetails.email, "h.mueller@example.de");
  EXPECT_EQ(hansDetails.position, "Einkauf");
}

// A spreadsheet that saves with semicolons in Windows-1252 (as many
// European locales do): a company holding a semicolon in quotes, a quote
// doubled in the note, a typographic apostrophe, countries after the city
// line with the postcode first.
TEST_F(Loaddata, ASemicolonFileWithCountriesLoadsWithNoFieldLost) {
  Load(
      "kunden.csv",
      "Company;Contact;Street;Postcode;City;Country;Notes\r\n"
      "M\xFCller & S\xF6hne GmbH;Hans M\xFCller;Bahnhofstra\xDF"
      "e 1;80335;M\xFCnchen;Deutschland;"
      "R\xFC"
      "ckruf ab 9 Uhr\r\n"
      "\"Semi; Colon Inc\";Ann Lee;1 Quai d\x92Orsay;75007;Paris;France;\"sagt \"\"bitte\"\"\"\r\n",
      {"2 employers to add, 0 rows refused", "Encoding: Windows-1252    Separator: semicolon",
       "Semi; Colon Inc", "75007 Paris, France"});
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(Field(stored[0].first.company), "M\x81ller & S\x94hne GmbH");
  EXPECT_EQ(Field(stored[0].first.personnel), "Hans M\x81ller");
  EXPECT_EQ(Field(stored[0].first.address),
            "Bahnhofstra\xE1"
            "e 1");
  EXPECT_EQ(Field(stored[0].first.cityStateZip), "80335 M\x81nchen, Deutschland");
  EXPECT_EQ(Field(stored[0].first.note),
            "R\x81"
            "ckruf ab 9 Uhr");
  EXPECT_EQ(Field(stored[1].first.company), "Semi; Colon Inc");
  EXPECT_EQ(Field(stored[1].first.address), "1 Quai d'Orsay");
  EXPECT_EQ(Field(stored[1].first.cityStateZip), "75007 Paris, France");
  EXPECT_EQ(Field(stored[1].first.note), "sagt \"bitte\"");
}

// A file whose column names the loader does not know: the row below the
// summary says no column gives the person to write to; F shows the file's
// columns, the chosen one in the colours of the prompt area; Enter and a
// field's name (or another name of it) give a column its field; Esc goes
// back to the summary, which shows the new plan, and Y stores it. In a
// terminal of 25 rows and in one of 24, where every row used is in sight.
TEST_F(Loaddata, TheFilesColumnsAreGivenTheirFieldsOnTheirOwnScreen) {
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    for (const auto& entry : fs::directory_iterator(data.path())) fs::remove(entry.path());
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
    const fs::path csv = work.path() / "firms.csv";
    WriteText(csv,
              "Organisation Title,Person,Street,Town,Title\r\n"
              "Acme Tools,Ann Archer,12 Elm St,Springfield,Ms\r\n"
              "Bolt Inc,Bo Brown,1 Ring,K\xC3\xB6ln,Mr\r\n");
    auto s = Start(rows);
    s->Line(csv.string());
    ASSERT_TRUE(s->WaitFor("0 employers to add, 2 rows refused")) << s->ScreenText();
    EXPECT_TRUE(
        s->WaitForAt(17, 1, "No column gives the person to write to: Contact? Name?  F fixes it"))
        << s->ScreenText();
    EXPECT_TRUE(s->WaitForAt(8, 1, "row 2: no personnel and no company")) << s->ScreenText();
    s->Type("f");
    ASSERT_TRUE(
        s->WaitForAt(3, 1, "      Column of the file                     Field for this load"))
        << s->ScreenText();
    EXPECT_TRUE(s->WaitForAt(4, 1, "   1  Organisation Title                   ignored"));
    EXPECT_TRUE(s->WaitForAt(6, 1, "   3  Street                               address"));
    EXPECT_TRUE(s->WaitForAt(8, 1, "   5  Title                                position"));
    EXPECT_TRUE(s->WaitForAt(21, 5, "No column gives the person to write to: Contact? Name?"));
    {
      const ShownScreen shown = s->Shown();
      EXPECT_TRUE(shown.Coloured(4, 1, 60, 0, 7)) << shown.ColoursAlong(4, 1, 80);
      EXPECT_TRUE(shown.Coloured(5, 1, 40, 7, 0)) << shown.ColoursAlong(5, 1, 80);
      EXPECT_EQ(shown.Text(1, 26, 29), "Load data from outside source");
      EXPECT_EQ(shown.Text(18, 5, 68),
                "Up and Down choose a column, Enter gives it a field, Del ignores it.");
    }
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitForAt(22, 5, "Field for Organisation Title?")) << s->ScreenText();
    EXPECT_TRUE(s->WaitForAt(
        18, 5, "Fields: personnel, company, location, address, city state zip, note,"));
    s->Line("organisation");
    ASSERT_TRUE(s->WaitForAt(4, 1, "   1  Organisation Title                   company (chosen)"))
        << s->ScreenText();
    s->Keys({"Down", "Enter"});
    ASSERT_TRUE(s->WaitForAt(22, 5, "Field for Person?")) << s->ScreenText();
    s->Line("contact");
    ASSERT_TRUE(s->WaitForAt(5, 1, "   2  Person                               personnel (chosen)"))
        << s->ScreenText();
    EXPECT_EQ(s->Shown().Row(21).find("No column"), std::string::npos) << "someone to write to now";
    s->Keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(s->WaitForAt(22, 5, "Field for Town?")) << s->ScreenText();
    s->Line("city");
    ASSERT_TRUE(s->WaitForAt(7, 1, "   4  Town                                 city (chosen)"))
        << s->ScreenText();
    s->Keys({"Down", "DC"});
    ASSERT_TRUE(s->WaitForAt(8, 1, "   5  Title                                ignored (chosen)"))
        << s->ScreenText();
    s->Escape();
    ASSERT_TRUE(s->WaitFor("2 employers to add, 0 rows refused")) << s->ScreenText();
    EXPECT_TRUE(s->WaitFor("Columns ignored: Title"));
    EXPECT_TRUE(s->WaitFor("Ann Archer                 Acme Tools                 Springfield"));
    EXPECT_TRUE(s->WaitFor("Bo Brown                   Bolt Inc                   K\u00f6ln"));
    EXPECT_TRUE(s->WaitForAt(17, 1, "F chooses the field each column of the file gives"));
    EXPECT_TRUE(s->WaitForAt(18, 5, "Add the 2 employers to the data files (Y,N)?"));
    s->Line("y");
    ASSERT_TRUE(s->WaitFor("2 employers were added: records 1, 2")) << s->ScreenText();
    const std::vector<records::EmployerRecord> employers =
        ReadEmployers(data.path() / "employer.dat");
    ASSERT_EQ(employers.size(), 2u);
    EXPECT_EQ(Field(employers[0].personnel), "Ann Archer");
    EXPECT_EQ(Field(employers[0].company), "Acme Tools");
    EXPECT_EQ(Field(employers[0].address), "12 Elm St");
    EXPECT_EQ(Field(employers[1].cityStateZip), "K\x94ln");
  }
}

}  // namespace
