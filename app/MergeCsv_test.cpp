// SPDX-License-Identifier: MIT
// The CSV merge file's parts: the names that choose it, the quoting of a
// text, the header with its byte-order mark, and one employer's row with
// its texts in UTF-8.
#include "app/MergeCsv.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

TEST(MergeCsv, NamesEndingInCsvInAnyCase) {
  struct Case {
    const char* name;
    bool csv;
  } cases[] = {
      {"merge.csv", true},  {"/tmp/x/MERGE.CSV", true}, {"a.Csv", true},     {".csv", true},
      {"merge.txt", false}, {"merge.csv.txt", false},   {"mergecsv", false}, {"csv", false},
      {"", false},          {"merge.csv ", false}};
  for (const Case& c : cases) EXPECT_EQ(IsCsvName(c.name), c.csv) << '"' << c.name << '"';
}

// Every text in double quotes, so that a word processor reading the file as
// a text data source keeps each column a text: a column of bare digits
// would be a number to it, and a phone number would lose its leading zeros.
TEST(MergeCsv, EveryTextStandsInQuotes) {
  struct Case {
    std::string field;
    std::string written;
  } cases[] = {
      {"", ""},
      {"Acme Corp", "\"Acme Corp\""},
      {"01715550100", "\"01715550100\""},
      {"  leading blanks stay", "\"  leading blanks stay\""},
      {"Springfield, IL 62701", "\"Springfield, IL 62701\""},
      {"the \"best\" firm", "\"the \"\"best\"\" firm\""},
      {"\"", "\"\"\"\""},
      {"A\\B", "\"A\\B\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"semi;colon 'single'", "\"semi;colon 'single'\""},
      {"tab\there", "\"tab\there\""},
      // Letters take the texts as they are: no formula guard.
      {"-5 days", "\"-5 days\""},
      {"=HYPERLINK(\"x\")", "\"=HYPERLINK(\"\"x\"\")\""},
      {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.field), c.written) << c.field;
}

TEST(MergeCsv, HeaderStartsWithTheByteOrderMark) {
  EXPECT_EQ(CsvHeader(),
            "\xEF\xBB\xBFpersonnel,company,location,address,city,note,record,code,week,date,email,"
            "phone,web,position\r\n");
}

TEST(MergeCsv, RowOfOneEmployer) {
  records::EmployerRecord record;
  record.code = 'D';
  record.week = 12;
  record.personnel = records::FitField(
      "Mr. \x81"
      "ber",
      records::AddressWidth);                                                         // ü
  record.company = records::FitField("Caf\x82, \"Le Coin\"", records::AddressWidth);  // é
  record.location = records::FitField("", records::AddressWidth);
  record.address = records::FitField("  12 Main St", records::AddressWidth);
  record.cityStateZip = records::FitField(
      "Stra\xE1"
      "e 5\\b",
      records::AddressWidth);  // ß
  record.note = records::FitField(
      "pays \x9B"
      "5",
      records::NoteWidth);  // ¢
  EXPECT_EQ(CsvRow(record, 417, {3, 9, 2026}),
            "\"Mr. \xC3\xBC"
            "ber\",\"Caf\xC3\xA9, \"\"Le Coin\"\"\",,\"  12 Main St\","
            "\"Stra\xC3\x9F"
            "e 5\\b\",\"pays \xC2\xA2"
            "5\",417,\"D\",12,2026-03-09,,,,\r\n");
  // With its contact details, after the present columns, quoted as the rest.
  records::ContactDetails contact;
  contact.email = "jobs@example.com";
  contact.phone = "+1 555-0100";
  contact.web = "https://example.com/jobs?a=1,2";
  contact.position = "Caf\x82 manager, \"nights\"";
  EXPECT_EQ(CsvRow(record, 417, {3, 9, 2026}, contact),
            "\"Mr. \xC3\xBC"
            "ber\",\"Caf\xC3\xA9, \"\"Le Coin\"\"\",,\"  12 Main St\","
            "\"Stra\xC3\x9F"
            "e 5\\b\",\"pays \xC2\xA2"
            "5\",417,\"D\",12,2026-03-09,\"jobs@example.com\","
            "\"+1 555-0100\",\"https://example.com/jobs?a=1,2\",\"Caf\xC3\xA9 manager, "
            "\"\"nights\"\"\"\r\n");
}

TEST(MergeCsv, AllBlankFieldsAndTheDate) {
  records::EmployerRecord record;
  record.code = 'L';
  record.week = 0;
  EXPECT_EQ(CsvRow(record, 1, {12, 31, 1999}), ",,,,,,1,\"L\",0,1999-12-31,,,,\r\n");
}

// Contractors and agencies have no week: the number their record keeps is a
// leftover and is not shown.
TEST(MergeCsv, NoWeekForContractorsAndAgencies) {
  records::EmployerRecord record;
  record.week = 4;
  for (char code : {'C', 'A'}) {
    record.code = code;
    EXPECT_EQ(CsvRow(record, 2, {1, 5, 2027}),
              std::string(",,,,,,2,\"") + code + "\",,2027-01-05,,,,\r\n");
  }
  record.code = 'D';
  EXPECT_EQ(CsvRow(record, 2, {1, 5, 2027}), ",,,,,,2,\"D\",4,2027-01-05,,,,\r\n");
}

}  // namespace
}  // namespace app
