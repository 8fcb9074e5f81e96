// SPDX-License-Identifier: MIT
// Every CSV file the programs write holds its cells by the one rule of
// text::CsvCell: the work log, the merge CSV, the export and the refused
// rows file, each given the same awkward texts (a semicolon, a backslash, a
// quote, a formula; a tab in the refused rows), and each read back cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MergeCsv.h"
#include "app/WorkLog.h"
#include "loader/ImportPlan.h"
#include "records/EmployerRecord.h"

namespace {

using records::FitField;

records::EmployerRecord Awkward() {
  records::EmployerRecord record;
  record.code = 'L';
  record.week = 3;
  record.personnel = FitField("Ann \"Red\" Lee", records::AddressWidth);
  record.company = FitField("Semi; Colon Inc", records::AddressWidth);
  record.location = FitField(
      "Stra\xE1"
      "e\\Hof",
      records::AddressWidth);
  record.address = FitField("=HYPERLINK(\"http://x\")", records::AddressWidth);
  record.cityStateZip = FitField("Springfield, IL 62701", records::AddressWidth);
  record.note = FitField("-5 days", records::NoteWidth);
  return record;
}

// The cells of the first row after the header of a CSV text.
std::vector<std::string> FirstRow(const std::string& text) {
  const std::size_t start = text.find("\r\n") + 2;
  return app::CsvCells(std::string_view(text).substr(start, text.find("\r\n", start) - start));
}

TEST(CsvWriters, OneCellRuleWithTheFormulaGuardWhereASpreadsheetReads) {
  const records::EmployerRecord record = Awkward();
  struct Writer {
    const char* name;
    std::string text;
    bool guarded;
  } writers[] = {
      {"work log",
       app::WorkLogHeader() +
           app::WorkLogRow("2027-01-07", {4, record, {}, app::MailedApplication}),
       true},
      {"merge CSV", app::CsvHeader() + app::CsvRow(record, 4, {1, 7, 2027}), false},
      {"export", loader::ExportText({{4, record, {}}}, {1, 7, 2027}), true},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    EXPECT_NE(w.text.find("\"Semi; Colon Inc\""), std::string::npos) << w.text;
    EXPECT_NE(w.text.find("\"Stra\xC3\x9F"
                          "e\\Hof\""),
              std::string::npos)
        << w.text;
    EXPECT_NE(w.text.find("\"Ann \"\"Red\"\" Lee\""), std::string::npos) << w.text;
    EXPECT_NE(w.text.find("\"Springfield, IL 62701\""), std::string::npos) << w.text;
    const std::vector<std::string> cells = FirstRow(w.text);
    const std::string formula = std::string(w.guarded ? "'" : "") + "=HYPERLINK(\"http://x\")";
    const std::string note = std::string(w.guarded ? "'" : "") + "-5 days";
    EXPECT_NE(std::find(cells.begin(), cells.end(), formula), cells.end()) << w.text;
    EXPECT_NE(std::find(cells.begin(), cells.end(), note), cells.end()) << w.text;
    EXPECT_NE(std::find(cells.begin(), cells.end(), "Semi; Colon Inc"), cells.end()) << w.text;
  }
}

TEST(CsvWriters, TheExportLoadsBackWithoutItsFormulaGuard) {
  const records::EmployerRecord record = Awkward();
  const loader::ImportPlan plan =
      loader::PlanImport(loader::ExportText({{4, record, {}}}, {1, 7, 2027}), {}, {}, 10);
  ASSERT_EQ(plan.employers.size(), 1u)
      << (plan.refused.empty() ? plan.problem : plan.refused[0].reason);
  const records::EmployerRecord& loaded = plan.employers[0].record;
  EXPECT_EQ(loaded.address, record.address);
  EXPECT_EQ(loaded.note, record.note);
  EXPECT_EQ(loaded.company, record.company);
  EXPECT_EQ(loaded.location, record.location);
}

TEST(CsvWriters, TheRefusedRowsFileGivesTheCellsBackAsTheyStood) {
  const loader::ImportPlan plan =
      loader::PlanImport("company;code;note\r\n\"Semi; Colon Inc\";Q;\"=1\ttab\"\r\n", {}, {}, 10);
  ASSERT_EQ(plan.refused.size(), 1u);
  const std::string text = loader::RefusedRowsText(plan);
  EXPECT_EQ(text.substr(text.find("\r\n") + 2),
            "\"code \"\"Q\"\" is not one of L, D, C, A\";\"Semi; Colon Inc\";Q;\"=1\ttab\"\r\n");
}

}  // namespace
