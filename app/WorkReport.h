// SPDX-License-Identifier: MIT
// The work-search report for the benefit office, as a table of its parts
// that the formats (app/ReportFormats.h, app/ReportPdf.h) write out: one
// section per claim week of the days asked for, each contact of the log in
// date order with what offices ask for and whether the repeat rule lets it
// count; under each week the count of contacts, new ones and repeats
// against the week's minimum; then the weeks ahead of the schedule and how
// many of their employers the rule would not count; and at the end the rows
// of the log that could not be read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ClaimWeeks.h"
#include "app/RepeatRule.h"
#include "app/WeeksAhead.h"
#include "app/WorkLogReader.h"

namespace app {

// What the report takes from the settings.
struct ReportSettings {
  std::string name;
  WeekStart weekStart = WeekStart::Sunday;
  std::optional<int> weekMinimum;
  RepeatRule rule;
  DateOrder dateOrder = DateOrder::Unset;
};

struct ReportRow {
  int32_t day = 0;
  // The first contact with this employer in the whole log.
  bool first = false;
  // Whether the repeat rule lets it count.
  bool counts = true;
  // Where its details are in WorkReport::details.
  int details = 0;
  std::string result;
};

// The cells of a row as the formats show them.
struct RowCells {
  std::string employer, address, contact, person, method, position;
};

struct ReportWeek {
  DayRange week;
  // The days of the week within the report's days (the whole week but at
  // the report's ends).
  DayRange shown;
  std::vector<ReportRow> rows;
  int contacts = 0;
  int fresh = 0;    // first contacts
  int counted = 0;  // contacts the rule lets count
};

struct AheadWeek {
  PlannedWeek planned;
  int due = 0;
  int notCounted = 0;
};

struct WorkReport {
  ReportSettings settings;
  DayRange days;
  int32_t today = 0;
  std::vector<ReportWeek> weeks;
  // The details of the contacts the rows show.
  std::vector<ContactDetails> details;
  std::vector<AheadWeek> ahead;
  std::vector<UnreadRow> unread;
  // Why the log could not be read at all; empty otherwise.
  std::string problem;
  // Other things the end note says of what the report lacks.
  std::vector<std::string> notes;
};

// The result shown for a contact: the newest result recorded for its
// employer after its day, with that result's date ("" for none).
using ResultOf = std::function<std::string(const ContactDetails& contact, int32_t day)>;

// The report of `days` from what the log holds (read with the same days;
// its details are taken over), the weeks planned ahead and the results.
WorkReport MakeWorkReport(WorkLogContents log, const ReportSettings& settings, DayRange days,
                          int32_t today, const std::vector<PlannedWeek>& ahead,
                          const ResultOf& resultOf);

// The cells of a row of `report`.
RowCells CellsOf(const WorkReport& report, const ReportRow& row);

// "2026-12-05".
std::string DayText(int32_t day);

// The cells of a contact: the employer (company, else personnel), the
// address (location, address and city), the ways to reach it (phone,
// e-mail, web), each joined by "; " where several are known.
std::string EmployerCell(const ContactDetails& contact);
std::string AddressCell(const ContactDetails& contact);
std::string ContactCell(const ContactDetails& contact);

// The line under a week: "3 contacts: 2 new, 1 repeat; 2 count; minimum 5: 3 short".
std::string WeekTotalsText(const ReportWeek& week, const ReportSettings& settings);

// The heading of a week: "Week Sunday 2026-12-20 to Saturday 2026-12-26",
// and the days shown where they are not all of it.
std::string WeekHeadingText(const ReportWeek& week);

// The introduction's lines: whose report, which days, the rule, the minimum.
std::vector<std::string> IntroductionLines(const WorkReport& report);

// The end note's lines: the rows of the log that could not be read.
std::vector<std::string> EndNoteLines(const WorkReport& report);

// The line of a week ahead.
std::string AheadText(const AheadWeek& week, const ReportSettings& settings);

}  // namespace app
