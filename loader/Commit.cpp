// SPDX-License-Identifier: MIT
// Writing an import into the data files (see Commit.h).
#include "loader/Commit.h"

#include <algorithm>

#include "platform/ScopedFailureHandler.h"
#include "records/IndexFiles.h"

namespace loader {

namespace {

// Records written between two appends to the index files at the commit.
constexpr std::size_t CommitBatch = 256;

// Writes `text` to `path` as a file created afresh, put in place of an older
// one when it is closed.
bool WriteWholeFile(session::Session& session, const std::string& path, const std::string& text) {
  platform::FileTable& files = session.files;
  const int number = files.FreeNumber();
  if (!files.Open(number, path, platform::OpenMode::Output)) return false;
  // A program ended part way leaves the older file as it was.
  files.KeepOnlyWhenClosed(number);
  bool written = files.Write(number, text);
  // Closing puts the new file in place of an older one.
  return files.Close(number) && written;
}

}  // namespace

bool ReadStoredEmployers(records::EmployerStore& store, std::vector<StoredEmployer>& stored) {
  stored.clear();
  for (int n = 1; n <= store.recordCount; ++n) {
    StoredEmployer employer;
    employer.number = static_cast<int16_t>(n);
    if (!records::ReadEmployer(store, employer.number, employer.record)) return false;
    // A record is deleted when it carries the mark: a number on the deleted
    // list whose record does not is a live employer all the same.
    if (employer.record.code == records::DeletedMark) continue;
    stored.push_back(std::move(employer));
  }
  // Their contact details, with one read of "contacts.dat".
  std::vector<int16_t> numbers;
  std::vector<records::EmployerRecord> records;
  for (const StoredEmployer& employer : stored) {
    if (records::HeadFor(store.contacts, employer.number, records::OwnerCheck(employer.record)) ==
        nullptr)
      continue;
    numbers.push_back(employer.number);
    records.push_back(employer.record);
  }
  if (!numbers.empty()) {
    std::vector<std::optional<records::ContactDetails>> details =
        records::ReadContacts(store, numbers, records);
    std::size_t k = 0;
    for (StoredEmployer& employer : stored) {
      if (k < numbers.size() && employer.number == numbers[k]) {
        if (details[k]) employer.details = std::move(*details[k]);
        ++k;
      }
    }
  }
  return true;
}

namespace {

// Writes the contact details of the employers of plan entries first..last
// (to be written under `numbers`), with one change of "contacts.dat".
void WriteContactsOf(records::EmployerStore& store, const ImportPlan& plan,
                     const std::vector<int16_t>& numbers, std::size_t first, std::size_t last) {
  std::vector<records::ContactChange> changes;
  for (std::size_t k = first; k < last; ++k) {
    const LoadedEmployer& employer = plan.employers[k];
    if (employer.details.Empty()) continue;
    changes.push_back({numbers[k], records::OwnerCheck(employer.record), employer.details});
  }
  if (!changes.empty()) records::WriteContacts(store, changes);
}

}  // namespace

int FreeRecordNumbers(const records::EmployerStore& store) {
  return static_cast<int>(store.deletedList.size()) +
         std::max(0, records::HighestRecordNumber - static_cast<int>(store.recordCount));
}

bool WriteExport(session::Session& session, const std::string& path,
                 const std::vector<StoredEmployer>& employers) {
  return WriteWholeFile(session, path, ExportText(employers, session.console.clock.Today()));
}

bool WriteRefusedRows(session::Session& session, const std::string& path, const ImportPlan& plan) {
  return WriteWholeFile(session, path, RefusedRowsText(plan));
}

CommitOutcome CommitImport(session::Session& session, const ImportPlan& plan) {
  CommitOutcome outcome;
  records::EmployerStore& store = session.store;
  const std::vector<int16_t> listBefore = store.deletedList;

  platform::FailureWatch failures(session.files);
  // Numbers up to here are slots reused in place.
  const int16_t slotsBefore = store.recordCount;
  std::vector<int16_t> numbers;
  numbers.reserve(plan.employers.size());
  // Numbers are taken as Add takes them. The set-up of the data files has
  // already dropped every list entry whose slot holds a live record, so a
  // number taken from the list is a free slot.
  for (std::size_t k = 0; k < plan.employers.size(); ++k) {
    const int16_t n = records::NextRecordNumber(store);
    if (n < 1) break;
    records::TakeRecordNumber(store);
    numbers.push_back(n);
  }
  // The list without the numbers taken goes to disk before any record is
  // written, so that no later Add can take a slot that now holds an employer.
  // A list that could not be written stops the commit before anything else
  // is written.
  // The records go out in batches, each batch's numbers appended to their
  // index files right after it: a stop loses the index entries of one batch
  // at most, and the next set-up files those records (records/SetUpRepair).
  try {
    if (store.deletedList != listBefore) records::SaveDeletedList(store);
    if (failures.Failed()) {
      records::CloseEmployerFile(store);
      return outcome;
    }
    // The reused slots (taken first) are written in place, a batch at a
    // time through the journal (whole against a stop); the new records
    // after the end one by one, a stop leaving at most a partial last one,
    // which set-up cuts back.
    // Each batch's contact details go first, under the records as they are
    // to be: a stop before a record is written leaves its details in a slot
    // that holds a deleted record or none, which set-up clears, so an
    // employer is never written without its details.
    std::vector<records::NumberedBytes> batch;
    std::size_t detailsUpTo = 0;
    for (std::size_t k = 0; k < numbers.size();) {
      std::size_t end = k + 1;
      if (numbers[k] <= slotsBefore) {
        while (end < numbers.size() && end - k < CommitBatch && numbers[end] <= slotsBefore) ++end;
      }
      if (end > detailsUpTo) {
        const std::size_t upTo = std::min(numbers.size(), std::max(end, detailsUpTo + CommitBatch));
        WriteContactsOf(store, plan, numbers, detailsUpTo, upTo);
        detailsUpTo = upTo;
      }
      if (numbers[k] <= slotsBefore) {
        batch.clear();
        for (std::size_t j = k; j < end; ++j)
          batch.push_back({numbers[j], records::EncodeEmployer(plan.employers[j].record)});
        if (!records::WriteEmployers(store, batch)) break;
      } else if (!records::WriteEmployer(store, numbers[k], plan.employers[k].record)) {
        break;
      }
      for (; k < end; ++k) {
        outcome.numbers.push_back(numbers[k]);
        records::AddToPendingIndex(session.pending, numbers[k], plan.employers[k].record);
        if (outcome.numbers.size() % CommitBatch == 0) {
          records::FlushPendingIndexLists(session.store, session.pending);
        }
      }
    }
    records::FlushPendingIndexLists(session.store, session.pending);
    records::CloseEmployerFile(store);
  } catch (const session::ProgramEnd& end) {
    // The error handler ended the program (a full disk): the files are
    // closed; what was written is told before the program ends.
    session::CloseAfterEnd(session.files);
    outcome.ended = true;
    outcome.endStatus = end.status;
    session.pending = {};
    return outcome;
  }
  outcome.complete = outcome.numbers.size() == plan.employers.size() && !failures.Failed();
  return outcome;
}

}  // namespace loader
