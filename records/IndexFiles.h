// SPDX-License-Identifier: MIT
// The extraction index files: binary lists of record numbers, each entry two
// bytes, signed 16-bit, low byte first; no header, no separator, no end mark.
//   "local. 1" .. "local. 5"       local employers of each cycle week
//   "distant. 1" .. "distant. 13"  distant employers of each week of the quarter
//   "agency", "contract.or"        agencies and contractors
// Files are only ever appended to; a file exists once a number was appended.
// A file of odd length (an append cut short) loses its stray last byte
// before the next append to it: appended numbers always stand whole.
// A new record's number is appended to its file as soon as the record is
// written (AppendIndexEntry); the loader collects the numbers of a batch of
// records in the pending lists and appends them together.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "platform/Files.h"
#include "records/EmployerRecord.h"
#include "records/ExtractionCodes.h"

namespace records {

struct EmployerStore;

enum class IndexKind { LocalIndex, DistantIndex, AgencyIndex, ContractorIndex };

// The file number under which an index file is opened for a moment.
constexpr int IndexFileNumber = 2;

struct PendingIndexLists {
  std::array<std::vector<int16_t>, LocalWeeks> local;      // cycle weeks 1..5
  std::array<std::vector<int16_t>, DistantWeeks> distant;  // weeks of the quarter 1..13
  std::vector<int16_t> agency;
  std::vector<int16_t> contractor;
  bool Empty() const;
};

// DataPrefix followed by the file's name: "local. 3", "distant. 12", "agency",
// "contract.or". The week is used for local and distant files only.
std::string IndexFileName(const std::string& dataPrefix, IndexKind kind, int week);

// One index file: its kind and, for a local or distant file, its week.
struct IndexWeek {
  IndexKind kind;
  int week;
  friend bool operator==(const IndexWeek&, const IndexWeek&) = default;
};

// The index file a record is filed under: its kind and, for local and
// distant employers, its week (0 for agencies and contractors).
using IndexPlace = IndexWeek;

// The index file of a record's own code and week; none for a deleted
// record, an unknown code or a week outside its kind's range.
std::optional<IndexPlace> IndexPlaceOf(const EmployerRecord& record);
std::optional<IndexPlace> IndexPlaceOf(char code, int16_t week);

// Every index file, local weeks 1..5, distant weeks 1..13, agencies,
// contractors.
std::vector<IndexPlace> AllIndexPlaces();

// Appends record number n to the index file of the record's code and week
// (one open, one write of two bytes, one close). A record that belongs in no
// index file is not appended.
void AppendIndexEntry(const EmployerStore& store, int16_t n, const EmployerRecord& record);

// Appends the numbers of `numbers` to the index file at `place`, in order.
void AppendIndexEntries(const EmployerStore& store, IndexPlace place,
                        const std::vector<int16_t>& numbers);

// AppendIndexEntries for the set-up's repair, which goes on whatever
// happens: nothing is reported (the handler is not asked) and nothing is
// written when the file cannot be opened. False when any was not written.
bool AppendIndexEntriesQuietly(const EmployerStore& store, IndexPlace place,
                               const std::vector<int16_t>& numbers);

// Cuts the stray last byte of the index file `name` when its length is
// odd (half a number, left by an append cut short). Reports nothing; false
// when the file could not be written.
bool CutHalfEntry(platform::FileTable& files, const std::string& name);

// The number of bytes an index file is read in at a time.
constexpr int IndexBlockBytes = 65536;

// The largest index file the program takes (set-up refuses a larger one):
// far beyond the two bytes of each of the 32,767 records an index file can
// hold.
inline constexpr long long LargestIndexFile = 64LL * 1024 * 1024;

// Calls `visit` with each entry of an index file opened for reading under
// `fileNumber`, in file order, reading the file in blocks of IndexBlockBytes
// (so a file of any size costs the same memory); an odd last byte is not an
// entry, and nothing after the first LargestIndexFile bytes is read (a file
// that grew beyond since set-up holds no more of the program's entries).
// False when a reading failed (the entries before it were visited).
bool ForEachIndexEntry(platform::FileTable& files, int fileNumber,
                       const std::function<void(int16_t)>& visit);

// As ForEachIndexEntry, the entries of each block handed over together.
bool ForEachIndexBlock(platform::FileTable& files, int fileNumber,
                       const std::function<void(std::span<const int16_t>)>& visit);

// Puts record number n on the list chosen by the record's code and week.
// A code or week that names no list is ignored.
void AddToPendingIndex(PendingIndexLists& lists, int16_t n, const EmployerRecord& record);

// Appends every non-empty list to its file (one file open at a time, each
// list in one write at the true end) and empties all lists.
void FlushPendingIndexLists(const EmployerStore& store, PendingIndexLists& lists);

// The entries of an index file opened for reading under `fileNumber`, in file
// order, all held at once (for files known to be small: the extraction run
// and set-up read with ForEachIndexEntry); an odd last byte is not an entry.
// False when the reading failed.
bool ReadIndexEntries(platform::FileTable& files, int fileNumber, std::vector<int16_t>& entries);

// Whether `record`, as it stands now, belongs in the index file of `kind`
// and `week`: code "L" and that cycle week for a local file, "D" and that
// week of the quarter for a distant file, "A" for the agency file and "C"
// for the contractor file. Index files only grow, so an entry stays when
// its record is deleted, its slot reused or its code or week changed; such
// an entry no longer counts.
bool BelongsIn(IndexKind kind, int week, const EmployerRecord& record);

// The index file that `record` belongs in; false for a record that belongs
// in none (deleted, another code, a week outside 1..5 or 1..13).
bool OwnIndexFile(const EmployerRecord& record, IndexWeek& file);

// The index files of a week's run, in the order they are extracted: the
// local file of the cycle week, the distant file of the week of the
// quarter, and in the first week of a quarter the contractor file
// (quarters 1 and 3) or the agency file (quarters 2 and 4).
std::vector<IndexWeek> IndexFilesOfTheWeek(const calendar::ScheduleNumbers& schedule);

// Appends record number n to the index file that `record` belongs in, at
// once, unless that file already names n (so a record whose code or week
// is changed back is not listed twice). Nothing for a record that belongs
// in no file. Failures go to the file table's handler. An index file that
// has grown larger than LargestIndexFile since set-up is not one of the
// program's: it is neither read nor appended to, and its name is returned
// ("" otherwise) for the user to be told.
std::string FileInOwnIndex(const EmployerStore& store, int16_t n, const EmployerRecord& record);

}  // namespace records
