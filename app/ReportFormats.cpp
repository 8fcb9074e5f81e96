// SPDX-License-Identifier: MIT
// The work-search report as CSV and as plain text (see ReportFormats.h).
#include "app/ReportFormats.h"

#include "text/CsvCell.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view CsvHeader =
    "week,date,employer,address,contact,person,method,position,result,new,counts";
constexpr std::string_view Separator = " | ";

void AppendCsvText(std::string& out, std::string_view cell) {
  out += ',';
  text::AppendCsvCell(out, cell, text::CsvGuard::Formula);
}

// Room for the rows of a report, so that a big one is not copied as it grows.
std::size_t RoomFor(const WorkReport& report) { return 4096 + report.details.size() * 160; }

}  // namespace

std::string ReportCsv(const WorkReport& report) {
  std::string out;
  out.reserve(RoomFor(report));
  out += text::ByteOrderMark;
  out += CsvHeader;
  out += "\r\n";
  for (const ReportWeek& week : report.weeks) {
    const std::string weekText = DayText(week.week.first);
    for (const ReportRow& row : week.rows) {
      const RowCells cells = CellsOf(report, row);
      out += weekText;
      out += ',';
      out += DayText(row.day);
      for (const std::string* cell : {&cells.employer, &cells.address, &cells.contact,
                                      &cells.person, &cells.method, &cells.position, &row.result}) {
        AppendCsvText(out, *cell);
      }
      out += row.first ? ",yes" : ",no";
      out += row.counts ? ",yes" : ",no";
      out += "\r\n";
    }
  }
  return out;
}

std::string AheadHeading(const WorkReport& report) {
  return "The next " + std::to_string(report.ahead.size()) +
         " weeks of the schedule, each run supposed on the weekday of today:";
}

std::string ReportText(const WorkReport& report) {
  std::string out;
  out.reserve(RoomFor(report));
  for (const std::string& line : IntroductionLines(report)) out += line + "\n";
  for (const ReportWeek& week : report.weeks) {
    out += "\n" + WeekHeadingText(week) + "\n";
    for (const ReportRow& row : week.rows) {
      const RowCells cells = CellsOf(report, row);
      out += row.counts ? "  " : "* ";
      out += DayText(row.day);
      for (const std::string* cell : {&cells.employer, &cells.address, &cells.contact,
                                      &cells.person, &cells.method, &cells.position, &row.result}) {
        out += Separator;
        // A line break a cell may hold would split the contact's line.
        for (char c : *cell) out += (c == '\r' || c == '\n') ? ' ' : c;
      }
      out += "\n";
    }
    out += "  " + WeekTotalsText(week, report.settings) + "\n";
  }
  if (!report.ahead.empty()) {
    out += "\n" + AheadHeading(report) + "\n";
    for (const AheadWeek& week : report.ahead)
      out += "  " + AheadText(week, report.settings) + "\n";
  }
  const std::vector<std::string> note = EndNoteLines(report);
  if (!note.empty()) out += "\n";
  for (const std::string& line : note) out += line + "\n";
  return out;
}

}  // namespace app
