// SPDX-License-Identifier: MIT
// Making the work-search report from a data directory (see
// WorkSearchReport.h).
#include "app/WorkSearchReport.h"

#include "app/ReportFormats.h"
#include "app/WeeksAhead.h"
#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/IndexFiles.h"
#include "session/ErrorHandler.h"
#include "text/NameEnding.h"

namespace app {

std::string FailureText(platform::ErrorCode code) {
  const std::vector<std::string> lines = session::ErrorMessageLines(code);
  std::string message = lines.empty() ? std::string() : lines.front();
  // Without the words for the screen: "UNRECOVERABLE FILE ERROR will attempt to continue".
  for (std::string_view tail : {" UNRECOVERABLE", " PROGRAMMERS"}) {
    const std::size_t at = message.find(tail);
    if (at != std::string::npos) message.erase(at);
  }
  message.erase(message.find_last_not_of(" .") + 1);
  return message;
}

std::optional<ReportForm> ReportFormOf(std::string_view name) {
  if (name == "-" || text::EndsWithNoCase(name, ".txt")) return ReportForm::Text;
  if (text::EndsWithNoCase(name, ".csv")) return ReportForm::Csv;
  if (text::EndsWithNoCase(name, ".pdf")) return ReportForm::Pdf;
  return std::nullopt;
}

WorkReport GatherWorkReport(records::EmployerStore& store, const ReportSettings& settings, DayRange days,
                            int32_t today) {
  platform::FileTable& files = store.files;
  // Every failure is noted and passed over: the report says what it lacks.
  platform::ErrorCode failure = 0;
  int failures = 0;
  platform::ScopedFailureHandler quiet(files, [&](platform::ErrorCode code) {
    if (failure == 0) failure = code;
    ++failures;
    return platform::ErrorAction::ContinueNext;
  });

  WorkLogContents log;
  std::vector<uint8_t> bytes;
  const int number = files.FreeNumber();
  if (files.Open(number, store.dataPrefix + std::string(records::WorkLogName), platform::OpenMode::Input)) {
    const bool read = files.ReadAll(number, bytes);
    files.Close(number);
    if (read) {
      log = ReadWorkLogText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            settings.dateOrder, days);
    }
  }
  if (failure != 0) {
    log.problem = failure == platform::Error::FileNotFound ? "there is no worklog.csv yet"
                                                           : "worklog.csv could not be read (" +
                                                                 FailureText(failure) + ")";
  }

  std::vector<PlannedWeek> ahead;
  std::string aheadProblem;
  if (files.IsOpen(records::EmployerFileNumber)) {
    failure = 0;
    failures = 0;
    ahead = PlanWeeksAhead(store, today, WeeksAheadCount);
    // A missing index file is a week in which no employer was ever filed.
    if (failures > 0 && failure != platform::Error::FileNotFound) {
      aheadProblem = "some index files or records could not be read for the weeks ahead (" +
                     FailureText(failure) + ")";
    }
  }
  WorkReport report = MakeWorkReport(log, settings, days, today, ahead, {});
  if (!aheadProblem.empty()) report.notes.push_back(aheadProblem);
  return report;
}

std::string ReportBytes(const WorkReport& report, ReportForm form) {
  return form == ReportForm::Csv ? ReportCsv(report) : ReportText(report);
}

bool WriteReportFile(platform::FileTable& files, int number, const WorkReport& report, ReportForm form) {
  files.KeepOnlyWhenClosed(number);
  if (!files.Write(number, ReportBytes(report, form))) {
    files.Discard(number);
    return false;
  }
  return files.Close(number);
}

}  // namespace app
