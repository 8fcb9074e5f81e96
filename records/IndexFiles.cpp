// The extraction index files (layout at the top of IndexFiles.h) and the
// pending lists that collect the numbers of new records until Add mode ends.
#include "records/IndexFiles.h"

#include <algorithm>

#include "text/NumberText.h"

namespace records {

namespace {

constexpr int LocalWeeks = 5;
constexpr int DistantWeeks = 13;

// Appends one list to its file: open, one write of every number, close.
void AppendList(platform::FileTable& files, const std::string& name, const std::vector<int16_t>& list) {
  if (list.empty()) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(list.size() * 2);
  for (int16_t n : list) {
    const auto value = static_cast<uint16_t>(n);
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  // A failed opening that the handler went on from makes the write report
  // the file number that is not open.
  files.Open(IndexFileNumber, name, platform::OpenMode::Append);
  files.Write(IndexFileNumber, bytes);
  files.Close(IndexFileNumber);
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

void AddToPendingIndex(PendingIndexLists& lists, int16_t n, const EmployerRecord& record) {
  switch (record.code) {
    case 'L':
      if (record.week >= 1 && record.week <= LocalWeeks) lists.local[record.week - 1].push_back(n);
      break;
    case 'D':
      if (record.week >= 1 && record.week <= DistantWeeks) lists.distant[record.week - 1].push_back(n);
      break;
    case 'A': lists.agency.push_back(n); break;
    case 'C': lists.contractor.push_back(n); break;
    default: break;
  }
}

void FlushPendingIndexLists(platform::FileTable& files, const std::string& dataPrefix,
                            PendingIndexLists& lists) {
  for (int week = 1; week <= LocalWeeks; ++week) {
    AppendList(files, IndexFileName(dataPrefix, IndexKind::LocalIndex, week), lists.local[week - 1]);
  }
  for (int week = 1; week <= DistantWeeks; ++week) {
    AppendList(files, IndexFileName(dataPrefix, IndexKind::DistantIndex, week), lists.distant[week - 1]);
  }
  AppendList(files, IndexFileName(dataPrefix, IndexKind::AgencyIndex, 0), lists.agency);
  AppendList(files, IndexFileName(dataPrefix, IndexKind::ContractorIndex, 0), lists.contractor);
  // Every number is appended once, even where a failure was gone on from.
  for (auto& list : lists.local) list.clear();
  for (auto& list : lists.distant) list.clear();
  lists.agency.clear();
  lists.contractor.clear();
}

bool ReadIndexEntries(platform::FileTable& files, int fileNumber, std::vector<int16_t>& entries) {
  int64_t length = 0;
  if (!files.Length(fileNumber, length)) return false;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(length / 2 * 2));
  if (!files.ReadAt(fileNumber, 0, bytes)) return false;
  std::vector<int16_t> read;
  read.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    read.push_back(static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
  }
  entries = std::move(read);
  return true;
}

bool BelongsIn(IndexKind kind, int week, const EmployerRecord& record) {
  IndexWeek own{};
  return OwnIndexFile(record, own) && own == IndexWeek{kind, week};
}

bool OwnIndexFile(const EmployerRecord& record, IndexWeek& file) {
  switch (record.code) {
    case 'L':
      if (record.week < 1 || record.week > LocalWeeks) return false;
      file = {IndexKind::LocalIndex, record.week};
      return true;
    case 'D':
      if (record.week < 1 || record.week > DistantWeeks) return false;
      file = {IndexKind::DistantIndex, record.week};
      return true;
    // The week of an agency or a contractor plays no part.
    case 'A': file = {IndexKind::AgencyIndex, 0}; return true;
    case 'C': file = {IndexKind::ContractorIndex, 0}; return true;
    default: return false;
  }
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

void FileInOwnIndex(platform::FileTable& files, const std::string& dataPrefix, int16_t n,
                    const EmployerRecord& record) {
  IndexWeek own{};
  if (!OwnIndexFile(record, own)) return;
  const std::string name = IndexFileName(dataPrefix, own.kind, own.week);
  // Opened to read and write so that a file not there yet is made rather
  // than reported missing; it is about to receive the number anyway.
  if (!files.Open(IndexFileNumber, name, platform::OpenMode::Random)) return;
  std::vector<int16_t> entries;
  const bool read = ReadIndexEntries(files, IndexFileNumber, entries);
  files.Close(IndexFileNumber);
  if (!read || std::find(entries.begin(), entries.end(), n) != entries.end()) return;
  AppendList(files, name, {n});
}

}  // namespace records
