// SPDX-License-Identifier: MIT
// Each output of the weekly run on its own, on a file of a temporary
// directory: what it writes for two employers, the questions it asks, and
// that a complete-or-nothing file keeps the old one until it is closed.
#include "app/RunOutputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/LabelStream.h"
#include "app/MergeCsv.h"
#include "app/MergeFile.h"
#include "console/Keys.h"
#include "records/EmployerRecord.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTerminal.h"

namespace app {
namespace {

using records::EmployerRecord;
using testing_support::ReadText;

EmployerRecord Employer(const std::string& personnel, const std::string& company,
                        const std::string& city) {
  EmployerRecord record;
  record.code = 'L';
  record.week = 3;
  record.personnel = records::FitField(personnel, records::AddressWidth);
  record.company = records::FitField(company, records::AddressWidth);
  record.location = records::FitField("", records::AddressWidth);
  record.address = records::FitField("12 Main St", records::AddressWidth);
  record.cityStateZip = records::FitField(city, records::AddressWidth);
  record.note = records::FitField("", records::NoteWidth);
  return record;
}

const EmployerRecord Ann = Employer("Ann Lee", "Acme Corp", "Springfield, IL 62701");
// A blank personnel line, and a company in code page 437 (e acute).
const EmployerRecord Bob = Employer("", "Caf\x82 Bleu", "Shelbyville, IL 62565");
const platform::CalendarDate RunDay{6, 15, 1987};

struct Outputs {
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
  testing_support::TestTerminal term;
  testing_support::FixedClock clock{RunDay};
  console::Console console{term, clock};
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
    o.term.TypeLine(c.answer);
    std::unique_ptr<RunOutput> labels = MakeLabelOutput(o.console, o.files, Outputs::Number, "labels.prn");
    EXPECT_TRUE(o.term.keys.empty());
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
  o.term.Keys({console::KeyReturn});
  o.term.TypeLine("");
  std::unique_ptr<RunOutput> labels = MakeLabelOutput(o.console, o.files, Outputs::Number, "labels.PDF");
  EXPECT_TRUE(o.term.keys.empty());
  o.WriteBoth(*labels);
  EXPECT_EQ(ReadText(o.path), "old");
  EXPECT_TRUE(labels->Close());
  const std::vector<testing_support::PdfPage> pages = testing_support::ReadPdfPages(o.path);
  ASSERT_EQ(pages.size(), 1u);
  std::string words;
  for (const testing_support::PdfWord& word : pages[0].words) words += word.text + " ";
  EXPECT_NE(words.find("Ann Lee Acme Corp 12 Main St Springfield, IL 62701"), std::string::npos) << words;
  EXPECT_NE(words.find("Caf\xC3\xA9 Bleu 12 Main St Shelbyville"), std::string::npos) << words;
}

TEST(RunOutputs, OnlyAPdfNameIsOpenedAsAWholeFile) {
  struct Case {
    std::string name;
    platform::OpenMode mode;
  } cases[] = {
      {"labels.pdf", platform::OpenMode::Output}, {"LABELS.Pdf", platform::OpenMode::Output},
      {"labels.prn", platform::OpenMode::Device}, {"lp:", platform::OpenMode::Device},
      {"lp:labels.pdf", platform::OpenMode::Device}, {"pdf", platform::OpenMode::Device},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelOpenMode(c.name), c.mode) << c.name;
}

}  // namespace
}  // namespace app
