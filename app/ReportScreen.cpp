// SPDX-License-Identifier: MIT
// The work-search report from the main menu (see ReportScreen.h).
#include "app/ReportScreen.h"

#include <optional>
#include <string>

#include "app/WorkLogReader.h"
#include "app/WorkSearchReport.h"
#include "calendar/DayNumbers.h"
#include "console/Console.h"
#include "platform/PdfPages.h"
#include "records/DataDirectory.h"
#include "session/OutputNames.h"
#include "session/UserSettings.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view Title = "Work-search report";
constexpr std::string_view FileQuestion = "Report file name (.pdf to print, .csv, .txt)";
constexpr std::string_view Continue = "press RETURN/ENTER to continue";
constexpr std::string_view DayHint = "Esc goes back to the menu, writing nothing";

// A date typed as YYYY-MM-DD, or Return for `fallback`; asked again until
// it is one. Nothing when the question was given up with Esc.
std::optional<int32_t> AskDay(console::Console& console, int row, std::string_view label,
                              int32_t fallback) {
  for (;;) {
    console.screen.SetColour(console::PlainColours);
    console.screen.Locate(row, 1);
    console.screen.Write(std::string(79, ' '));
    console.screen.Locate(row, 1);
    const std::optional<std::string> answer = console::AskLineOrEsc(
        console, std::string(label) + " (YYYY-MM-DD, Return for " + DayText(fallback) + ")",
        DayHint);
    if (!answer) return std::nullopt;
    if (answer->empty()) return fallback;
    std::string reason;
    const std::optional<int32_t> day = ReadLogDate(*answer, DateOrder::Unset, reason);
    if (day && answer->size() == 10 && (*answer)[4] == '-') return day;
    console.screen.Locate(24, 1);
    console.screen.Write(std::string(79, ' '));
    console.screen.Locate(24, 1);
    console.screen.Write(text::SystemTextToCp437(*answer) +
                         " is not a date of the form YYYY-MM-DD");
  }
}

void ClearRow(console::Console& console, int row) {
  console.screen.Locate(row, 1);
  console.screen.Write(std::string(79, ' '));
}

}  // namespace

void ReportScreen(Program& program) {
  console::Console& console = program.console;
  console::Screen& screen = console.screen;
  screen.SetColour(console::PlainColours);
  screen.Clear();
  screen.SetColour(console::BrightColours);
  screen.Locate(1, 1);
  screen.Write(Title);
  screen.SetColour(console::PlainColours);
  screen.Locate(3, 1);

  ReportSettings settings;
  std::string problem;
  const records::Settings userSettings = session::ReadUserSettings(program);
  if (!ReadReportSettings(userSettings, settings, problem)) {
    screen.WriteLine(text::SystemTextToCp437(problem));
    console::AskAnyLine(console, Continue);
    return;
  }
  const int32_t today = calendar::DayNumber(console.clock.Today());
  const DayRange last = LastCompleteClaimWeek(today, settings.weekStart);
  DayRange days;
  const std::optional<int32_t> from = AskDay(console, 3, "From", last.first);
  if (!from) return;
  days.first = *from;
  for (;;) {
    const std::optional<int32_t> to =
        AskDay(console, 4, "To", *from == last.first ? last.last : std::max(today, *from));
    if (!to) return;
    if (*to >= days.first) {
      days.last = *to;
      break;
    }
    ClearRow(console, 24);
    screen.Locate(24, 1);
    screen.Write("The last day comes before the first: " + DayText(*to) + " before " +
                 DayText(days.first));
  }
  ClearRow(console, 24);

  screen.Locate(6, 1);
  std::vector<std::string> refused = records::DataFileNames(program.store.dataPrefix);
  const int number = program.files.FreeNumber();
  std::string name;
  const auto named = [&console](const std::string& file) {
    const std::optional<ReportForm> form = ReportFormOf(file);
    if (!form || file == "-") {
      console.screen.WriteLine("The name must end in .pdf, .csv or .txt");
      return false;
    }
    // Without its faces the PDF would show letters outside ASCII as boxes.
    const std::string missing = *form == ReportForm::Pdf ? platform::MissingPdfFont(true) : "";
    if (!missing.empty()) {
      console.screen.WriteLine("the font " + missing +
                               " is not installed: install fonts-dejavu-core");
      return false;
    }
    return true;
  };
  if (!session::AskOutputFile(program, FileQuestion, number, platform::OpenMode::Output, refused,
                              name, {}, named)) {
    return;
  }
  const WorkReport report = GatherWorkReport(program.store, settings, days, today);
  if (!WriteReportFile(program.files, number, report, *ReportFormOf(name))) {
    console::AskAnyLine(console, Continue);
    return;
  }
  int contacts = 0;
  for (const ReportWeek& week : report.weeks) contacts += week.contacts;
  screen.LineEnd();
  screen.WriteLine("The report of " + DayText(days.first) + " to " + DayText(days.last) + " is in");
  screen.WriteLine(text::SystemTextToCp437(name));
  screen.WriteLine(std::to_string(report.weeks.size()) +
                   (report.weeks.size() == 1 ? " week, " : " weeks, ") + std::to_string(contacts) +
                   (contacts == 1 ? " contact" : " contacts") +
                   (report.unread.empty() ? std::string()
                                          : ", " + std::to_string(report.unread.size()) +
                                                (report.unread.size() == 1 ? " row" : " rows") +
                                                " of the log unread") +
                   ".");
  console::AskAnyLine(console, Continue);
}

}  // namespace app
