// SPDX-License-Identifier: MIT
// Reading the work-search log back: as the run writes it, and as a
// spreadsheet saves it again (other columns and their order, separators,
// encodings, date forms); rows that cannot be read are named, not guessed.
#include "app/WorkLogReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RepeatRule.h"
#include "app/WorkLog.h"
#include "calendar/DayNumbers.h"

namespace app {
namespace {

int32_t Day(int year, int month, int day) { return calendar::DayNumber({month, day, year}); }

constexpr DayRange All{0, 9999999};

TEST(ReadLogDate, FormsAndOrders) {
  struct Case {
    const char* cell;
    DateOrder order;
    std::optional<int32_t> day;
    const char* reason;
  } cases[] = {
      {"2026-12-05", DateOrder::Unset, Day(2026, 12, 5), ""},
      {" 2026-1-5 ", DateOrder::Unset, Day(2026, 1, 5), ""},
      {"12/5/2026", DateOrder::MonthFirst, Day(2026, 12, 5), ""},
      {"12/5/2026", DateOrder::DayFirst, Day(2026, 5, 12), ""},
      {"12/05/2026", DateOrder::Unset, std::nullopt,
       "date \"12/05/2026\" may be month/day or day/month: set date_order"},
      {"5/5/2026", DateOrder::Unset, Day(2026, 5, 5), ""},
      {"13/5/2026", DateOrder::Unset, Day(2026, 5, 13), ""},
      {"5/13/2026", DateOrder::Unset, Day(2026, 5, 13), ""},
      {"5/13/2026", DateOrder::DayFirst, std::nullopt,
       "date \"5/13/2026\" is no day of the calendar"},
      {"5.12.2026", DateOrder::MonthFirst, Day(2026, 12, 5), ""},
      {"2026-02-29", DateOrder::Unset, std::nullopt,
       "date \"2026-02-29\" is no day of the calendar"},
      {"12/5/26", DateOrder::MonthFirst, std::nullopt, "date \"12/5/26\" has a two-digit year"},
      {"2026/12/05", DateOrder::MonthFirst, std::nullopt,
       "date \"2026/12/05\" is in no form the log is read in"},
      {"Dec 5, 2026", DateOrder::Unset, std::nullopt,
       "date \"Dec 5, 2026\" is in no form the log is read in"},
      {"2026-12-05 10:00", DateOrder::Unset, std::nullopt,
       "date \"2026-12-05 10:00\" is in no form the log is read in"},
      {"", DateOrder::Unset, std::nullopt, "no date"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(ReadLogDate(c.cell, c.order, reason), c.day) << c.cell;
    if (!c.day) {
      EXPECT_EQ(reason, c.reason) << c.cell;
    }
  }
}

Application Sent(int16_t number, const std::string& company, const std::string& personnel) {
  Application application;
  application.number = number;
  records::EmployerRecord& record = application.record;
  record.code = 'L';
  record.week = 2;
  record.personnel = records::FitField(personnel, records::AddressWidth);
  record.company = records::FitField(company, records::AddressWidth);
  record.address = records::FitField("12 Main St", records::AddressWidth);
  record.cityStateZip = records::FitField("Springfield, IL 62701", records::AddressWidth);
  return application;
}

TEST(ReadWorkLogText, TheLogAsTheRunWritesIt) {
  const std::string log = WorkLogHeader() +
                          WorkLogRow("2026-12-14", Sent(7, "Caf\x82 \"M\x81ller\", Inc.", "Ann")) +
                          WorkLogRow("2026-12-07", Sent(8, "=SUM(A1)", "Bob")) +
                          WorkLogRow("2026-12-14", Sent(9, "", "Cy Smith"));
  const WorkLogContents contents = ReadWorkLogText(log, DateOrder::Unset, All);
  EXPECT_EQ(contents.problem, "");
  EXPECT_TRUE(contents.unread.empty());
  ASSERT_EQ(contents.contacts.size(), 3u);
  // In date order; rows of one day as the log has them.
  EXPECT_EQ(contents.contacts[0].day, Day(2026, 12, 7));
  EXPECT_EQ(contents.contacts[0].line, 3);
  EXPECT_EQ(contents.contacts[1].line, 2);
  EXPECT_EQ(contents.contacts[2].line, 4);
  const ContactDetails& first =
      contents.details[static_cast<std::size_t>(contents.contacts[1].details)];
  EXPECT_EQ(first.record, 7);
  EXPECT_EQ(first.company, "Café \"Müller\", Inc.");
  EXPECT_EQ(first.personnel, "Ann");
  EXPECT_EQ(first.city, "Springfield, IL 62701");
  EXPECT_EQ(first.method, "mailed application");
  // The formula guard undone; a personnel stands for a missing company.
  EXPECT_EQ(contents.details[static_cast<std::size_t>(contents.contacts[0].details)].company,
            "=SUM(A1)");
  EXPECT_EQ(contents.employers.at(static_cast<std::size_t>(contents.contacts[2].employer)),
            EmployerKey("Cy Smith"));
}

TEST(ReadWorkLogText, AsSpreadsheetsSaveItBack) {
  struct Case {
    const char* name;
    std::string bytes;
    DateOrder order;
  } cases[] = {
      {"semicolons, columns in another order, no byte-order mark, LF",
       "Company;Date;Personnel;City;Position;E-Mail;Notes of my own\n"
       "Acme;12/5/2026;Ann;\"Salem; OR\";welder;ann@acme.example;sent\n",
       DateOrder::MonthFirst},
      {"tabs, days first",
       "date\tcompany\tpersonnel\tcity\tposition\temail\n"
       "5/12/2026\tAcme\tAnn\tSalem; OR\twelder\tann@acme.example\n",
       DateOrder::DayFirst},
      {"an older header, newer rows with the contact details beyond it",
       WorkLogHeader() + "2026-12-05,3,Acme,Ann,,,\"Salem; OR\",L,1,mailed "
                         "application,,ann@acme.example,,,welder\r\n",
       DateOrder::Unset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkLogContents contents = ReadWorkLogText(c.bytes, c.order, All);
    EXPECT_EQ(contents.problem, "");
    EXPECT_TRUE(contents.unread.empty());
    ASSERT_EQ(contents.contacts.size(), 1u);
    EXPECT_EQ(contents.contacts[0].day, Day(2026, 12, 5));
    const ContactDetails& details = contents.details.at(0);
    EXPECT_EQ(details.company, "Acme");
    EXPECT_EQ(details.personnel, "Ann");
    EXPECT_EQ(details.city, "Salem; OR");
    EXPECT_EQ(details.email, "ann@acme.example");
    EXPECT_EQ(details.position, "welder");
  }
  // Windows-1252 letters come out as UTF-8.
  const WorkLogContents western =
      ReadWorkLogText("date,company\r\n2026-12-05,Caf\xE9 M\xFCller\r\n", DateOrder::Unset, All);
  ASSERT_EQ(western.details.size(), 1u);
  EXPECT_EQ(western.details[0].company, "Café Müller");
}

TEST(ReadWorkLogText, RowsThatCannotBeReadAreNamed) {
  const std::string log =
      "\xEF\xBB\xBF"
      "date,company,personnel\r\n"
      "2026-12-01,Acme Caf\xC3\xA9,Ann\r\n"
      "\r\n"
      "12/05/2026,Bolt,Bob\r\n"
      "2026-12-02,,\r\n"
      "2026-13-02,Cog,Cy\r\n"
      "2026-12-03,\"Dent\r\nand S\xC3\xB6ns\",Di\r\n"
      "\xFF,Eel,Ed\r\n"
      "2026-12-04,\"Fin,Flo\r\n";
  const WorkLogContents contents = ReadWorkLogText(log, DateOrder::Unset, All);
  ASSERT_EQ(contents.contacts.size(), 2u);
  EXPECT_EQ(contents.contacts[0].line, 2);
  EXPECT_EQ(contents.details[1].company, "Dent\r\nand Söns");
  const std::vector<std::pair<int, std::string>> expected = {
      {4, "date \"12/05/2026\" may be month/day or day/month: set date_order"},
      {5, "no company and no personnel"},
      {6, "date \"2026-13-02\" is no day of the calendar"},
      {9, "bytes that are no UTF-8 characters"},
      {10, "a quote is left open to the end of the file"},
  };
  ASSERT_EQ(contents.unread.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(contents.unread[k].line, expected[k].first);
    EXPECT_EQ(contents.unread[k].reason, expected[k].second);
  }
}

TEST(ReadWorkLogText, DetailsOnlyForTheDaysAskedFor) {
  const std::string log = "date,company\n2026-12-01,A\n2026-12-08,B\n2026-12-15,C\n";
  const WorkLogContents contents =
      ReadWorkLogText(log, DateOrder::Unset, {Day(2026, 12, 8), Day(2026, 12, 14)});
  ASSERT_EQ(contents.contacts.size(), 3u);
  EXPECT_EQ(contents.contacts[0].details, -1);
  EXPECT_EQ(contents.contacts[1].details, 0);
  EXPECT_EQ(contents.contacts[2].details, -1);
  ASSERT_EQ(contents.details.size(), 1u);
  EXPECT_EQ(contents.details[0].company, "B");
}

TEST(ReadWorkLogText, WithoutAHeaderNothingIsGuessed) {
  for (const char* bytes :
       {"2026-12-01,Acme,Ann\r\n", "", "record,personnel\r\n7,Ann\r\n", "date,note\n"}) {
    const WorkLogContents contents = ReadWorkLogText(bytes, DateOrder::Unset, All);
    EXPECT_TRUE(contents.contacts.empty()) << bytes;
    EXPECT_EQ(contents.problem, "worklog.csv has no header row naming its date and company columns")
        << bytes;
  }
}

}  // namespace
}  // namespace app
