// SPDX-License-Identifier: MIT
// The loader used for real: ferlint's creation menu hands over to loaddata,
// which imports a spreadsheet's CSV file and starts ferlint again; the new
// employers are then found in Edit and in this week's extraction run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

TEST(LoaderRoundTrip, ImportedEmployersAreFoundInEditAndInThisWeeksRun) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!fs::exists(fs::path(ProgramPath()).parent_path() / "loaddata")) GTEST_SKIP() << "no loaddata";
  TempDir data;
  TempDir work;
  const Date day{1987, 6, 15};
  const calendar::ScheduleNumbers today = ScheduleOn(day);
  WriteText(data.path() / "deleted.rec", DeletedRecText({}) + DeletedRecText({}));
  const fs::path csv = work.path() / "employers.csv";
  // Columns in another order and letter case, a quoted comma, UTF-8 with a
  // byte-order mark, one row refused for its code.
  WriteText(csv,
            "\xEF\xBB\xBF" "Company,PERSONNEL,City State Zip,code,Address\r\n"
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

  const std::vector<records::EmployerRecord> employers = ReadEmployers(data.path() / "employer.dat");
  ASSERT_EQ(employers.size(), 2u);
  EXPECT_EQ(employers[0].code, 'L');
  EXPECT_EQ(employers[0].week, today.cycleWeek);
  EXPECT_EQ(employers[1].code, 'D');
  EXPECT_EQ(employers[1].week, today.weekOfQuarter);
  EXPECT_EQ(employers[1].company.substr(0, 11), "Caf\x82 M\x81ller");
  EXPECT_EQ(ReadIndex(data.path() / LocalIndexName(today.cycleWeek)), std::vector<int16_t>{1});
  EXPECT_EQ(ReadIndex(data.path() / DistantIndexName(today.weekOfQuarter)), std::vector<int16_t>{2});
  EXPECT_EQ(ReadText(merge), ExpectedMergeLine(employers[0]) + ExpectedMergeLine(employers[1]));
  EXPECT_EQ(ReadText(labels), ExpectedLabel(employers[0], false) + ExpectedLabel(employers[1], false));
  EXPECT_TRUE(fs::exists(work.path() / "employers.csv.refused.csv"));
}


TEST(LoaderRoundTrip, TheEncodingIsSwitchedOnTheSummaryBeforeAnythingIsStored) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!fs::exists(fs::path(ProgramPath()).parent_path() / "loaddata")) GTEST_SKIP() << "no loaddata";
  TempDir data;
  TempDir work;
  WriteText(data.path() / "deleted.rec", DeletedRecText({}) + DeletedRecText({}));
  const fs::path csv = work.path() / "contacts.csv";
  // As a spreadsheet on Windows saves it: Windows-1252, semicolons.
  WriteText(csv,
            "First Name;Last Name;Company;City;State;ZIP\r\n"
            "Jos\xE9;P\xE9rez;O\x92" "Brien \x96 Sons;Springfield;IL;62701\r\n");

  Launch launch;
  launch.arguments = {ProgramPath(), data.Prefix()};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
  s.Type("l");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("file name?")) << s.ScreenText();
  s.Line(csv.string());
  ASSERT_TRUE(s.WaitFor("Encoding: Windows-1252    Separator: semicolon")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("Jos\xC3\xA9 P\xC3\xA9rez                 O'Brien - Sons             "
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
  EXPECT_FALSE(fs::exists(data.path() / "employer.dat") && fs::file_size(data.path() / "employer.dat") > 0);
  s.Type("e");
  ASSERT_TRUE(s.WaitFor("Encoding: Windows-1252")) << s.ScreenText();
  s.Line("y");
  ASSERT_TRUE(s.WaitFor("1 employer was added: record 1")) << s.ScreenText();
  const std::vector<records::EmployerRecord> employers = ReadEmployers(data.path() / "employer.dat");
  ASSERT_EQ(employers.size(), 1u);
  EXPECT_EQ(employers[0].personnel.substr(0, 11), "Jos\x82 P\x82rez ");
  EXPECT_EQ(employers[0].company.substr(0, 15), "O'Brien - Sons ");
  EXPECT_EQ(employers[0].cityStateZip.substr(0, 22), "Springfield, IL 62701 ");
}

}  // namespace
