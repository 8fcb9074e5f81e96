// SPDX-License-Identifier: MIT
// The weekly run making letters and labels together, with the real program
// in a real terminal (tmux, 80 x 25), as a person does it the first time:
// the example settings and the default letter written and named on the
// screen, the labels to a file, the closing screen that says what was made,
// Quit; then the letters as a printer gets them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(Letters, TheFirstRunWithLettersAndLabels) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  TempDir data;
  TempDir work;
  WriteEmployers(data.path() / "employer.dat",
                 {Employer('L', CycleWeek, "Ann Archer", "Caf\x82 Acme", "", "12 Elm St",
                           "Springfield, IL 62701", ""),
                  Employer('L', CycleWeek, "", "Berg & Co", "", "", "", "by hand")});
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), {1, 2});

  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.Prefix()};
  launch.environment = {"PAPERSIZE=a4"};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
  const fs::path letters = work.path() / "letters.pdf";
  const fs::path labels = work.path() / "labels.prn";
  s.Line(letters.string());
  // The first time: the settings and the letter are written and named.
  ASSERT_TRUE(s.WaitFor("extracted labels to?")) << s.ScreenText();
  const std::string asked = s.ScreenText();
  if (std::getenv("FERLINT_SHOW_SCREENS"))
    for (const std::string& row : s.Screen()) std::printf("|%s|\n", row.c_str());
  EXPECT_NE(asked.find("Your details for the letters go in " + data.Prefix() + "marrowick.conf"),
            std::string::npos)
      << asked;
  EXPECT_NE(asked.find("The letter every employer gets is " + data.Prefix() + "letter.txt"),
            std::string::npos)
      << asked;
  s.Line(labels.string());
  ASSERT_TRUE(s.WaitFor("Epson Compatible (Y,N)?")) << s.ScreenText();
  s.Line("n");

  ASSERT_TRUE(s.WaitFor("The run is over.")) << s.ScreenText();
  const ShownScreen closing = s.Shown();
  if (std::getenv("FERLINT_SHOW_SCREENS"))
    for (const std::string& row : s.Screen()) std::printf("|%s|\n", row.c_str());
  EXPECT_EQ(closing.Row(1).substr(0, 16), "The run is over.");
  const std::string said = s.ScreenText();
  // The sentence broken between words at the screen's edge.
  EXPECT_EQ(closing.Row(3),
            Padded("2 letters in letters.pdf (2 pages), 1 label to labels.prn; 2 applications"));
  EXPECT_EQ(closing.Row(4), Padded("logged"));
  EXPECT_NE(said.find("1 employer has no address: no label"), std::string::npos) << said;
  EXPECT_NE(said.find("press RETURN/ENTER to continue"), std::string::npos) << said;
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
  s.Type("5");
  s.Keys({"Enter"});
  ASSERT_EQ(s.WaitForExit(), std::optional<int>(0));

  EXPECT_TRUE(fs::exists(data.path() / "marrowick.conf"));
  EXPECT_TRUE(fs::exists(data.path() / "letter.txt"));
  EXPECT_EQ(ReadText(labels), ExpectedLabel(Employer('L', CycleWeek, "Ann Archer", "Caf\x82 Acme",
                                                     "", "12 Elm St", "Springfield, IL 62701", ""),
                                            false));
  const std::vector<PdfPage> pages = ReadPdfPages(letters);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NEAR(pages[0].width, 595.276, 0.01);
  std::vector<std::string> text(2);
  for (std::size_t page = 0; page < 2; ++page) {
    for (const PdfWord& word : pages[page].words) text[page] += word.text + " ";
  }
  EXPECT_NE(
      text[0].find(
          "15 June 1987 Ann Archer Caf\xC3\xA9 Acme 12 Elm St Springfield, IL 62701 Application at "
          "Caf\xC3\xA9 Acme Dear Ann Archer,"),
      std::string::npos)
      << text[0];
  EXPECT_NE(text[0].find("Yours sincerely,"), std::string::npos) << text[0];
  EXPECT_NE(text[1].find("15 June 1987 Berg & Co Application at Berg & Co Dear Sir or Madam,"),
            std::string::npos)
      << text[1];
  EXPECT_NE(text[1].find("Yours faithfully,"), std::string::npos) << text[1];
  const std::string log = ReadText(data.path() / "worklog.csv");
  EXPECT_NE(log.find(",2,Berg & Co,,,,,L,4,no address,by hand"), std::string::npos) << log;
}

}  // namespace
