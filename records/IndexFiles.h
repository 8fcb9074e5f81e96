// The extraction index files: binary lists of record numbers, each entry two
// bytes, signed 16-bit, low byte first; no header, no separator, no end mark.
//   "local. 1" .. "local. 5"       local employers of each cycle week
//   "distant. 1" .. "distant. 13"  distant employers of each week of the quarter
//   "agency", "contract.or"        agencies and contractors
// Files are only ever appended to; a file exists once a number was appended.
// The numbers of new records wait in the pending lists until they are
// appended together.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "records/EmployerRecord.h"

namespace records {

enum class IndexKind { LocalIndex, DistantIndex, AgencyIndex, ContractorIndex };

// The file number under which an index file is opened for a moment.
constexpr int IndexFileNumber = 2;

struct PendingIndexLists {
  std::array<std::vector<int16_t>, 5> local;     // cycle weeks 1..5
  std::array<std::vector<int16_t>, 13> distant;  // weeks of the quarter 1..13
  std::vector<int16_t> agency;
  std::vector<int16_t> contractor;
  bool Empty() const;
};

// DataPrefix followed by the file's name: "local. 3", "distant. 12", "agency",
// "contract.or". The week is used for local and distant files only.
std::string IndexFileName(const std::string& dataPrefix, IndexKind kind, int week);

// Puts record number n on the list chosen by the record's code and week.
// A code or week that names no list is ignored.
void AddToPendingIndex(PendingIndexLists& lists, int16_t n, const EmployerRecord& record);

// Appends every non-empty list to its file (one file open at a time, each
// list in one write at the true end) and empties all lists.
void FlushPendingIndexLists(platform::FileTable& files, const std::string& dataPrefix,
                            PendingIndexLists& lists);

// The entries of an index file opened for reading under `fileNumber`, in file
// order; an odd last byte is not an entry. False when the reading failed.
bool ReadIndexEntries(platform::FileTable& files, int fileNumber, std::vector<int16_t>& entries);

}  // namespace records
