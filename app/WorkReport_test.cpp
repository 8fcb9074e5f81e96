// SPDX-License-Identifier: MIT
// The work-search report: its weeks, rows and totals from a prepared log,
// the weeks ahead from the index files, and the report as CSV and as text.
#include "app/WorkReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/ReportFormats.h"
#include "app/WeeksAhead.h"
#include "app/WorkSearchReport.h"
#include "calendar/DayNumbers.h"
#include "records/ContactDetails.h"
#include "records/IndexFiles.h"
#include "tests/support/DataFiles.h"
#include "tests/support/RealProgram.h"
#include "text/CsvText.h"

namespace app {
namespace {

int32_t Day(int year, int month, int day) { return calendar::DayNumber({month, day, year}); }

// A log of December 2026: Acme in three weeks running, Bolt twice in one
// week, a company with a formula sign and a semicolon, an unreadable row.
const std::string PreparedLog =
    "\xEF\xBB\xBF"
    "date,record,company,personnel,location,address,city,code,week,method,note,email,phone,web,"
    "position\r\n"
    "2026-12-07,1,Acme Tools,Ann Archer,Unit 4,12 Elm St,\"Springfield, IL 62701\",L,1,mailed "
    "application,,"
    "ann@acme.example,555-0100,,welder\r\n"
    "2026-12-14,1,Acme Tools,Ann Archer,Unit 4,12 Elm St,\"Springfield, IL 62701\",L,1,mailed "
    "application,,"
    "ann@acme.example,555-0100,,welder\r\n"
    "2026-12-15,2,Bolt Co,Bob Brown,,1 Main St,\"Salem, OR 97301\",L,2,mailed "
    "application,,,,https://bolt.example,\r\n"
    "2026-12-16,3,'=Cog; Sons,,,,,C,,mailed application,,,,,\r\n"
    "2026-12-17,4,BOLT CO,Bea Brown,,1 Main St,\"Salem, OR 97301\",L,2,mailed application,,,,,\r\n"
    "2026-12-21,1,Acme Tools,Ann Archer,Unit 4,12 Elm St,\"Springfield, IL 62701\",L,1,mailed "
    "application,,,,,\r\n"
    "13/13/2026,5,Dent,Di,,,,L,1,mailed application,,,,,\r\n";

ReportSettings Settings() {
  ReportSettings settings;
  settings.name = "Ann Job-Seeker";
  settings.rule = RepeatRule{RepeatRule::Kind::NotConsecutive, 0, 0};
  settings.weekMinimum = 3;
  return settings;
}

WorkReport PreparedReport(const std::vector<PlannedWeek>& ahead = {}) {
  const DayRange days{Day(2026, 12, 13), Day(2026, 12, 26)};
  const WorkLogContents log = ReadWorkLogText(PreparedLog, DateOrder::Unset, days);
  return MakeWorkReport(
      log, Settings(), days, Day(2026, 12, 31), ahead,
      [](const ContactDetails& contact, int32_t day) {
        return contact.record == 1 && day == Day(2026, 12, 14) ? "2026-12-20 interview" : "";
      });
}

TEST(WorkReport, WeeksRowsAndTotals) {
  const WorkReport report = PreparedReport();
  ASSERT_EQ(report.weeks.size(), 2u);
  const ReportWeek& first = report.weeks[0];
  EXPECT_EQ(WeekHeadingText(first), "Week Sunday 2026-12-13 to Saturday 2026-12-19");
  ASSERT_EQ(first.rows.size(), 4u);
  const ReportRow& acme = first.rows[0];
  const RowCells cells = CellsOf(report, acme);
  EXPECT_EQ(acme.day, Day(2026, 12, 14));
  EXPECT_EQ(cells.employer, "Acme Tools");
  EXPECT_EQ(cells.address, "Unit 4, 12 Elm St, Springfield, IL 62701");
  EXPECT_EQ(cells.contact, "555-0100; ann@acme.example");
  EXPECT_EQ(cells.person, "Ann Archer");
  EXPECT_EQ(cells.method, "mailed application");
  EXPECT_EQ(cells.position, "welder");
  EXPECT_EQ(acme.result, "2026-12-20 interview");
  // Acme was written to in the week before (outside the report's days).
  EXPECT_FALSE(acme.first);
  EXPECT_FALSE(acme.counts);
  EXPECT_EQ(CellsOf(report, first.rows[1]).contact, "https://bolt.example");
  EXPECT_TRUE(first.rows[1].counts);
  EXPECT_EQ(CellsOf(report, first.rows[2]).employer, "=Cog; Sons");
  // The same company under another record and in capitals, the same week.
  EXPECT_EQ(CellsOf(report, first.rows[3]).employer, "BOLT CO");
  EXPECT_FALSE(first.rows[3].first);
  EXPECT_FALSE(first.rows[3].counts);
  EXPECT_EQ(WeekTotalsText(first, report.settings),
            "4 contacts: 2 new, 2 repeats; 2 count; minimum 3: 1 short");
  const ReportWeek& second = report.weeks[1];
  ASSERT_EQ(second.rows.size(), 1u);
  EXPECT_FALSE(second.rows[0].counts);
  EXPECT_EQ(WeekTotalsText(second, report.settings),
            "1 contact: 0 new, 1 repeat; 0 count; minimum 3: 3 short");

  const std::vector<std::string> intro = IntroductionLines(report);
  ASSERT_EQ(intro.size(), 3u);
  EXPECT_EQ(intro[0], "Work-search report of Ann Job-Seeker: 2026-12-13 to 2026-12-26");
  EXPECT_EQ(
      intro[1],
      "Claim weeks Sunday to Saturday. Repeat rule: not_consecutive: not the same employer in "
      "two consecutive weeks.");
  const std::vector<std::string> note = EndNoteLines(report);
  ASSERT_EQ(note.size(), 2u);
  EXPECT_EQ(note[0], "1 row of worklog.csv could not be read and is left out:");
  EXPECT_EQ(note[1], "line 8: date \"13/13/2026\" is no day of the calendar");
}

TEST(WorkReport, DaysThatCutAWeekAndMondayWeeks) {
  ReportSettings settings = Settings();
  settings.weekStart = WeekStart::Monday;
  settings.weekMinimum.reset();
  settings.rule = RepeatRule{};
  const DayRange days{Day(2026, 12, 16), Day(2026, 12, 21)};
  const WorkReport report = MakeWorkReport(ReadWorkLogText(PreparedLog, DateOrder::Unset, days),
                                           settings, days, days.last, {}, {});
  ASSERT_EQ(report.weeks.size(), 2u);
  EXPECT_EQ(WeekHeadingText(report.weeks[0]),
            "Week Monday 2026-12-14 to Sunday 2026-12-20 (only 2026-12-16 to 2026-12-20)");
  EXPECT_EQ(report.weeks[0].rows.size(), 2u);
  EXPECT_EQ(WeekTotalsText(report.weeks[0], settings), "2 contacts: 1 new, 1 repeat");
  EXPECT_EQ(report.weeks[1].rows.size(), 1u);
}

TEST(ReportFormats, CsvParsesBackAndTextHasOneContactALine) {
  const WorkReport report = PreparedReport();
  const std::string csv = ReportCsv(report);
  ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
  std::string utf16;
  const text::InputText input = text::ReadInputText(csv, utf16);
  const std::vector<text::CsvRow> rows = text::SplitCsv(input.body);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].fields,
            (std::vector<std::string>{"week", "date", "employer", "address", "contact", "person",
                                      "method", "position", "result", "new", "counts"}));
  EXPECT_EQ(rows[1].fields,
            (std::vector<std::string>{
                "2026-12-13", "2026-12-14", "Acme Tools",
                "Unit 4, 12 Elm St, Springfield, IL 62701", "555-0100; ann@acme.example",
                "Ann Archer", "mailed application", "welder", "2026-12-20 interview", "no", "no"}));
  // Guarded as the log's cells are; a semicolon is quoted.
  EXPECT_EQ(rows[3].fields[2], "'=Cog; Sons");
  EXPECT_NE(csv.find(",\"'=Cog; Sons\","), std::string::npos);
  EXPECT_EQ(rows[5].fields[1], "2026-12-21");
  for (std::size_t at = csv.find('\n'); at != std::string::npos; at = csv.find('\n', at + 1)) {
    ASSERT_EQ(csv[at - 1], '\r') << at;
  }

  const std::string text = ReportText(report);
  std::vector<std::string> contactLines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    if (line.starts_with("  2026-") || line.starts_with("* 2026-")) contactLines.push_back(line);
  }
  ASSERT_EQ(contactLines.size(), 5u);
  EXPECT_EQ(contactLines[0],
            "* 2026-12-14 | Acme Tools | Unit 4, 12 Elm St, Springfield, IL 62701 | "
            "555-0100; ann@acme.example | Ann Archer | mailed application | welder | "
            "2026-12-20 interview");
  EXPECT_EQ(contactLines[1],
            "  2026-12-15 | Bolt Co | 1 Main St, Salem, OR 97301 | https://bolt.example | "
            "Bob Brown | mailed application |  | ");
  EXPECT_NE(text.find("\n  4 contacts: 2 new, 2 repeats; 2 count; minimum 3: 1 short\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nline 8: date \"13/13/2026\" is no day of the calendar\n"),
            std::string::npos);
}

TEST(ReportSettings, ValuesOfTheSettings) {
  struct Case {
    const char* key;
    const char* value;
    bool usable;
  } cases[] = {
      {"week_starts", "Monday", true},
      {"week_starts", " sunday ", true},
      {"week_starts", "mon", false},
      {"week_minimum", "5", true},
      {"week_minimum", "0", true},
      {"week_minimum", "-1", false},
      {"week_minimum", "five", false},
      {"week_minimum", "2.5", false},
      {"repeat_rule", "at_most 2 in 4", true},
      {"repeat_rule", "at most 2", false},
      {"date_order", "day_first", true},
      {"date_order", "DMY", true},
      {"date_order", "month_first", true},
      {"date_order", "ymd", false},
  };
  for (const Case& c : cases) {
    records::Settings settings;
    settings.name = "Ann";
    *records::SettingValue(settings, c.key) = c.value;
    ReportSettings report;
    std::string problem;
    EXPECT_EQ(ReadReportSettings(settings, report, problem), c.usable) << c.key << " " << c.value;
    if (c.usable) {
      EXPECT_EQ(report.name, "Ann");
    } else {
      EXPECT_EQ(problem, std::string("marrowick.conf: ") + c.key + " \"" + c.value +
                             "\" is none of " +
                             (std::string(c.key) == "week_starts"    ? "sunday, monday"
                              : std::string(c.key) == "week_minimum" ? "the whole numbers 0 to 999"
                              : std::string(c.key) == "repeat_rule"
                                  ? "none, new_only, not_consecutive, at_most N in W"
                                  : "month_first, day_first"));
    }
  }
  records::Settings settings;
  settings.weekStarts = "monday";
  settings.weekMinimum = "12";
  settings.repeatRule = "not_consecutive";
  settings.dateOrder = "mdy";
  ReportSettings report;
  std::string problem;
  ASSERT_TRUE(ReadReportSettings(settings, report, problem));
  EXPECT_EQ(report.weekStart, WeekStart::Monday);
  EXPECT_EQ(report.weekMinimum, 12);
  EXPECT_EQ(report.rule.kind, RepeatRule::Kind::NotConsecutive);
  EXPECT_EQ(report.dateOrder, DateOrder::MonthFirst);
  // Nothing set: the defaults.
  ASSERT_TRUE(ReadReportSettings(records::Settings(), report, problem));
  EXPECT_EQ(report.weekStart, WeekStart::Sunday);
  EXPECT_FALSE(report.weekMinimum.has_value());
  EXPECT_EQ(report.rule.kind, RepeatRule::Kind::None);
  EXPECT_EQ(report.dateOrder, DateOrder::Unset);
}

records::EmployerRecord Filed(char code, int16_t week, const std::string& company) {
  return testing_support::Employer(code, week, "Pat", company, "", "1 Road", "Town, ST 00001", "");
}

TEST(WeeksAhead, EmployersDueAndWhatTheRuleWouldNotCount) {
  testing_support::DataFiles data(
      {}, {Filed('L', 1, "Acme"), Filed('L', 1, "ACME"), Filed('L', 2, "Bolt"),
           Filed('D', 7, "Cog"), testing_support::Deleted(Filed('L', 1, "Gone"))});
  const std::filesystem::path dir = data.dir.path();
  testing_support::WriteIndex(dir / testing_support::LocalIndexName(1), {1, 2, 5, 1});
  testing_support::WriteIndex(dir / testing_support::LocalIndexName(2), {3, 3, 9});
  testing_support::WriteIndex(dir / testing_support::DistantIndexName(7), {4});
  platform::FileTable files;
  records::EmployerStore store(files, data.dir.Prefix());
  testing_support::DataFiles::SetUp(store);

  const testing_support::Date today{2026, 12, 31};
  const int32_t todayNumber = Day(2026, 12, 31);
  const std::vector<PlannedWeek> planned = PlanWeeksAhead(store, todayNumber, WeeksAheadCount);
  ASSERT_EQ(planned.size(), 13u);
  // Bolt was written to before; every employer counts once only.
  ReportSettings settings = Settings();
  settings.rule = RepeatRule{RepeatRule::Kind::NewOnly, 0, 0};
  const std::string log = "date,company\r\n2026-12-28,Bolt\r\n";
  const DayRange days{Day(2026, 12, 20), Day(2026, 12, 26)};
  const WorkReport report = MakeWorkReport(ReadWorkLogText(log, DateOrder::Unset, days), settings,
                                           days, todayNumber, planned, {});
  ASSERT_EQ(report.ahead.size(), 13u);
  std::set<std::string> seen = {"bolt"};
  for (int k = 1; k <= 13; ++k) {
    const calendar::ScheduleNumbers schedule =
        testing_support::ScheduleOn(testing_support::AddDays(today, 7 * k));
    const AheadWeek& week = report.ahead[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE(k);
    EXPECT_EQ(week.planned.runDay, todayNumber + 7 * k);
    EXPECT_EQ(week.planned.schedule.cycleWeek, schedule.cycleWeek);
    EXPECT_EQ(week.planned.schedule.weekOfQuarter, schedule.weekOfQuarter);
    std::vector<std::string> due;
    if (schedule.cycleWeek == 1) due = {"acme", "acme"};
    if (schedule.cycleWeek == 2) due = {"bolt"};
    if (schedule.weekOfQuarter == 7) due.push_back("cog");
    int notCounted = 0;
    for (const std::string& name : due) notCounted += seen.insert(name).second ? 0 : 1;
    EXPECT_EQ(week.due, static_cast<int>(due.size()));
    EXPECT_EQ(week.notCounted, notCounted);
  }
  EXPECT_EQ(AheadText(report.ahead[0], settings).substr(0, 11), "2027-01-07 ");
  records::CloseEmployerFile(store);
}

TEST(WorkSearchReport, ResultsAndStatusFromTheContactDetails) {
  testing_support::DataFiles data({}, {Filed('L', 1, "Acme"), Filed('L', 1, "Bolt"),
                                       Filed('L', 1, "Cog"), Filed('L', 1, "Dent")});
  testing_support::WriteIndex(data.dir.path() / testing_support::LocalIndexName(1), {1, 2, 3, 4});
  testing_support::WriteText(data.dir.path() / "worklog.csv",
                             "date,record,company\r\n2026-12-14,1,Acme\r\n2026-12-21,1,ACME\r\n"
                             "2026-12-21,2,Old Co\r\n");
  platform::FileTable files;
  records::EmployerStore store(files, data.dir.Prefix());
  testing_support::DataFiles::SetUp(store);
  records::EmployerRecord record;
  records::ContactDetails acme;
  records::AddResult(acme, {20261201, records::ResultKind::Acknowledged, ""});
  records::AddResult(acme, {20261220, records::ResultKind::Interview, "call Monday"});
  ASSERT_TRUE(records::ReadEmployer(store, 1, record));
  ASSERT_TRUE(records::WriteContact(store, 1, record, acme));
  // Record 2 is another employer now than the one the log names.
  records::ContactDetails bolt;
  records::AddResult(bolt, {20261222, records::ResultKind::Offer, ""});
  ASSERT_TRUE(records::ReadEmployer(store, 2, record));
  ASSERT_TRUE(records::WriteContact(store, 2, record, bolt));
  records::ContactDetails stopped;
  stopped.status = records::ContactStatus::Stop;
  ASSERT_TRUE(records::ReadEmployer(store, 3, record));
  ASSERT_TRUE(records::WriteContact(store, 3, record, stopped));
  records::ContactDetails paused;
  paused.status = records::ContactStatus::Pause;
  paused.pauseUntil = 20270301;
  ASSERT_TRUE(records::ReadEmployer(store, 4, record));
  ASSERT_TRUE(records::WriteContact(store, 4, record, paused));

  const WorkReport report = GatherWorkReport(
      store, ReportSettings(), {Day(2026, 12, 13), Day(2026, 12, 26)}, Day(2026, 12, 31));
  ASSERT_EQ(report.weeks.size(), 2u);
  ASSERT_EQ(report.weeks[0].rows.size(), 1u);
  EXPECT_EQ(report.weeks[0].rows[0].result, "2026-12-20 interview: call Monday");
  ASSERT_EQ(report.weeks[1].rows.size(), 2u);
  EXPECT_EQ(report.weeks[1].rows[0].result, "");
  EXPECT_EQ(report.weeks[1].rows[1].result, "");
  // Cycle week 1 sends Acme and Bolt; Dent again once its pause has ended.
  int stillPaused = 0, back = 0;
  for (const AheadWeek& week : report.ahead) {
    const calendar::ScheduleNumbers& schedule = week.planned.schedule;
    if (schedule.cycleWeek != 1) continue;
    SCOPED_TRACE(DayText(week.planned.runDay));
    const bool ended = week.planned.runDay >= Day(2027, 3, 1);
    EXPECT_EQ(week.due, ended ? 3 : 2);
    (ended ? back : stillPaused) += 1;
  }
  EXPECT_GT(stillPaused, 0);
  EXPECT_GT(back, 0);
  records::CloseEmployerFile(store);
}

TEST(WorkSearchReport, ALogOfAbsurdSizeIsNotRead) {
  testing_support::TempDir dir;
  {
    std::ofstream log(dir.path() / "worklog.csv", std::ios::binary);
    log << "date,company\r\n2026-12-21,Acme\r\n";
  }
  std::filesystem::resize_file(dir.path() / "worklog.csv", (std::uintmax_t{256} << 20) + 1);
  platform::FileTable files;
  records::EmployerStore store(files, dir.Prefix());
  const WorkReport report = GatherWorkReport(
      store, ReportSettings(), {Day(2026, 12, 20), Day(2026, 12, 26)}, Day(2026, 12, 31));
  EXPECT_TRUE(report.weeks.at(0).rows.empty());
  EXPECT_EQ(
      report.problem,
      "worklog.csv is larger than 256 MiB: keep the rows of past years in a file of their own");
}

}  // namespace
}  // namespace app
