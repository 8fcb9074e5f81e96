// SPDX-License-Identifier: MIT
// The work-search report's table (see WorkReport.h).
#include "app/WorkReport.h"

#include <algorithm>
#include <unordered_map>

#include "app/WorkLog.h"
#include "calendar/DayNumbers.h"

namespace app {

namespace {

constexpr const char* WeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};

std::string WeekdayName(int32_t day) {
  return WeekdayNames[static_cast<int>(calendar::WeekdayOf(day))];
}

std::string Counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The cells that are not empty, joined by `separator`.
std::string Joined(std::initializer_list<const std::string*> cells, std::string_view separator) {
  std::string joined;
  for (const std::string* cell : cells) {
    if (cell->empty()) continue;
    if (!joined.empty()) joined += separator;
    joined += *cell;
  }
  return joined;
}

// "minimum 5: reached" or "minimum 5: 3 short"; "" without a minimum.
std::string AgainstMinimum(int counted, const ReportSettings& settings) {
  if (!settings.weekMinimum) return "";
  const int minimum = *settings.weekMinimum;
  return "; minimum " + std::to_string(minimum) + ": " +
         (counted >= minimum ? std::string("reached")
                             : std::to_string(minimum - counted) + " short");
}

}  // namespace

std::string DayText(int32_t day) { return platform::IsoDate(calendar::DateOfDay(day)); }

std::string EmployerCell(const ContactDetails& contact) {
  return contact.company.empty() ? contact.personnel : contact.company;
}

std::string AddressCell(const ContactDetails& contact) {
  return Joined({&contact.location, &contact.address, &contact.city}, ", ");
}

std::string ContactCell(const ContactDetails& contact) {
  return Joined({&contact.phone, &contact.email, &contact.web}, "; ");
}

RowCells CellsOf(const WorkReport& report, const ReportRow& row) {
  const ContactDetails& details = report.details[static_cast<std::size_t>(row.details)];
  return {EmployerCell(details), AddressCell(details), ContactCell(details),
          details.personnel,     details.method,       details.position};
}

WorkReport MakeWorkReport(WorkLogContents log, const ReportSettings& settings, DayRange days,
                          int32_t today, const std::vector<PlannedWeek>& ahead,
                          const ResultOf& resultOf) {
  WorkReport report;
  report.settings = settings;
  report.days = days;
  report.today = today;
  report.unread = log.unread;
  report.problem = log.problem;
  const WeekStart start = settings.weekStart;
  for (int32_t first = ClaimWeekStart(days.first, start); first <= days.last; first += 7) {
    ReportWeek week;
    week.week = {first, first + 6};
    week.shown = {std::max(first, days.first), std::min(first + 6, days.last)};
    report.weeks.push_back(std::move(week));
  }
  const int32_t firstWeek = ClaimWeekNumber(days.first, start);
  RepeatCounter counter(settings.rule);
  for (const LogContact& contact : log.contacts) {
    const int32_t number = ClaimWeekNumber(contact.day, start);
    const ContactCount count = counter.See(contact.employer, number);
    if (contact.day < days.first || contact.day > days.last || contact.details < 0) continue;
    const ContactDetails& details = log.details[static_cast<std::size_t>(contact.details)];
    ReportWeek& week = report.weeks[static_cast<std::size_t>(number - firstWeek)];
    ReportRow row;
    row.day = contact.day;
    row.first = count.first;
    row.counts = count.counts;
    row.details = contact.details;
    if (resultOf) row.result = resultOf(details, contact.day);
    week.rows.push_back(std::move(row));
    ++week.contacts;
    week.fresh += count.first ? 1 : 0;
    week.counted += count.counts ? 1 : 0;
  }
  // The employers planned ahead by the numbers of the log's, new ones after them.
  std::unordered_map<std::string, int> numberOfKey;
  for (std::size_t k = 0; k < log.employers.size(); ++k)
    numberOfKey.emplace(log.employers[k], static_cast<int>(k));
  for (const PlannedWeek& planned : ahead) {
    AheadWeek week;
    week.planned = planned;
    week.due = static_cast<int>(planned.employerKeys.size());
    const int32_t number = ClaimWeekNumber(planned.runDay, start);
    for (const std::string& key : planned.employerKeys) {
      const int employer =
          numberOfKey.emplace(key, static_cast<int>(numberOfKey.size())).first->second;
      week.notCounted += counter.See(employer, number).counts ? 0 : 1;
    }
    report.ahead.push_back(std::move(week));
  }
  report.details = std::move(log.details);
  return report;
}

std::string WeekTotalsText(const ReportWeek& week, const ReportSettings& settings) {
  std::string text = Counted(week.contacts, "contact", "contacts") + ": " +
                     std::to_string(week.fresh) + " new, " +
                     Counted(week.contacts - week.fresh, "repeat", "repeats");
  if (settings.rule.kind != RepeatRule::Kind::None)
    text += "; " + std::to_string(week.counted) + " count";
  return text + AgainstMinimum(week.counted, settings);
}

std::string WeekHeadingText(const ReportWeek& week) {
  std::string text = "Week " + WeekdayName(week.week.first) + " " + DayText(week.week.first) +
                     " to " + WeekdayName(week.week.last) + " " + DayText(week.week.last);
  if (!(week.shown == week.week)) {
    text += " (only " + DayText(week.shown.first) + " to " + DayText(week.shown.last) + ")";
  }
  return text;
}

std::vector<std::string> IntroductionLines(const WorkReport& report) {
  const ReportSettings& settings = report.settings;
  std::vector<std::string> lines;
  std::string title = "Work-search report";
  if (!settings.name.empty()) title += " of " + settings.name;
  lines.push_back(title + ": " + DayText(report.days.first) + " to " + DayText(report.days.last));
  lines.push_back("Claim weeks " +
                  WeekdayName(ClaimWeekStart(report.days.first, settings.weekStart)) + " to " +
                  WeekdayName(ClaimWeekStart(report.days.first, settings.weekStart) + 6) +
                  ". Repeat rule: " + RepeatRuleText(settings.rule) + ".");
  std::string minimum =
      settings.weekMinimum
          ? "Contacts a week at least: " + std::to_string(*settings.weekMinimum) + "."
          : std::string("No weekly minimum set.");
  if (settings.rule.kind != RepeatRule::Kind::None)
    minimum += " * marks a contact the rule may not count.";
  lines.push_back(minimum);
  return lines;
}

std::vector<std::string> EndNoteLines(const WorkReport& report) {
  std::vector<std::string> lines;
  if (!report.problem.empty()) lines.push_back("No contacts: " + report.problem + ".");
  for (const std::string& note : report.notes) lines.push_back(note + ".");
  if (report.unread.empty()) return lines;
  const int unread = static_cast<int>(report.unread.size());
  lines.push_back(Counted(unread, "row", "rows") + " of worklog.csv could not be read and " +
                  (unread == 1 ? "is" : "are") + " left out:");
  for (const UnreadRow& row : report.unread) {
    lines.push_back("line " + std::to_string(row.line) + ": " + row.reason);
  }
  return lines;
}

std::string AheadText(const AheadWeek& week, const ReportSettings& settings) {
  const calendar::ScheduleNumbers& schedule = week.planned.schedule;
  std::string text = DayText(week.planned.runDay) + " (cycle week " +
                     std::to_string(schedule.cycleWeek) + ", week " +
                     std::to_string(schedule.weekOfQuarter) +
                     " of the quarter): " + Counted(week.due, "employer", "employers");
  if (settings.rule.kind != RepeatRule::Kind::None) {
    text += ", " + std::to_string(week.notCounted) + " the rule may not count";
  }
  return text + AgainstMinimum(week.due - week.notCounted, settings);
}

}  // namespace app
