// SPDX-License-Identifier: MIT
// The one cell rule of every CSV file the program writes: what is quoted,
// what is guarded against formulas, and the guard read back.
#include "text/CsvCell.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(CsvCell, QuotedWhereASpreadsheetWouldSplitAndGuardedWhereItWouldCompute) {
  struct Case {
    std::string text;
    std::string plain;    // CsvGuard::None
    std::string guarded;  // CsvGuard::Formula
  } cases[] = {
      {"", "", ""},
      {"Acme Corp", "Acme Corp", "Acme Corp"},
      {"  leading blanks stay", "  leading blanks stay", "  leading blanks stay"},
      {"Springfield, IL 62701", "\"Springfield, IL 62701\"", "\"Springfield, IL 62701\""},
      {"Semi; Colon Inc", "\"Semi; Colon Inc\"", "\"Semi; Colon Inc\""},
      {"tab\there", "\"tab\there\"", "\"tab\there\""},
      {"the \"best\" firm", "\"the \"\"best\"\" firm\"", "\"the \"\"best\"\" firm\""},
      {"A\\B", "\"A\\B\"", "\"A\\B\""},
      {"two\r\nlines", "\"two\r\nlines\"", "\"two\r\nlines\""},
      {"one\rline", "\"one\rline\"", "\"one\rline\""},
      {"=SUM(A1)", "=SUM(A1)", "'=SUM(A1)"},
      {"+1 555", "+1 555", "'+1 555"},
      {"-5 days", "-5 days", "'-5 days"},
      {"@home", "@home", "'@home"},
      {"a=b", "a=b", "a=b"},
      {"=HYPERLINK(\"x\";\"y\")", "\"=HYPERLINK(\"\"x\"\";\"\"y\"\")\"",
       "\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\""},
      {"Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvCell(c.text, CsvGuard::None), c.plain) << c.text;
    EXPECT_EQ(CsvCell(c.text, CsvGuard::Formula), c.guarded) << c.text;
    std::string appended = "x,";
    AppendCsvCell(appended, c.text, CsvGuard::Formula);
    EXPECT_EQ(appended, "x," + c.guarded) << c.text;
    EXPECT_EQ(WithoutFormulaGuard(GuardedText(c.text, CsvGuard::Formula)), c.text) << c.text;
  }
}

TEST(CsvCell, OnlyTheGuardsApostropheIsTakenOff) {
  EXPECT_EQ(WithoutFormulaGuard("'=1"), "=1");
  EXPECT_EQ(WithoutFormulaGuard("'tis"), "'tis");
  EXPECT_EQ(WithoutFormulaGuard("'"), "'");
  EXPECT_EQ(WithoutFormulaGuard("''=1"), "''=1");
}

}  // namespace
}  // namespace text
