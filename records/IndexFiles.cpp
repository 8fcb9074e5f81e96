// SPDX-License-Identifier: MIT
// The extraction index files (layout at the top of IndexFiles.h) and the
// pending lists that collect the numbers of a batch of new records.
#include "records/IndexFiles.h"

#include <algorithm>

#include "platform/ScopedFailureHandler.h"
#include "records/EmployerFile.h"
#include "text/NumberText.h"

namespace records {

namespace {

// Cuts the stray last byte of the index file open under IndexFileNumber
// (for appending), if it has one: the numbers after it stay whole.
void CutOpenHalfEntry(platform::FileTable& files) {
  int64_t length = 0;
  if (files.Length(IndexFileNumber, length) && length % 2 != 0)
    files.Truncate(IndexFileNumber, length - 1);
}

// Appends one list to its file: open, one write of every number, close.
// Returns whether all of it was written.
bool AppendList(platform::FileTable& files, const std::string& name,
                const std::vector<int16_t>& list) {
  if (list.empty()) return true;
  std::vector<uint8_t> bytes(list.size() * 2);
  for (std::size_t i = 0; i < list.size(); ++i) PutInt16(&bytes[2 * i], list[i]);
  // A failed opening that the handler went on from makes the write report
  // the file number that is not open.
  const bool opened = files.Open(IndexFileNumber, name, platform::OpenMode::Append);
  if (opened) CutOpenHalfEntry(files);
  const bool written = files.Write(IndexFileNumber, bytes);
  const bool closed = files.Close(IndexFileNumber);
  return opened && written && closed;
}

}  // namespace

bool PendingIndexLists::Empty() const {
  auto empty = [](const std::vector<int16_t>& list) { return list.empty(); };
  return std::all_of(local.begin(), local.end(), empty) &&
         std::all_of(distant.begin(), distant.end(), empty) && agency.empty() && contractor.empty();
}

std::string IndexFileName(const std::string& dataPrefix, IndexKind kind, int week) {
  switch (kind) {
    case IndexKind::LocalIndex: return dataPrefix + "local." + text::FileNumberText(week);
    case IndexKind::DistantIndex: return dataPrefix + "distant." + text::FileNumberText(week);
    case IndexKind::AgencyIndex: return dataPrefix + "agency";
    case IndexKind::ContractorIndex: return dataPrefix + "contract.or";
  }
  return dataPrefix;
}

std::optional<IndexPlace> IndexPlaceOf(const EmployerRecord& record) {
  return IndexPlaceOf(record.code, record.week);
}

std::vector<IndexPlace> AllIndexPlaces() {
  std::vector<IndexPlace> places;
  for (int week = 1; week <= LocalWeeks; ++week) places.push_back({IndexKind::LocalIndex, week});
  for (int week = 1; week <= DistantWeeks; ++week)
    places.push_back({IndexKind::DistantIndex, week});
  places.push_back({IndexKind::AgencyIndex, 0});
  places.push_back({IndexKind::ContractorIndex, 0});
  return places;
}

std::optional<IndexPlace> IndexPlaceOf(char code, int16_t week) {
  switch (code) {
    case LocalCode:
      if (week >= 1 && week <= LocalWeeks) return IndexPlace{IndexKind::LocalIndex, week};
      return std::nullopt;
    case DistantCode:
      if (week >= 1 && week <= DistantWeeks) return IndexPlace{IndexKind::DistantIndex, week};
      return std::nullopt;
    case AgencyCode: return IndexPlace{IndexKind::AgencyIndex, 0};
    case ContractorCode: return IndexPlace{IndexKind::ContractorIndex, 0};
    default: return std::nullopt;
  }
}

void AppendIndexEntries(const EmployerStore& store, IndexPlace place,
                        const std::vector<int16_t>& numbers) {
  AppendList(store.files, IndexFileName(store.dataPrefix, place.kind, place.week), numbers);
}

bool AppendIndexEntriesQuietly(const EmployerStore& store, IndexPlace place,
                               const std::vector<int16_t>& numbers) {
  platform::FileTable& files = store.files;
  bool failed = false;
  platform::ScopedFailureHandler quiet(files, [&failed](platform::ErrorCode) {
    failed = true;
    return platform::ErrorAction::ContinueNext;
  });
  return AppendList(files, IndexFileName(store.dataPrefix, place.kind, place.week), numbers) &&
         !failed;
}

bool CutHalfEntry(platform::FileTable& files, const std::string& name) {
  bool failed = false;
  platform::ScopedFailureHandler quiet(files, [&failed](platform::ErrorCode) {
    failed = true;
    return platform::ErrorAction::ContinueNext;
  });
  if (!files.Open(IndexFileNumber, name, platform::OpenMode::Append)) return false;
  CutOpenHalfEntry(files);
  files.Close(IndexFileNumber);
  return !failed;
}

void AppendIndexEntry(const EmployerStore& store, int16_t n, const EmployerRecord& record) {
  if (std::optional<IndexPlace> place = IndexPlaceOf(record))
    AppendIndexEntries(store, *place, {n});
}

void AddToPendingIndex(PendingIndexLists& lists, int16_t n, const EmployerRecord& record) {
  std::optional<IndexPlace> place = IndexPlaceOf(record);
  if (!place) return;
  switch (place->kind) {
    case IndexKind::LocalIndex: lists.local[place->week - 1].push_back(n); break;
    case IndexKind::DistantIndex: lists.distant[place->week - 1].push_back(n); break;
    case IndexKind::AgencyIndex: lists.agency.push_back(n); break;
    case IndexKind::ContractorIndex: lists.contractor.push_back(n); break;
  }
}

void FlushPendingIndexLists(const EmployerStore& store, PendingIndexLists& lists) {
  platform::FileTable& files = store.files;
  const std::string& dataPrefix = store.dataPrefix;
  for (int week = 1; week <= LocalWeeks; ++week) {
    AppendList(files, IndexFileName(dataPrefix, IndexKind::LocalIndex, week),
               lists.local[week - 1]);
  }
  for (int week = 1; week <= DistantWeeks; ++week) {
    AppendList(files, IndexFileName(dataPrefix, IndexKind::DistantIndex, week),
               lists.distant[week - 1]);
  }
  AppendList(files, IndexFileName(dataPrefix, IndexKind::AgencyIndex, 0), lists.agency);
  AppendList(files, IndexFileName(dataPrefix, IndexKind::ContractorIndex, 0), lists.contractor);
  // Every number is appended once, even where a failure was gone on from.
  for (auto& list : lists.local) list.clear();
  for (auto& list : lists.distant) list.clear();
  lists.agency.clear();
  lists.contractor.clear();
}

namespace {

// Hands the entries of each block of the open index file to `visit` until
// it returns false. False when a reading failed.
template <typename Visit>
bool ScanIndexBlocks(platform::FileTable& files, int fileNumber, const Visit& visit) {
  int64_t length = 0;
  if (!files.Length(fileNumber, length)) return false;
  const int64_t end = std::min<int64_t>(length, LargestIndexFile) / 2 * 2;
  std::vector<uint8_t> block;
  std::vector<int16_t> entries;
  for (int64_t offset = 0; offset < end; offset += IndexBlockBytes) {
    block.resize(static_cast<std::size_t>(std::min<int64_t>(IndexBlockBytes, end - offset)));
    if (!files.ReadAt(fileNumber, offset, block)) return false;
    entries.clear();
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) entries.push_back(GetInt16(&block[i]));
    if (!visit(std::span<const int16_t>(entries))) break;
  }
  return true;
}

}  // namespace

bool ForEachIndexBlock(platform::FileTable& files, int fileNumber,
                       const std::function<void(std::span<const int16_t>)>& visit) {
  return ScanIndexBlocks(files, fileNumber, [&visit](std::span<const int16_t> entries) {
    visit(entries);
    return true;
  });
}

bool ForEachIndexEntry(platform::FileTable& files, int fileNumber,
                       const std::function<void(int16_t)>& visit) {
  return ForEachIndexBlock(files, fileNumber, [&visit](std::span<const int16_t> entries) {
    for (int16_t entry : entries) visit(entry);
  });
}

bool ReadIndexEntries(platform::FileTable& files, int fileNumber, std::vector<int16_t>& entries) {
  std::vector<int16_t> read;
  if (!ForEachIndexEntry(files, fileNumber, [&read](int16_t n) { read.push_back(n); }))
    return false;
  entries = std::move(read);
  return true;
}

bool BelongsIn(IndexKind kind, int week, const EmployerRecord& record) {
  IndexWeek own{};
  return OwnIndexFile(record, own) && own == IndexWeek{kind, week};
}

bool OwnIndexFile(const EmployerRecord& record, IndexWeek& file) {
  const std::optional<IndexPlace> place = IndexPlaceOf(record);
  if (place) file = *place;
  return place.has_value();
}

std::vector<IndexWeek> IndexFilesOfTheWeek(const calendar::ScheduleNumbers& schedule) {
  std::vector<IndexWeek> files = {{IndexKind::LocalIndex, schedule.cycleWeek},
                                  {IndexKind::DistantIndex, schedule.weekOfQuarter}};
  if (schedule.weekOfQuarter == 1) {
    const int quarter = calendar::QuarterOfYear(schedule.weekOfYear);
    files.push_back({quarter % 2 == 1 ? IndexKind::ContractorIndex : IndexKind::AgencyIndex, 0});
  }
  return files;
}

std::string FileInOwnIndex(const EmployerStore& store, int16_t n, const EmployerRecord& record) {
  IndexWeek own{};
  if (!OwnIndexFile(record, own)) return "";
  platform::FileTable& files = store.files;
  const std::string name = IndexFileName(store.dataPrefix, own.kind, own.week);
  // Opened to read and write so that a file not there yet is made rather
  // than reported missing; it is about to receive the number anyway.
  if (!files.Open(IndexFileNumber, name, platform::OpenMode::Random)) return "";
  int64_t length = 0;
  if (files.Length(IndexFileNumber, length) && length > LargestIndexFile) {
    files.Close(IndexFileNumber);
    return name;
  }
  // Read block by block up to the number: a file of any size costs one
  // block of memory.
  bool named = false;
  const bool read =
      ScanIndexBlocks(files, IndexFileNumber, [n, &named](std::span<const int16_t> entries) {
        named = std::find(entries.begin(), entries.end(), n) != entries.end();
        return !named;
      });
  files.Close(IndexFileNumber);
  if (read && !named) AppendList(files, name, {n});
  return "";
}

}  // namespace records
