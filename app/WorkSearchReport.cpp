// SPDX-License-Identifier: MIT
// Making the work-search report from a data directory (see
// WorkSearchReport.h).
#include "app/WorkSearchReport.h"

#include <memory>
#include <unordered_map>
#include <utility>

#include "app/RepeatRule.h"
#include "app/ReportFormats.h"
#include "app/ReportPdf.h"
#include "app/WeeksAhead.h"
#include "calendar/DayNumbers.h"
#include "platform/PaperSize.h"
#include "platform/ScopedFailureHandler.h"
#include "records/ContactDetails.h"
#include "records/DataDirectory.h"
#include "records/IndexFiles.h"
#include "session/ErrorHandler.h"
#include "text/Cp437.h"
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

namespace {

// The largest log that is read.
constexpr int64_t MostLogBytes = int64_t{256} << 20;

// A value in small letters without blanks at its ends.
std::string ValueForm(std::string_view value) {
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  value = value.substr(first, value.find_last_not_of(" \t") - first + 1);
  std::string form;
  for (char c : value) form += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return form;
}

std::string Unusable(std::string_view key, std::string_view value, std::string_view expected) {
  return std::string(records::SettingsName) + ": " + std::string(key) + " \"" + std::string(value) +
         "\" is none of " + std::string(expected);
}

// A contact's result from the side file of contact details: the newest
// result recorded for its record on its day or later, while the record is
// still the employer the log names (a record number is used again after a
// Delete). The details of each record are read once.
ResultOf ResultsFrom(records::EmployerStore& store) {
  if (!store.files.IsOpen(records::EmployerFileNumber) ||
      !records::HasContactBodies(store.contacts))
    return {};
  auto read = std::make_shared<
      std::unordered_map<int, std::optional<std::pair<std::string, records::ContactDetails>>>>();
  return [&store, read](const ContactDetails& contact, int32_t day) -> std::string {
    if (contact.record < 1 || contact.record > store.recordCount) return "";
    auto found = read->find(contact.record);
    if (found == read->end()) {
      std::optional<std::pair<std::string, records::ContactDetails>> entry;
      records::EmployerRecord record;
      const auto n = static_cast<int16_t>(contact.record);
      if (records::ReadEmployer(store, n, record)) {
        if (std::optional<records::ContactDetails> details =
                records::ReadContact(store, n, record)) {
          const std::string_view company = records::WithoutTrailingBlanks(record.company);
          const std::string& name = company.empty() ? record.personnel : record.company;
          entry.emplace(EmployerKey(text::Cp437ToUtf8(name)), std::move(*details));
        }
      }
      found = read->emplace(contact.record, std::move(entry)).first;
    }
    if (!found->second || found->second->first != EmployerKey(EmployerCell(contact))) return "";
    const platform::CalendarDate date = calendar::DateOfDay(day);
    const records::ContactDate from = date.year * 10000 + date.month * 100 + date.day;
    for (const records::ContactResult& result : found->second->second.results) {
      if (result.date < from) continue;
      std::string text =
          records::DateIso(result.date) + " " + std::string(records::ResultName(result.kind));
      if (!result.text.empty()) text += ": " + text::Cp437ToUtf8(result.text);
      return text;
    }
    return "";
  };
}

}  // namespace

bool ReadReportSettings(const records::Settings& settings, ReportSettings& report,
                        std::string& problem) {
  report = ReportSettings();
  report.name = settings.name;
  const std::string weekStarts = ValueForm(settings.weekStarts);
  if (weekStarts == "monday") {
    report.weekStart = WeekStart::Monday;
  } else if (!weekStarts.empty() && weekStarts != "sunday") {
    problem = Unusable("week_starts", settings.weekStarts, "sunday, monday");
    return false;
  }
  const std::string minimum = ValueForm(settings.weekMinimum);
  if (!minimum.empty()) {
    int value = -1;
    if (minimum.size() <= 3 && minimum.find_first_not_of("0123456789") == std::string::npos) {
      value = std::stoi(minimum);
    }
    if (value < 0) {
      problem = Unusable("week_minimum", settings.weekMinimum, "the whole numbers 0 to 999");
      return false;
    }
    report.weekMinimum = value;
  }
  if (!ValueForm(settings.repeatRule).empty()) {
    const std::optional<RepeatRule> rule = ReadRepeatRule(settings.repeatRule);
    if (!rule) {
      problem = Unusable("repeat_rule", settings.repeatRule,
                         "none, new_only, not_consecutive, at_most N in W");
      return false;
    }
    report.rule = *rule;
  }
  const std::string order = ValueForm(settings.dateOrder);
  if (order == "month_first" || order == "mdy") {
    report.dateOrder = DateOrder::MonthFirst;
  } else if (order == "day_first" || order == "dmy") {
    report.dateOrder = DateOrder::DayFirst;
  } else if (!order.empty()) {
    problem = Unusable("date_order", settings.dateOrder, "month_first, day_first");
    return false;
  }
  return true;
}

std::optional<ReportForm> ReportFormOf(std::string_view name) {
  if (name == "-" || text::EndsWithNoCase(name, ".txt")) return ReportForm::Text;
  if (text::EndsWithNoCase(name, ".csv")) return ReportForm::Csv;
  if (text::EndsWithNoCase(name, ".pdf")) return ReportForm::Pdf;
  return std::nullopt;
}

WorkReport GatherWorkReport(records::EmployerStore& store, const ReportSettings& settings,
                            DayRange days, int32_t today) {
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
  bool tooLarge = false;
  if (files.Open(number, store.dataPrefix + std::string(records::WorkLogName),
                 platform::OpenMode::Input)) {
    // A log is read whole; one of absurd size is not (a year of 6,300
    // applications a week is some 40 MB).
    int64_t length = 0;
    tooLarge = files.Length(number, length) && length > MostLogBytes;
    const bool read = !tooLarge && files.ReadAll(number, bytes);
    files.Close(number);
    if (read) {
      log = ReadWorkLogText(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
          settings.dateOrder, days);
    }
  }
  if (tooLarge) {
    log.problem = "worklog.csv is larger than " + std::to_string(MostLogBytes >> 20) +
                  " MiB: keep the rows of past years in a file of their own";
  } else if (failure != 0) {
    log.problem = failure == platform::Error::FileNotFound
                      ? "there is no worklog.csv yet"
                      : "worklog.csv could not be read (" + FailureText(failure) + ")";
  }

  std::vector<PlannedWeek> ahead;
  std::string aheadProblem;
  if (files.IsOpen(records::EmployerFileNumber)) {
    if (!store.contacts.loaded) records::LoadContactHeads(store);
    failure = 0;
    failures = 0;
    ahead = PlanWeeksAhead(store, today, WeeksAheadCount);
    // A missing index file is a week in which no employer was ever filed.
    if (failures > 0 && failure != platform::Error::FileNotFound) {
      aheadProblem = "some index files or records could not be read for the weeks ahead (" +
                     FailureText(failure) + ")";
    }
  }
  WorkReport report =
      MakeWorkReport(std::move(log), settings, days, today, ahead, ResultsFrom(store));
  if (!aheadProblem.empty()) report.notes.push_back(aheadProblem);
  return report;
}

std::string ReportBytes(const WorkReport& report, ReportForm form) {
  return form == ReportForm::Csv ? ReportCsv(report) : ReportText(report);
}

bool WriteReportFile(platform::FileTable& files, int number, const WorkReport& report,
                     ReportForm form) {
  if (form == ReportForm::Pdf)
    return WriteReportPdf(files, number, report, platform::SystemPaper());
  files.KeepOnlyWhenClosed(number);
  if (!files.Write(number, ReportBytes(report, form))) {
    files.Discard(number);
    return false;
  }
  return files.Close(number);
}

}  // namespace app
