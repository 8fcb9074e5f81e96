// SPDX-License-Identifier: MIT
// "employer.dat" and "deleted.rec".
//
// employer.dat: no header; record n (n >= 1) occupies bytes (n-1)*343 to
// n*343-1 (see EmployerRecord.h). RecordCount is the length / 343 rounded to
// the nearest (a partial last record of 172 bytes or more counts).
//
// deleted.rec: text lines ending in CR LF, each a number in number text (a
// sign position, the digits, one blank): first the count, then the entries
// in list order. An empty list is the five bytes " 0 " CR LF. The file is
// replaced as a whole (new file, flushed, renamed over the old one).
//
// Every failure goes to the file table's handler (platform/Files.h); the
// operations here report nothing themselves.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "platform/Files.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"

namespace records {

// The file number under which "employer.dat" stays open.
constexpr int EmployerFileNumber = 1;
// The highest record number: numbers are signed 16-bit values.
constexpr int16_t HighestRecordNumber = 32767;

struct EmployerStore {
  EmployerStore(platform::FileTable& files, std::string dataPrefix)
      : files(files), dataPrefix(std::move(dataPrefix)) {}
  platform::FileTable& files;
  std::string dataPrefix;
  int16_t recordCount = 0;
  // Free record numbers, last in first out.
  std::vector<int16_t> deletedList;
  // The heads of "contacts.dat" (ContactDetails.h), read at set-up.
  ContactHeads contacts;
};

// Opens DataPrefix + "employer.dat" for reading and writing (created when
// absent, locked against a second copy of the program) and sets recordCount.
void OpenEmployerFile(EmployerStore& store);

// Sets recordCount from the length of the open "employer.dat".
void SetRecordCount(EmployerStore& store);

// Reads record n; bytes beyond the end of the file read as 0. n below 1 is
// code 63. Returns false (record untouched) when the read failed.
bool ReadEmployer(EmployerStore& store, int16_t n, EmployerRecord& record);

// Reads records as ReadEmployer would, for a run through a known list of
// numbers (an index file's entries): records that follow one another in the
// list, each after the one before it in the file and less than a page from
// it, are read together with one positioned read (at most 64 KiB), and
// then taken from memory. Should such a read fail, its records are read
// one by one, each failure going to the handler as ReadEmployer's would.
// Meant for a stretch in which nothing writes the file; the list must
// outlive the reader.
class EmployerReader {
 public:
  EmployerReader(EmployerStore& store, std::span<const int16_t> numbers);
  // Record n, as ReadEmployer(store, n, record). The numbers are asked for
  // in the list's order; any may be passed over, and a number not on the
  // list ahead is read on its own.
  bool Read(int16_t n, EmployerRecord& record);

 private:
  EmployerStore& store_;
  std::span<const int16_t> numbers_;
  std::size_t next_ = 0;  // where in the list the next span may start
  int16_t spanFirst_ = 0, spanLast_ = -1;
  bool spanRead_ = false;
  std::vector<uint8_t> span_;
};

// Writes record n with one positioned write of 343 bytes. n below 1 is 63.
// A record that replaces bytes of the file goes through the journal
// (records/Journal.h) and is flushed to disk: whole against a stop at any
// moment. A new record after the end is written as it is: a stop leaves at
// most part of it, which set-up cuts back.
bool WriteEmployer(EmployerStore& store, int16_t n, const EmployerRecord& record);

// A record's number and the bytes it is to hold.
struct NumberedBytes {
  int16_t number = 0;
  RecordBytes bytes{};
};

// Writes each record as WriteEmployer would, in the order given, the file
// left as those writes one after the other would leave it. Records that
// follow one another in the file less than a page apart go out together:
// what lies between them is read, the records put in, and the whole written
// back with one positioned write (at most 64 KiB), which a failure takes
// back whole. When any replaces bytes of the file, all of them go through
// the journal as one entry and are flushed to disk. A number below 1 is 63.
// Returns false when any was not written.
// `changed`, when given, is the part of each record that differs from what
// the file holds (the weekly run changes only the history): only that part
// goes into the journal, the rest being the same bytes old and new.
struct ChangedPart {
  std::size_t first = 0;
  std::size_t length = RecordLength;
};
bool WriteEmployers(EmployerStore& store, std::span<const NumberedBytes> records,
                    ChangedPart changed = {});

// A new record: code "L", week = cycleWeek, every text blank.
void NewEmployer(EmployerRecord& record, const calendar::ScheduleNumbers& schedule);

// The number a new record will get: the last free number, else recordCount + 1.
int16_t NextRecordNumber(const EmployerStore& store);

// Commits the number NextRecordNumber gave (after the record was written).
void TakeRecordNumber(EmployerStore& store);

bool IsDeleted(const EmployerStore& store, int16_t n);

// Marks record n deleted (code "\", week 0), writes it, puts n on the list,
// and clears its slot of "contacts.dat" (its details, results, status and
// follow-up), so a new record in the slot starts with none.
void MarkDeleted(EmployerStore& store, int16_t n, EmployerRecord& record);

// Reads DataPrefix + "deleted.rec" into the deleted list, in time linear in
// the list: entries that are no record number and repeated ones are left
// out; a count beyond 32767 is cut there (one 62 "input past end of file");
// only the first 4 MiB of a damaged, larger file are read.
void LoadDeletedList(EmployerStore& store);

// Writes DataPrefix + "deleted.rec" afresh from the deleted list.
void SaveDeletedList(EmployerStore& store);

// The bytes of "deleted.rec" for a list.
std::string DeletedListText(const std::vector<int16_t>& list);

// Flushes the records written so far to disk; "employer.dat" stays open.
void FlushEmployerFile(EmployerStore& store);

// Closes "employer.dat" (flushed to disk).
void CloseEmployerFile(EmployerStore& store);

}  // namespace records
