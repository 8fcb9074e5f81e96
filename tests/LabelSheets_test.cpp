// SPDX-License-Identifier: MIT
// The weekly run into a CSV merge file and PDF labels with the real program
// in a real terminal (tmux, 80 x 25), as a person does it: the sheet menu
// with the bar on the sheet of the system's paper, a sheet chosen with the
// arrows, the first-label question answered with T and then a position, the
// run, Quit; then the two files as a word processor and a printer get them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PdfReading.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const Date Day{1987, 6, 15};
constexpr int CycleWeek = 4;
constexpr int Black = 0, LightGrey = 7;

struct PaperCase {
  const char* papersize;  // the PAPERSIZE of the session
  int barRow;             // the row the bar starts on
  int downs;              // Down keys to Avery 5161 from there (negative: Up)
};

class LabelSheets : public ::testing::TestWithParam<PaperCase> {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
    if (!PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  }
  TempDir data;
  TempDir work;
};

TEST_P(LabelSheets, TheSheetMenuAndTheRun) {
  const PaperCase& c = GetParam();
  WriteEmployers(data.path() / "employer.dat",
                 {Employer('L', CycleWeek, "Ann Archer", "Caf\x82 Acme", "", "12 Elm St",
                           "Springfield, IL 62701", "met at the fair, \"call\""),
                  Employer('L', CycleWeek, "Bo Berg", "Berg & Co", "Floor 3", "4 Ash Ave",
                           "Salem, OR 97301", "")});
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), {1, 2});

  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.Prefix()};
  launch.environment = {std::string("PAPERSIZE=") + c.papersize};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
  const fs::path csv = work.path() / "letters.csv";
  const fs::path pdf = work.path() / "labels.pdf";
  s.Line(csv.string());
  ASSERT_TRUE(s.WaitFor("extracted labels to?"));
  s.Line(pdf.string());

  ASSERT_TRUE(s.WaitForAt(3, 1, "Which sheet of labels do you print on?")) << s.ScreenText();
  ShownScreen shown = s.Shown();
  EXPECT_EQ(shown.Row(1).substr(0, 58),
            "Use arrows or first character in menu to locate cursor bar");
  const char* items[] = {"Avery 5160   US Letter  3 x 10   2 5/8\" x 1\"",
                         "Avery 5161   US Letter  2 x 10   4\" x 1\"",
                         "Avery L7160  A4         3 x 7    63.5 x 38.1 mm",
                         "Avery L7163  A4         2 x 7    99.1 x 38.1 mm",
                         "Continuous   fanfold    1 a page 3 1/2\" x 15/16\""};
  for (int i = 0; i < 5; ++i) {
    const int row = 5 + 2 * i;
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(shown.Text(row, 16, static_cast<int>(std::string(items[i]).size())), items[i]);
    const bool bar = row == c.barRow;
    EXPECT_TRUE(shown.Coloured(row, 16, 20, bar ? Black : LightGrey, bar ? LightGrey : Black))
        << shown.ColoursAlong(row, 1, 80);
  }
  for (int i = 0; i < c.downs; ++i) s.Keys({"Down"});
  for (int i = 0; i > c.downs; --i) s.Keys({"Up"});
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("First label on the sheet (1-20)?")) << s.ScreenText();
  EXPECT_EQ(s.Shown().Row(1).substr(0, 10), "Avery 5161");
  s.Line("t");
  ASSERT_TRUE(s.WaitFor("The test sheet is in " + (work.path() / "labels-test.pdf").string()))
      << s.ScreenText();
  s.Line("20");
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("Epson"), std::string::npos);
  // The sheet chosen is kept in the settings.
  EXPECT_NE(ReadText(data.path() / "marrowick.conf").find("\nlabel_sheet = Avery 5161"),
            std::string::npos);
  // The test sheet: one page of numbered frames, in a file of its own.
  const std::vector<PdfPage> test = ReadPdfPages(work.path() / "labels-test.pdf");
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(test[0].words.size(), 20u);
  EXPECT_NEAR(test[0].width, 612, 0.01);
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);

  // The next run's sheet menu starts on the sheet chosen last.
  s.Type("4");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("you want written ?")) << s.ScreenText();
  s.Line((work.path() / "again.csv").string());
  ASSERT_TRUE(s.WaitFor("extracted labels to?"));
  s.Line((work.path() / "again.pdf").string());
  ASSERT_TRUE(s.WaitForAt(3, 1, "Which sheet of labels do you print on?")) << s.ScreenText();
  EXPECT_TRUE(s.Shown().Coloured(7, 16, 20, Black, LightGrey)) << s.Shown().ColoursAlong(7, 1, 80);
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("First label on the sheet (1-20)?")) << s.ScreenText();
  s.Line("");
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
  s.Type("5");
  s.Keys({"Enter"});
  ASSERT_EQ(s.WaitForExit(), std::optional<int>(0));

  EXPECT_EQ(ReadText(csv),
            "\xEF\xBB\xBFpersonnel,company,location,address,city,note,record,code,week,date,email,"
            "phone,web,position\r\n"
            "\"Ann Archer\",\"Caf\xC3\xA9 Acme\",,\"12 Elm St\",\"Springfield, IL 62701\","
            "\"met at the fair, \"\"call\"\"\",1,\"L\",4,1987-06-15,,,,\r\n"
            "\"Bo Berg\",\"Berg & Co\",\"Floor 3\",\"4 Ash Ave\",\"Salem, OR "
            "97301\",,2,\"L\",4,1987-06-15,,,,\r\n");
  // The first label in the last position of a sheet, the second on a sheet
  // of its own; no test sheet among them.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NEAR(pages[0].width, 612, 0.01);
  EXPECT_NEAR(pages[0].height, 792, 0.01);
  ASSERT_FALSE(pages[0].words.empty());
  EXPECT_EQ(pages[0].words.front().text, "Ann");
  EXPECT_GT(pages[0].words.front().yMin, 684.0);  // the last row: 684 to 756
  EXPECT_LT(pages[0].words.back().yMax, 756.0);
  EXPECT_GT(pages[0].words.front().xMin, 312.75);  // the right column
  ASSERT_FALSE(pages[1].words.empty());
  EXPECT_EQ(pages[1].words.front().text, "Bo");
  EXPECT_LT(pages[1].words.back().yMax, 36.0 + 72.0);
  EXPECT_LT(pages[1].words.back().xMax, 11.25 + 288.0);  // the left column
}

// Where the PDF library cannot be loaded (a broken one first on the
// library path), asking for PDF labels ends the program as an unrecoverable
// error, and nothing of the run is kept: no label file, the old merge file,
// no employer recorded as sent.
TEST(LabelSheetsWithoutThePdfLibrary, TheProgramEndsAndNothingOfTheRunIsKept) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  ASSERT_TRUE(fs::exists(fs::path(FERLINT_NO_PDF_LIBRARY_DIR) / "libcairo.so.2"));
  TempDir data, work;
  const std::vector<records::EmployerRecord> employers = {
      Employer('L', CycleWeek, "Ann Archer", "Acme", "", "12 Elm St", "Springfield, IL 62701", "")};
  WriteEmployers(data.path() / "employer.dat", employers);
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), {1});
  const fs::path csv = work.path() / "letters.csv";
  const fs::path pdf = work.path() / "labels.pdf";
  WriteText(csv, "last week's letters");

  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.Prefix()};
  launch.environment = {"PAPERSIZE=letter",
                        std::string("LD_LIBRARY_PATH=") + FERLINT_NO_PDF_LIBRARY_DIR};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
  s.Line(csv.string());
  ASSERT_TRUE(s.WaitFor("extracted labels to?"));
  s.Line(pdf.string());
  ASSERT_TRUE(s.WaitForAt(3, 1, "Which sheet of labels do you print on?")) << s.ScreenText();
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("First label on the sheet")) << s.ScreenText();
  s.Line("1");
  ASSERT_TRUE(s.WaitFor("Advanced feature unavailable UNRECOVERABLE ERROR")) << s.ScreenText();
  EXPECT_EQ(s.WaitForExit(), std::optional<int>(1));
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(ReadText(csv), "last week's letters");
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"), employers);
  EXPECT_FALSE(fs::exists(data.path() / "worklog.csv"));
}

INSTANTIATE_TEST_SUITE_P(Papers, LabelSheets,
                         ::testing::Values(PaperCase{"letter", 5, 1}, PaperCase{"a4", 9, -1}),
                         [](const auto& info) { return std::string(info.param.papersize); });

}  // namespace
