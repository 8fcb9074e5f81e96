// SPDX-License-Identifier: MIT
// Each output of the weekly run on its own, on a file of a temporary
// directory: what it writes for two employers, the questions it asks, and
// that a complete-or-nothing file keeps the old one until it is closed.
#include "app/RunOutputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/LabelPdf.h"
#include "app/LabelSheet.h"
#include "app/LabelStream.h"
#include "app/MergeCsv.h"
#include "app/MergeFile.h"
#include "console/Keys.h"
#include "records/EmployerRecord.h"
#include "tests/support/Employers.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

using records::EmployerRecord;
using testing_support::ReadText;

EmployerRecord Employer(const std::string& personnel, const std::string& company,
                        const std::string& city) {
  return testing_support::Employer('L', 3, personnel, company, "", "12 Main St", city, "");
}

const EmployerRecord Ann = Employer("Ann Lee", "Acme Corp", "Springfield, IL 62701");
// A blank personnel line, and a company in code page 437 (e acute).
const EmployerRecord Bob = Employer("", "Caf\x82 Bleu", "Shelbyville, IL 62565");
const platform::CalendarDate RunDay{6, 15, 1987};

struct Outputs : testing_support::TestConsole {
  Outputs() : TestConsole(RunDay) {}

  // Opens `name` in the data directory as the run does and holds an old file there first.
  void Open(const std::string& name, platform::OpenMode mode) {
    path = dir.path() / name;
    testing_support::WriteText(path, "old");
    ASSERT_TRUE(files.Open(Number, path.string(), mode));
  }
  // Writes both employers, checking each write went out, then finishes.
  void WriteBoth(RunOutput& output) {
    EXPECT_TRUE(output.Write(1, Ann));
    EXPECT_TRUE(output.Write(2, Bob));
    EXPECT_TRUE(output.Finish());
  }

  static constexpr int Number = 3;
  testing_support::TempDir dir;
  std::filesystem::path path;
  platform::FileTable files;
};

TEST(RunOutputs, TheMergeFileHasTheFormOfItsName) {
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"merge.txt", MergeLine(Ann) + MergeLine(Bob)},
      {"merge.pdf.txt", MergeLine(Ann) + MergeLine(Bob)},
      {"Merge.CSV", CsvHeader() + CsvRow(Ann, 1, RunDay) + CsvRow(Bob, 2, RunDay)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outputs o;
    o.Open(c.name, platform::OpenMode::Output);
    std::unique_ptr<RunOutput> merge = MakeMergeOutput(o.files, Outputs::Number, c.name, RunDay);
    o.WriteBoth(*merge);
    o.files.FlushBuffers();
    // The old file stands until the output is closed.
    EXPECT_EQ(ReadText(o.path), "old");
    EXPECT_TRUE(merge->Close());
    EXPECT_FALSE(o.files.IsOpen(Outputs::Number));
    EXPECT_EQ(ReadText(o.path), c.expected);
    // A second close finds nothing open and fails nothing.
    EXPECT_TRUE(merge->Close());
  }
}

TEST(RunOutputs, AMergeFileLeftPartWayKeepsTheOldOne) {
  Outputs o;
  o.Open("merge.csv", platform::OpenMode::Output);
  std::unique_ptr<RunOutput> merge = MakeMergeOutput(o.files, Outputs::Number, "merge.csv", RunDay);
  EXPECT_TRUE(merge->Write(1, Ann));
  // The end of the program part way.
  o.files.CloseAll();
  EXPECT_EQ(ReadText(o.path), "old");
}

TEST(RunOutputs, TheLabelStreamAsksForEpsonModeOnce) {
  struct Case {
    std::string answer;
    bool epson;
  } cases[] = {{"Y", true}, {"y", true}, {"N", false}, {"", false}, {"yes", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    Outputs o;
    o.Open("labels.prn", platform::OpenMode::Device);
    o.terminal.TypeLine(c.answer);
    LabelSheetMemory sheets;
    std::unique_ptr<RunOutput> labels =
        MakeLabelOutput(o.console, o.files, Outputs::Number, "labels.prn", sheets);
    EXPECT_TRUE(o.terminal.keys.empty());
    o.WriteBoth(*labels);
    EXPECT_TRUE(labels->Close());
    std::string expected = c.epson ? EpsonSetup : "";
    AppendLabel(expected, Ann, c.epson);
    AppendLabel(expected, Bob, c.epson);
    EXPECT_EQ(ReadText(o.path), expected);
  }
}

TEST(RunOutputs, PdfLabelSheetsReplaceTheOldFileOnlyWhenClosed) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  Outputs o;
  o.Open("labels.PDF", platform::OpenMode::Output);
  // The sheet the menu bar starts on, the first position on it; no Epson question.
  o.terminal.Keys({console::KeyReturn});
  o.terminal.TypeLine("");
  LabelSheetMemory sheets;
  std::unique_ptr<RunOutput> labels =
      MakeLabelOutput(o.console, o.files, Outputs::Number, "labels.PDF", sheets);
  EXPECT_TRUE(o.terminal.keys.empty());
  o.WriteBoth(*labels);
  EXPECT_EQ(ReadText(o.path), "old");
  EXPECT_TRUE(labels->Close());
  const std::vector<testing_support::PdfPage> pages = testing_support::ReadPdfPages(o.path);
  ASSERT_EQ(pages.size(), 1u);
  std::string words;
  for (const testing_support::PdfWord& word : pages[0].words) words += word.text + " ";
  EXPECT_NE(words.find("Ann Lee Acme Corp 12 Main St Springfield, IL 62701"), std::string::npos)
      << words;
  EXPECT_NE(words.find("Caf\xC3\xA9 Bleu 12 Main St Shelbyville"), std::string::npos) << words;
}

// Every label of a sheet is set in one size, the largest in which all of
// them fit: a label with a long company makes its neighbour's type small
// too.
TEST(RunOutputs, EveryLabelOfASheetInOneSize) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  Outputs o;
  o.Open("labels.pdf", platform::OpenMode::Output);
  LabelSheetMemory sheets;
  sheets.remembered = "Avery 5160";
  o.terminal.Keys({console::KeyReturn});
  o.terminal.TypeLine("");
  std::unique_ptr<RunOutput> labels =
      MakeLabelOutput(o.console, o.files, Outputs::Number, "labels.pdf", sheets);
  EXPECT_EQ(sheets.chosen, "Avery 5160");
  records::EmployerRecord wide = Ann;
  wide.company = std::string(42, 'W');
  EXPECT_TRUE(labels->Write(1, Bob));
  EXPECT_TRUE(labels->Write(2, wide));
  ASSERT_TRUE(labels->Finish());
  ASSERT_TRUE(labels->Close());
  const std::vector<testing_support::PdfPage> pages = testing_support::ReadPdfPages(o.path);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_GE(pages[0].words.size(), 4u);
  double lowest = 1e9, highest = 0.0;
  for (const testing_support::PdfWord& word : pages[0].words) {
    lowest = std::min(lowest, word.yMax - word.yMin);
    highest = std::max(highest, word.yMax - word.yMin);
  }
  EXPECT_LT(highest / lowest, 1.02)
      << "words from " << lowest << " to " << highest << " points high";
  // Set alone, the short label would have had larger type.
  EXPECT_LT(highest, 11.0);
}

// The sheet menu starts on the sheet remembered, the paper's default when
// none (or no sheet of that name) is; continuous stock asks no first label.
TEST(RunOutputs, TheSheetMenuStartsOnTheSheetRemembered) {
  EXPECT_EQ(StartingSheet("Avery L7163", platform::Paper::Letter), 3);
  EXPECT_EQ(StartingSheet("", platform::Paper::Letter), DefaultSheet(platform::Paper::Letter));
  EXPECT_EQ(StartingSheet("Avery 9999", platform::Paper::A4), DefaultSheet(platform::Paper::A4));
  EXPECT_EQ(TestSheetName("/home/ann/labels.PDF"), "/home/ann/labels-test.pdf");

  Outputs o;
  o.Open("labels.pdf", platform::OpenMode::Output);
  LabelSheetMemory sheets;
  sheets.remembered = "Continuous";
  o.terminal.Keys({console::KeyReturn});
  std::unique_ptr<RunOutput> labels =
      MakeLabelOutput(o.console, o.files, Outputs::Number, "labels.pdf", sheets);
  EXPECT_TRUE(o.terminal.keys.empty());
  EXPECT_EQ(sheets.chosen, "Continuous");
  EXPECT_EQ(o.console.screen.Text(3).find("First label"), std::string::npos);
}

TEST(RunOutputs, OnlyAPdfNameIsOpenedAsAWholeFile) {
  struct Case {
    std::string name;
    platform::OpenMode mode;
  } cases[] = {
      {"labels.pdf", platform::OpenMode::Output},    {"LABELS.Pdf", platform::OpenMode::Output},
      {"labels.prn", platform::OpenMode::Device},    {"lp:", platform::OpenMode::Device},
      {"lp:labels.pdf", platform::OpenMode::Device}, {"pdf", platform::OpenMode::Device},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelOpenMode(c.name), c.mode) << c.name;
}

}  // namespace
}  // namespace app
