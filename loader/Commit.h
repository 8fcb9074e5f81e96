// SPDX-License-Identifier: MIT
// The commit of an import: the employers already in the data files, the
// writing of the planned employers with their index entries and the
// deleted list, and the refused rows file and the export as whole files.
//
// The import is planned completely before anything is written; the commit
// then writes in an order that a stop at any moment leaves sound: first
// "deleted.rec" without the reused numbers (replaced as a whole), then the
// records in batches, each batch's index entries right after it (set-up
// files the records of a batch whose entries a stop cut off), then the
// batch's contact details with one whole change of "contacts.dat" (a stop
// before it leaves those employers without details, nothing torn).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loader/ImportPlan.h"
#include "records/EmployerFile.h"
#include "session/Session.h"

namespace loader {

// Reads the employers of the open "employer.dat" that are not deleted, with
// their contact details: a
// record is deleted when it carries the DeletedMark (a number on the deleted
// list whose record does not is a live employer). Returns false when a
// record could not be read (the error handler has reported it); reading
// stops there.
bool ReadStoredEmployers(records::EmployerStore& store, std::vector<StoredEmployer>& stored);

// How many new records the file can still take: the free numbers on the
// deleted list and those above recordCount up to 32767.
int FreeRecordNumbers(const records::EmployerStore& store);

// Writes the refused rows file, replacing an older one as a whole. Failures
// go to the error handler; false when the file was not written.
bool WriteRefusedRows(session::Session& session, const std::string& path, const ImportPlan& plan);

// Writes the export to `path` (created afresh, put in place of an older
// file only once it is complete). Failures go to the file table's handler;
// false when the file was not written.
bool WriteExport(session::Session& session, const std::string& path,
                 const std::vector<StoredEmployer>& employers);

struct CommitOutcome {
  // The record numbers given to the employers written, in plan order.
  std::vector<int16_t> numbers;
  // True when every employer of the plan was written with its index entry
  // and "deleted.rec" is up to date.
  bool complete = false;
  // True when the error handler ended the program during the writing (the
  // files are closed then); endStatus is the status it ended with.
  bool ended = false;
  int endStatus = 0;
};

// Writes the planned employers into the data files, which must be set up by
// records::SetUpDataFiles ("employer.dat" open, the deleted list loaded and
// rid of entries whose slot holds a live record): each takes a number as Add
// does (NextRecordNumber, TakeRecordNumber: free numbers last in, first out,
// then recordCount + 1). "deleted.rec" is written first, only when numbers
// were taken from it; then the records (the reused slots in batches of
// CommitBatch through the journal, the new ones after the end one by one),
// every CommitBatch of them followed by the appending of their numbers to
// the index files. Failures go to the
// error handler: when "deleted.rec" cannot be written nothing else is; when
// a record cannot be written the ones after it are not, and only the records
// written get index entries. When the
// handler ends the program (a full disk) the outcome says so (`ended`) and
// holds the records written so far, instead of the end unwinding past the
// caller. Leaves "employer.dat" closed.
CommitOutcome CommitImport(session::Session& session, const ImportPlan& plan);

}  // namespace loader
