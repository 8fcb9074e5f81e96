// SPDX-License-Identifier: MIT
// The export opened and saved again by a real spreadsheet, LibreOffice Calc
// (headless: soffice --convert-to csv), then loaded back: the histories, the
// guarded formulas, the quoted semicolons and the accented letters come back
// as they were stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "loader/ImportPlan.h"
#include "records/EmployerRecord.h"
#include "records/ExtractionCodes.h"
#include "tests/support/DataFiles.h"
#include "tests/support/Employers.h"
#include "tests/support/TempDir.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

bool HaveSpreadsheet() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

records::EmployerRecord Stored(char code, int16_t week, const std::string& personnel,
                               const std::string& company, const std::string& address,
                               const std::string& history, const std::string& note) {
  records::EmployerRecord record = testing_support::Employer(
      code, week, personnel, company, "", address, "80335 M\x81nchen, Deutschland", note);
  record.history = records::FitField(history, records::HistoryWidth);
  return record;
}

TEST(SpreadsheetRoundTrip, AnExportSavedByLibreOfficeCalcLoadsBackWithItsHistories) {
  if (!HaveSpreadsheet()) {
    GTEST_SKIP()
        << "LibreOffice Calc (soffice) is not installed: apt-get install libreoffice-calc-nogui";
  }
  const std::vector<loader::StoredEmployer> stored = {
      {1,
       Stored('L', 4, "Se\xA0n O'Brien", "Semi; Colon Inc",
              "Bahnhofstra\xE1"
              "e 1",
              "070127311226", "=HYPERLINK(\"http://x\")"),
       {}},
      {2, Stored('D', 11, "Bo", "Bolt", "1 Elm", "311226", "-5 days"), {}},
      {3, Stored('C', 4, "Cy", "Crane", "", "150727      010727", "+1 555 0100"), {}},
      {4, Stored('A', 2, "Di", "Dart", "", "", ""), {}},
  };
  TempDir work;
  const fs::path exported = work.path() / "employers.csv";
  WriteText(exported, loader::ExportText(stored, {1, 8, 2027}));
  // Opened as UTF-8 with commas and saved as CSV the same way; a profile of
  // its own, so that no user's settings count.
  const std::string command = "cd '" + work.path().string() + "' && HOME='" + work.path().string() +
                              "' soffice -env:UserInstallation=file://" +
                              (work.path() / "profile").string() +
                              " --headless --infilter=CSV:44,34,76,1 --convert-to 'csv:Text - txt "
                              "- csv (StarCalc):44,34,76,1'"
                              " --outdir saved employers.csv >soffice.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(work.path() / "soffice.log");
  const std::string saved = ReadText(work.path() / "saved" / "employers.csv");
  ASSERT_FALSE(saved.empty()) << ReadText(work.path() / "soffice.log");
  EXPECT_NE(saved, loader::ExportText(stored, {1, 8, 2027}))
      << "the spreadsheet wrote the file its own way";

  const loader::ImportPlan plan =
      loader::PlanImport(saved, calendar::ComputeSchedule("01-08-2027"), {}, 100);
  ASSERT_EQ(plan.problem, "");
  ASSERT_TRUE(plan.refused.empty()) << plan.refused[0].reason;
  ASSERT_EQ(plan.employers.size(), stored.size());
  for (std::size_t k = 0; k < stored.size(); ++k) {
    SCOPED_TRACE(k);
    const records::EmployerRecord& loaded = plan.employers[k].record;
    const records::EmployerRecord& original = stored[k].record;
    EXPECT_EQ(loaded.history, original.history);
    EXPECT_EQ(loaded.personnel, original.personnel);
    EXPECT_EQ(loaded.company, original.company);
    EXPECT_EQ(loaded.address, original.address);
    EXPECT_EQ(loaded.cityStateZip, original.cityStateZip);
    EXPECT_EQ(loaded.note, original.note);
    EXPECT_EQ(loaded.code, original.code);
    // Contractors and agencies have no week of their own to keep.
    if (records::HasWeek(original.code)) {
      EXPECT_EQ(loaded.week, original.week);
    }
  }
}

}  // namespace
