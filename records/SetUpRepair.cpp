// SPDX-License-Identifier: MIT
// RepairAtSetUp (see SetUpRepair.h).
#include "records/SetUpRepair.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/FileKind.h"
#include "records/IndexFiles.h"

namespace records {

namespace {

// Records read from "employer.dat" at a time.
constexpr int RecordsPerBlock = 512;
// A record's index file, as a position in AllIndexPlaces(); -1 for none.
constexpr int NoPlace = -1;

int PlacePosition(const std::vector<IndexPlace>& places, std::optional<IndexPlace> place) {
  if (!place) return NoPlace;
  auto found = std::find(places.begin(), places.end(), *place);
  return found == places.end() ? NoPlace : static_cast<int>(found - places.begin());
}

}  // namespace

SetUpRepairs RepairAtSetUp(EmployerStore& store) {
  SetUpRepairs repairs;
  platform::FileTable& files = store.files;
  const int count = store.recordCount;
  const std::vector<IndexPlace> places = AllIndexPlaces();

  // Record n's index file and deleted mark (index 0 unused).
  std::vector<int> placeOf(static_cast<std::size_t>(count) + 1, NoPlace);
  std::vector<bool> marked(static_cast<std::size_t>(count) + 1, false);
  std::vector<uint8_t> block;
  for (int first = 1; first <= count; first += RecordsPerBlock) {
    const int inBlock = std::min(RecordsPerBlock, count - first + 1);
    block.assign(static_cast<std::size_t>(inBlock) * RecordLength, 0);
    if (!files.ReadAt(EmployerFileNumber, int64_t{first - 1} * RecordLength, block)) return repairs;
    for (int k = 0; k < inBlock; ++k) {
      const uint8_t* bytes = block.data() + static_cast<std::size_t>(k) * RecordLength;
      const char code = static_cast<char>(bytes[0]);
      const int16_t week = GetInt16(bytes + 1);
      const auto n = static_cast<std::size_t>(first + k);
      marked[n] = code == DeletedMark;
      placeOf[n] = PlacePosition(places, IndexPlaceOf(code, week));
    }
  }

  // The deleted list: stale entries out, unlisted marks in.
  std::vector<bool> listed(static_cast<std::size_t>(count) + 1, false);
  std::vector<int16_t> kept;
  kept.reserve(store.deletedList.size());
  for (int16_t n : store.deletedList) {
    if (n >= 1 && n <= count && marked[static_cast<std::size_t>(n)] &&
        !listed[static_cast<std::size_t>(n)]) {
      listed[static_cast<std::size_t>(n)] = true;
      kept.push_back(n);
    } else {
      ++repairs.staleDeletedEntries;
    }
  }
  for (int n = 1; n <= count; ++n) {
    if (marked[static_cast<std::size_t>(n)] && !listed[static_cast<std::size_t>(n)]) {
      kept.push_back(static_cast<int16_t>(n));
      ++repairs.unlistedDeletedRecords;
    }
  }
  store.deletedList = std::move(kept);

  // Which live records the index file of their own code and week names.
  std::vector<bool> named(static_cast<std::size_t>(count) + 1, false);
  std::vector<bool> usable(places.size(), true);
  for (std::size_t p = 0; p < places.size(); ++p) {
    const std::string name = IndexFileName(store.dataPrefix, places[p].kind, places[p].week);
    const platform::FileKind kind = platform::FileKindOf(name);
    if (kind == platform::FileKind::Missing) continue;
    if (kind != platform::FileKind::Regular ||
        !files.Open(IndexFileNumber, name, platform::OpenMode::Input)) {
      usable[p] = false;
      continue;
    }
    const int position = static_cast<int>(p);
    int64_t length = 0;
    files.Length(IndexFileNumber, length);
    ForEachIndexEntry(files, IndexFileNumber, [&](int16_t n) {
      if (n >= 1 && n <= count && placeOf[static_cast<std::size_t>(n)] == position) {
        named[static_cast<std::size_t>(n)] = true;
      }
    });
    files.Close(IndexFileNumber);
    // A stray last byte (an append cut short) is half a number: it goes
    // before anything is appended after it.
    if (length % 2 != 0) {
      const std::string shown = IndexFileName("", places[p].kind, places[p].week);
      if (CutHalfEntry(files, name)) {
        repairs.notices.push_back(shown + " had half an entry at its end; removed");
      } else {
        repairs.notices.push_back(shown + " has half an entry at its end and cannot be written");
        usable[p] = false;
      }
    }
  }
  std::vector<std::vector<int16_t>> missing(places.size());
  for (int n = 1; n <= count; ++n) {
    const int position = placeOf[static_cast<std::size_t>(n)];
    if (position == NoPlace || named[static_cast<std::size_t>(n)]) continue;
    missing[static_cast<std::size_t>(position)].push_back(static_cast<int16_t>(n));
  }
  for (std::size_t p = 0; p < places.size(); ++p) {
    if (missing[p].empty()) continue;
    const std::string shown = IndexFileName("", places[p].kind, places[p].week);
    const std::size_t left = missing[p].size();
    if (usable[p] && AppendIndexEntriesQuietly(store, places[p], missing[p])) {
      repairs.unindexedRecords += static_cast<int>(left);
      continue;
    }
    // The set-up goes on: the employers stay unfiled, and are named again
    // at every start until the file can be written.
    repairs.unfiledRecords += static_cast<int>(left);
    repairs.notices.push_back(
        shown + " cannot be written: " +
        (left == 1 ? std::string("1 employer is") : std::to_string(left) + " employers are") +
        " not filed under it until it can be");
  }
  return repairs;
}

}  // namespace records
