// SPDX-License-Identifier: MIT
// What the weekly run records of the applications it sent (see
// Applications.h).
#include "app/Applications.h"

#include <algorithm>
#include <optional>

#include "platform/ScopedFailureHandler.h"
#include "records/ContactDetails.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/History.h"
#include "records/Settings.h"
#include "session/ErrorHandler.h"
#include "text/Transcode.h"

namespace app {

namespace {

// Records read from "employer.dat" at a time by ReconcileToday.
constexpr int RecordsPerBlock = 512;

// Dates with slashes are read day first when the settings say so
// (date_order beginning with "d", as "dmy").
bool DayFirst(Program& program) {
  const records::SettingsFile settings =
      records::ReadSettingsFile(program.files, program.store.dataPrefix);
  const std::string& order = settings.settings.dateOrder;
  return !order.empty() && (order.front() == 'd' || order.front() == 'D');
}

// The reason of a failure in a few words: its message up to its first
// full stop or "UNRECOVERABLE" ("disk full").
std::string ReasonOf(platform::ErrorCode code) {
  const std::vector<std::string> lines = session::ErrorMessageLines(code);
  std::string reason = lines.empty() ? std::string() : lines.front();
  reason = reason.substr(0, std::min(reason.find(". "), reason.find(" UNRECOVERABLE")));
  if (reason.ends_with('.')) reason.pop_back();
  return reason;
}

std::string Applications(std::size_t count) {
  return count == 1 ? "The 1 application was"
                    : "The " + std::to_string(count) + " applications were";
}

// The path of the log.
std::string LogPath(const Program& program) {
  return program.store.dataPrefix + std::string(records::WorkLogName);
}

// Notes the first failure of a scope and goes on: the recording is
// finished or left whole, and then says what happened in its own words.
struct FirstFailure {
  explicit FirstFailure(platform::FileTable& files)
      : scope(files, [this](platform::ErrorCode failed) {
          if (code == 0) code = failed;
          return platform::ErrorAction::ContinueNext;
        }) {}
  platform::ErrorCode code = 0;
  platform::ScopedFailureHandler scope;
};

}  // namespace

RecordingOutcome RecordApplications(Program& program, const std::vector<Application>& sent) {
  if (sent.empty()) return {};
  RecordingOutcome outcome;
  std::vector<std::string>& lines = outcome.lines;
  const platform::CalendarDate today = program.console.clock.Today();
  const std::string slot = records::HistorySlotOf(today);
  FirstFailure failure(program.files);
  const bool dayFirst = DayFirst(program);
  failure.code = 0;  // settings that cannot be read are read as empty

  const WorkLogWrite log =
      AppendWorkLog(program.files, program.files.FreeNumber(), LogPath(program),
                    platform::IsoDate(today), sent, dayFirst);
  if (log.cutPartialRow)
    lines.push_back("worklog.csv ended in part of a row, which a stop left; removed");
  if (log.result == WorkLogWrite::Result::Damaged) {
    lines.push_back(text::SystemTextToCp437(LogPath(program)) +
                    " ends in a line of more than 64 KiB:");
    lines.push_back("the applications of this run were not added to it. Mend its end.");
    lines.push_back("The letters and labels were made. " + Applications(sent.size()) +
                    " not recorded.");
    outcome.recorded = false;
    return outcome;
  }
  if (log.result == WorkLogWrite::Result::Unreadable) {
    lines.push_back("worklog.csv was saved in another form; its rows of today cannot be read");
    lines.push_back("The letters and labels were made. " + Applications(sent.size()) +
                    " not recorded, rather than twice.");
    outcome.recorded = false;
    return outcome;
  }
  if (log.result == WorkLogWrite::Result::Failed) {
    const std::string reason = ReasonOf(failure.code);
    lines.push_back(
        "The letters and labels were made. " + Applications(sent.size()) +
        " not recorded: " + reason + ". " +
        (failure.code == platform::Error::DiskFull ? "Free some space" : "Put that right") +
        " and run the week again today; it records them without sending anything twice.");
    outcome.recorded = false;
    return outcome;
  }
  // The histories, once the log holds the day.
  std::vector<records::NumberedBytes> changed;
  changed.reserve(sent.size());
  records::EmployerRecord record;
  for (const Application& application : sent) {
    record = application.record;
    if (records::PutInHistory(record, slot))
      changed.push_back({application.number, records::EncodeEmployer(record)});
  }
  // Only the histories change: only they go into the journal.
  const records::ChangedPart histories{records::HistoryOffset, records::HistoryWidth};
  if (!records::WriteEmployers(program.store, changed, histories) || failure.code != 0) {
    lines.push_back(
        "The letters and labels were made and logged in worklog.csv, but the histories could not "
        "be");
    lines.push_back("written: " + ReasonOf(failure.code) + ". The next start writes them.");
  }
  return outcome;
}

std::vector<std::string> ReconcileToday(Program& program) {
  platform::FileTable& files = program.files;
  records::EmployerStore& store = program.store;
  const platform::CalendarDate today = program.console.clock.Today();
  const std::string slot = records::HistorySlotOf(today);
  const std::string isoDate = platform::IsoDate(today);
  FirstFailure failure(files);
  const bool dayFirst = DayFirst(program);

  // The log's rows of today.
  WorkLogOfDay day;
  {
    const int number = files.FreeNumber();
    if (files.Open(number, LogPath(program), platform::OpenMode::Input)) {
      int64_t length = 0;
      if (files.Length(number, length)) day = ReadOpenLog(files, number, length, isoDate, dayFirst);
      files.Close(number);
    }
  }
  if (!day.readable) return {};

  // Every live record: dated today, logged today, or both.
  std::vector<Application> unlogged;
  std::vector<records::NumberedBytes> undated;
  // What a stop left of the log's last row, inside its last cell.
  std::string restOfLastRow;
  std::vector<uint8_t> block;
  for (int first = 1; first <= store.recordCount; first += RecordsPerBlock) {
    const int inBlock = std::min(RecordsPerBlock, store.recordCount - first + 1);
    block.assign(static_cast<std::size_t>(inBlock) * records::RecordLength, 0);
    if (!files.ReadAt(records::EmployerFileNumber, int64_t{first - 1} * records::RecordLength,
                      block))
      return {};
    for (int k = 0; k < inBlock; ++k) {
      const auto bytes = std::span<const uint8_t, records::RecordLength>(
          block.data() + static_cast<std::size_t>(k) * records::RecordLength,
          records::RecordLength);
      if (bytes[0] == static_cast<uint8_t>(records::DeletedMark)) continue;
      Application application{static_cast<int16_t>(first + k), records::DecodeEmployer(bytes), {}};
      if (application.number == day.unendedNumber) {
        if (std::optional<records::ContactDetails> contact =
                records::ReadContact(store, application.number, application.record))
          application.contact = std::move(*contact);
        restOfLastRow = RestOfUnendedRow(day, application);
        application.contact = {};
      }
      const bool dated = records::HistoryHolds(application.record, slot);
      const bool logged = !day.keys.empty() && LoggedOnTheDay(day, application);
      if (dated && !logged) unlogged.push_back(std::move(application));
      if (logged && !dated) {
        records::PutInHistory(application.record, slot);
        undated.push_back({application.number, records::EncodeEmployer(application.record)});
      }
    }
  }
  std::vector<std::string> lines;
  // The row is finished before anything else is appended: a short cell is
  // never kept, and a row of today counts as logged (its key was read).
  if (!restOfLastRow.empty() &&
      FinishUnendedRow(files, files.FreeNumber(), LogPath(program), day.wholeLength, restOfLastRow))
    lines.push_back("worklog.csv ended in part of a row, which a stop left; finished");
  const records::ChangedPart histories{records::HistoryOffset, records::HistoryWidth};
  if (!undated.empty() && records::WriteEmployers(store, undated, histories) && failure.code == 0) {
    lines.push_back(std::to_string(undated.size()) +
                    " sent today and logged had no date in their history yet; dated now");
  }
  if (!unlogged.empty()) {
    const WorkLogWrite log =
        AppendWorkLog(files, files.FreeNumber(), LogPath(program), isoDate, unlogged, dayFirst);
    if (log.cutPartialRow)
      lines.push_back("worklog.csv ended in part of a row, which a stop left; removed");
    if (log.result == WorkLogWrite::Result::Done && log.rowsAdded > 0) {
      lines.push_back(std::to_string(log.rowsAdded) +
                      " dated today had no row in worklog.csv yet; logged now");
    }
  }
  return lines;
}

}  // namespace app
