// SPDX-License-Identifier: MIT
// The work-search report as a command (see ReportCommand.h).
#include "app/ReportCommand.h"

#include <algorithm>

#include "app/WorkLogReader.h"
#include "app/WorkSearchReport.h"
#include "calendar/DayNumbers.h"
#include "platform/PathFacts.h"
#include "platform/PdfPages.h"
#include "platform/ScopedFailureHandler.h"
#include "platform/StandardStreams.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "session/ErrorHandler.h"
#include "session/OutputNames.h"

namespace app {

namespace {

constexpr std::string_view Usage =
    "usage: ferlint --report FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [DATA_DIRECTORY]";

// A date of the command line: YYYY-MM-DD only.
bool ReadCommandDate(const std::string& text, std::string_view option, int32_t& day,
                     std::string& reason) {
  std::string why;
  const std::optional<int32_t> read = ReadLogDate(text, DateOrder::Unset, why);
  if (!read || text.size() != 10 || text[4] != '-') {
    reason = std::string(option) + " " + text + " is not a date of the form YYYY-MM-DD";
    return false;
  }
  day = *read;
  return true;
}

int Refuse(const std::string& reason) {
  platform::WriteStandardError("ferlint: " + reason);
  return 1;
}

}  // namespace

bool AsksForReport(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front() == "--report";
}

bool ReadReportRequest(const std::vector<std::string>& arguments, ReportRequest& request,
                       std::string& reason) {
  request = ReportRequest();
  bool prefixGiven = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (argument == "--report" || argument == "--from" || argument == "--to") {
      if (k + 1 >= arguments.size() || arguments[k + 1].empty()) {
        reason = argument + " needs a value; " + std::string(Usage);
        return false;
      }
      std::string& value = argument == "--report" ? request.file
                           : argument == "--from" ? request.from
                                                  : request.to;
      if (!value.empty()) {
        reason = argument + " is given twice";
        return false;
      }
      value = arguments[++k];
    } else if (argument.size() > 1 && argument.front() == '-' && argument.rfind("--", 0) == 0) {
      reason = "unknown option " + argument + "; " + std::string(Usage);
      return false;
    } else if (prefixGiven) {
      reason = "one data directory at most; " + std::string(Usage);
      return false;
    } else {
      request.dataPrefix = argument;
      prefixGiven = true;
    }
  }
  if (request.file.empty()) {
    reason = std::string(Usage);
    return false;
  }
  return true;
}

int RunReportCommand(const std::vector<std::string>& arguments, platform::Clock& clock) {
  ReportRequest request;
  std::string reason;
  if (!ReadReportRequest(arguments, request, reason)) return Refuse(reason);
  const std::optional<ReportForm> form = ReportFormOf(request.file);
  if (!form)
    return Refuse("the report's name " + request.file +
                  " must end in .pdf, .csv or .txt (or be -)");
  if (*form == ReportForm::Pdf) {
    // Without its faces the PDF would show letters outside ASCII as boxes.
    const std::string missing = platform::MissingPdfFont(true);
    if (!missing.empty())
      return Refuse("the font " + missing + " is not installed: install fonts-dejavu-core");
  }

  const std::string& prefix = request.dataPrefix;
  const std::string logName = prefix + std::string(records::WorkLogName);
  const std::string employerName = prefix + std::string(records::EmployerFileName);
  if (platform::ExaminePath(logName).kind == platform::PathKind::Missing &&
      platform::ExaminePath(employerName).kind == platform::PathKind::Missing) {
    return Refuse("no worklog.csv and no employer.dat in " +
                  (prefix.empty() ? std::string("the current directory") : prefix));
  }
  const std::string output = session::SystemFileName(request.file);
  if (request.file != "-" && session::IsSameFileAsAny(output, platform::OpenMode::Output,
                                                      records::DataFileNames(prefix))) {
    return Refuse("the report cannot be written over " + request.file +
                  ", a file of the data directory");
  }

  platform::ErrorCode failure = 0;
  platform::FileTable files([&failure](platform::ErrorCode code) {
    if (failure == 0) failure = code;
    return platform::ErrorAction::ContinueNext;
  });
  // Lines of the settings that cannot be used are passed over as the
  // program passes them over; a value the report relies on must be usable.
  ReportSettings settings;
  const records::SettingsFile settingsFile = records::ReadSettingsFile(files, prefix);
  if (failure != 0) {
    return Refuse("cannot read " + records::SettingsFileName(prefix) + ": " + FailureText(failure));
  }
  if (!ReadReportSettings(settingsFile.settings, settings, reason)) return Refuse(reason);
  const int32_t today = calendar::DayNumber(clock.Today());
  DayRange days = LastCompleteClaimWeek(today, settings.weekStart);
  if (!request.from.empty() && !ReadCommandDate(request.from, "--from", days.first, reason))
    return Refuse(reason);
  if (!request.to.empty() && !ReadCommandDate(request.to, "--to", days.last, reason))
    return Refuse(reason);
  if (!request.from.empty() && request.to.empty()) days.last = std::max(today, days.first);
  if (request.from.empty() && !request.to.empty())
    days.first = ClaimWeekStart(days.last, settings.weekStart);
  if (days.first > days.last)
    return Refuse("--from " + request.from + " is after --to " + request.to);

  records::EmployerStore store(files, prefix);
  // Read only: the weeks ahead need the records, but no lock.
  if (files.Open(records::EmployerFileNumber, employerName, platform::OpenMode::Input)) {
    int64_t length = 0;
    if (files.Length(records::EmployerFileNumber, length)) {
      const int64_t count = (length + records::RecordLength / 2) / records::RecordLength;
      store.recordCount =
          static_cast<int16_t>(std::min<int64_t>(count, records::HighestRecordNumber));
    }
  }
  failure = 0;
  const WorkReport report = GatherWorkReport(store, settings, days, today);
  files.CloseAll();

  if (request.file == "-") {
    if (!platform::WriteStandardOutput(ReportBytes(report, *form)))
      return Refuse("cannot write to standard output");
    return 0;
  }
  failure = 0;
  const int number = files.FreeNumber();
  if (!files.Open(number, output, platform::OpenMode::Output) ||
      !WriteReportFile(files, number, report, *form)) {
    files.CloseAll();
    return Refuse("cannot write " + request.file + ": " +
                  FailureText(failure == 0 ? platform::Error::DeviceIoError : failure));
  }
  return 0;
}

}  // namespace app
