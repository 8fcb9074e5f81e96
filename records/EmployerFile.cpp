// SPDX-License-Identifier: MIT
// "employer.dat" and "deleted.rec" (layouts at the top of EmployerFile.h).
// "employer.dat" stays open under EmployerFileNumber from set-up to quit;
// "deleted.rec" is read once at set-up and written afresh at quit.
#include "records/EmployerFile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/Journal.h"
#include "text/NumberText.h"

namespace records {

namespace {

// How much of "deleted.rec" is read: a list of every record number takes
// about 300 KB.
constexpr int64_t DeletedListReadLimit = int64_t{4} << 20;

// Records read or written together (EmployerReader, WriteEmployers): at
// most this far apart (what lies between them is read, and written again as
// it is) and this much in one read or write.
constexpr int64_t JoinedGap = 4096;
constexpr int64_t JoinedSpan = 64 * 1024;

// The last of the records from `first` on (of `count`, the k-th numbered
// numberAt(k)) that go in one span with it: each after the one before it in
// the file and less than JoinedGap after it, all within JoinedSpan.
template <typename NumberAt>
std::size_t LastJoined(std::size_t first, std::size_t count, NumberAt numberAt) {
  const int64_t start = int64_t{numberAt(first) - 1} * RecordLength;
  std::size_t last = first;
  while (last + 1 < count) {
    const int16_t next = numberAt(last + 1);
    const int64_t at = int64_t{next - 1} * RecordLength;
    const int64_t end = int64_t{numberAt(last)} * RecordLength;
    if (next <= numberAt(last) || at - end >= JoinedGap || at + RecordLength - start > JoinedSpan)
      break;
    ++last;
  }
  return last;
}

// Reads the numbers of "deleted.rec" one by one. Blanks and line ends before
// a number are skipped; a number ends at a blank, a comma or a line end; the
// blanks after it and one comma or one line end (CR, LF or CR LF) are taken
// with it.
class NumberFields {
 public:
  explicit NumberFields(std::string_view text) : text_(text) {}

  // The next field's text; nothing at the end of the file.
  std::optional<std::string_view> Next() {
    while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    std::size_t start = pos_;
    while (pos_ < text_.size() && !EndsField(text_[pos_])) ++pos_;
    std::string_view field = text_.substr(start, pos_ - start);
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ < text_.size()) {
      if (text_[pos_] == ',') {
        ++pos_;
      } else if (text_[pos_] == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      } else if (text_[pos_] == '\n') {
        ++pos_;
      }
    }
    return field;
  }

 private:
  static bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool EndsField(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A free record number read from the file: a whole number in 1..32767.
std::optional<int16_t> RecordNumberOf(std::string_view field) {
  std::optional<double> value = text::ParseNumberAnswer(field);
  if (!value || field.empty()) return std::nullopt;
  if (*value != std::floor(*value) || *value < 1.0 || *value > HighestRecordNumber)
    return std::nullopt;
  return static_cast<int16_t>(*value);
}

}  // namespace

void OpenEmployerFile(EmployerStore& store) {
  platform::FileTable& files = store.files;
  if (!files.Open(EmployerFileNumber, store.dataPrefix + std::string(EmployerFileName),
                  platform::OpenMode::Random)) {
    return;
  }
  SetRecordCount(store);
}

void SetRecordCount(EmployerStore& store) {
  platform::FileTable& files = store.files;
  int64_t length = 0;
  if (!files.Length(EmployerFileNumber, length)) return;
  int64_t count = (length + RecordLength / 2) / RecordLength;
  store.recordCount = static_cast<int16_t>(std::min<int64_t>(count, HighestRecordNumber));
}

bool ReadEmployer(EmployerStore& store, int16_t n, EmployerRecord& record) {
  if (n < 1) {
    store.files.Fail(platform::Error::BadRecordNumber);
    return false;
  }
  RecordBytes bytes{};
  if (!store.files.ReadAt(EmployerFileNumber, int64_t{n - 1} * RecordLength, bytes)) return false;
  DecodeEmployerInto(bytes, record);
  return true;
}

EmployerReader::EmployerReader(EmployerStore& store, std::span<const int16_t> numbers)
    : store_(store), numbers_(numbers) {}

bool EmployerReader::Read(int16_t n, EmployerRecord& record) {
  if (n >= spanFirst_ && n <= spanLast_) {
    if (!spanRead_) return ReadEmployer(store_, n, record);
    const auto at = static_cast<std::size_t>(int64_t{n - spanFirst_} * RecordLength);
    DecodeEmployerInto(std::span<const uint8_t, RecordLength>(span_.data() + at, RecordLength),
                       record);
    return true;
  }
  // The span that starts here, found in the list where it goes on from the
  // last span.
  std::size_t first = next_;
  while (first < numbers_.size() && numbers_[first] != n) ++first;
  if (n < 1 || first == numbers_.size()) return ReadEmployer(store_, n, record);
  const std::size_t last =
      LastJoined(first, numbers_.size(), [this](std::size_t k) { return numbers_[k]; });
  spanFirst_ = n;
  spanLast_ = numbers_[last];
  next_ = last + 1;
  if (spanLast_ == spanFirst_) {
    spanRead_ = false;
    return ReadEmployer(store_, n, record);
  }
  span_.resize(static_cast<std::size_t>(int64_t{spanLast_ - spanFirst_ + 1} * RecordLength));
  {
    // A failure here is not reported: the span's records are then read
    // one by one, each failure reported as ReadEmployer's.
    platform::ScopedFailureHandler quiet(
        store_.files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
    spanRead_ =
        store_.files.ReadAt(EmployerFileNumber, int64_t{spanFirst_ - 1} * RecordLength, span_);
  }
  return Read(n, record);
}

namespace {

// Whether a write from `offset` on replaces bytes of "employer.dat" (it
// then goes through the journal) rather than only adding records after its
// end: a stop in an addition leaves at most a partial last record, which
// set-up cuts back.
bool ReplacesBytes(EmployerStore& store, int64_t offset) {
  int64_t length = 0;
  return !store.files.Length(EmployerFileNumber, length) || offset < length;
}

// WriteEmployers without the journal.
bool WriteInPlace(EmployerStore& store, std::span<const NumberedBytes> records) {
  bool all = true;
  std::vector<uint8_t> now, changed;
  std::size_t first = 0;
  while (first < records.size()) {
    if (records[first].number < 1) {
      store.files.Fail(platform::Error::BadRecordNumber);
      all = false;
      ++first;
      continue;
    }
    // The records that go with this one: each after the one before it in
    // the file and close to it.
    const int64_t start = int64_t{records[first].number - 1} * RecordLength;
    const std::size_t last =
        LastJoined(first, records.size(), [&records](std::size_t k) { return records[k].number; });
    const int64_t end = int64_t{records[last].number} * RecordLength;
    now.resize(static_cast<std::size_t>(end - start));
    if (last == first) {
      // Alone: the write reads back what it replaces itself.
      all = store.files.WriteAt(EmployerFileNumber, start, records[first].bytes) && all;
    } else if (!store.files.ReadAt(EmployerFileNumber, start, now)) {
      all = false;
    } else {
      changed = now;
      for (std::size_t k = first; k <= last; ++k) {
        const auto at =
            static_cast<std::size_t>(int64_t{records[k].number - 1} * RecordLength - start);
        std::copy(records[k].bytes.begin(), records[k].bytes.end(),
                  changed.begin() + static_cast<std::ptrdiff_t>(at));
      }
      all = store.files.WriteAt(EmployerFileNumber, start, changed, now) && all;
    }
    first = last + 1;
  }
  return all;
}

}  // namespace

bool WriteEmployer(EmployerStore& store, int16_t n, const EmployerRecord& record) {
  NumberedBytes one{n, EncodeEmployer(record)};
  return WriteEmployers(store, std::span<const NumberedBytes>(&one, 1));
}

namespace {

// The records in place and flushed to disk, their entry of the journal (if
// any) then marked done.
bool WriteAndFlush(EmployerStore& store, std::span<const NumberedBytes> records, bool journalled) {
  const bool all = WriteInPlace(store, records);
  const bool written = store.files.FlushToDisk(EmployerFileNumber) && all;
  if (journalled && written) EndJournalEntry(store.files, store.dataPrefix);
  return written;
}

// Where the journal cannot take the records' changed parts in one entry (a
// full disk keeps it from growing): they go through it in entries of at
// most `room` bytes, one after another, each whole against a stop (the
// entry flushed, its records in place and flushed, the entry marked done).
// What no entry can take (the journal cannot be written at all) is written
// in place all the same: the records need no new space, and a full disk
// must not stop them.
bool WriteInEntries(EmployerStore& store, std::span<const NumberedBytes> records, std::size_t first,
                    std::size_t length, int64_t room) {
  std::size_t done = 0;
  while (done < records.size()) {
    JournalEntry entry;
    std::size_t end = done;
    for (; end < records.size(); ++end) {
      if (records[end].number < 1) continue;
      if (entry.Pieces() > 0 &&
          static_cast<int64_t>(entry.LengthWith(EmployerFileName, length)) > room)
        break;
      const int64_t offset =
          int64_t{records[end].number - 1} * RecordLength + static_cast<int64_t>(first);
      entry.Add(EmployerFileName, offset,
                std::span<const uint8_t>(records[end].bytes).subspan(first, length));
    }
    if (!BeginJournalEntry(store.files, store.dataPrefix, entry)) break;
    if (!WriteAndFlush(store, records.subspan(done, end - done), true)) return false;
    done = end;
  }
  return done == records.size() || WriteAndFlush(store, records.subspan(done), false);
}

}  // namespace

bool WriteEmployers(EmployerStore& store, std::span<const NumberedBytes> records,
                    ChangedPart changed) {
  const std::size_t first = std::min<std::size_t>(changed.first, RecordLength);
  const std::size_t length = std::min<std::size_t>(changed.length, RecordLength - first);
  int16_t lowest = 0;
  for (const NumberedBytes& record : records) {
    if (record.number >= 1 && (lowest == 0 || record.number < lowest)) lowest = record.number;
  }
  if (lowest == 0 ||
      !ReplacesBytes(store, int64_t{lowest - 1} * RecordLength + static_cast<int64_t>(first))) {
    return WriteInPlace(store, records);
  }
  JournalEntry entry;
  for (const NumberedBytes& record : records) {
    if (record.number < 1) continue;
    const int64_t offset = int64_t{record.number - 1} * RecordLength + static_cast<int64_t>(first);
    entry.Add(EmployerFileName, offset,
              std::span<const uint8_t>(record.bytes).subspan(first, length));
  }
  if (BeginJournalEntry(store.files, store.dataPrefix, entry))
    return WriteAndFlush(store, records, true);
  return WriteInEntries(store, records, first, length,
                        JournalLength(store.files, store.dataPrefix));
}

void NewEmployer(EmployerRecord& record, const calendar::ScheduleNumbers& schedule) {
  record = EmployerRecord{};
  record.code = 'L';
  record.week = schedule.cycleWeek;
}

int16_t NextRecordNumber(const EmployerStore& store) {
  if (!store.deletedList.empty()) return store.deletedList.back();
  if (store.recordCount >= HighestRecordNumber) return 0;  // the file is full
  return static_cast<int16_t>(store.recordCount + 1);
}

void TakeRecordNumber(EmployerStore& store) {
  if (!store.deletedList.empty()) {
    store.deletedList.pop_back();
  } else if (store.recordCount < HighestRecordNumber) {
    ++store.recordCount;
  }
}

bool IsDeleted(const EmployerStore& store, int16_t n) {
  return std::find(store.deletedList.begin(), store.deletedList.end(), n) !=
         store.deletedList.end();
}

void MarkDeleted(EmployerStore& store, int16_t n, EmployerRecord& record) {
  // The record's details go with it. The deleted mark is written first: a
  // stop between the two writes leaves an entry of a deleted record, which
  // set-up's repair drops.
  const EmployerRecord owner = record;
  record.code = DeletedMark;
  record.week = 0;
  // A number goes on the list only when its record carries the mark, and only
  // once: otherwise a later new record would overwrite a live one, or two new
  // records would share one slot.
  if (!WriteEmployer(store, n, record)) return;
  if (!IsDeleted(store, n)) store.deletedList.push_back(n);
  ClearContact(store, n, owner);
}

void LoadDeletedList(EmployerStore& store) {
  platform::FileTable& files = store.files;
  const int number = files.FreeNumber();
  files.Open(number, store.dataPrefix + std::string(DeletedFileName), platform::OpenMode::Input);
  // Not open (the opening failed and the handler went on): the table reports
  // the bad file number, which ends the program.
  int64_t length = 0;
  if (!files.Length(number, length)) return;
  // A whole list takes far less than this; a longer file is damaged, and
  // only its beginning is read.
  std::vector<uint8_t> contents(static_cast<std::size_t>(std::min(length, DeletedListReadLimit)));
  if (!files.ReadAt(number, 0, contents)) {
    files.Close(number);
    return;
  }

  std::string_view text(reinterpret_cast<const char*>(contents.data()), contents.size());
  NumberFields fields(text);
  std::vector<int16_t> list;
  std::optional<std::string_view> countField = fields.Next();
  if (!countField) {
    files.Fail(platform::Error::InputPastEnd);
  } else {
    double count = text::RoundHalfEven(text::ReadNumber(*countField));
    // No list can be longer than the file has records: a longer one is cut
    // there, with the message of a list that ends early.
    const bool cut = count > HighestRecordNumber;
    if (cut) count = HighestRecordNumber;
    std::vector<bool> listed(HighestRecordNumber + 1, false);
    for (double k = 1; k <= count; ++k) {
      std::optional<std::string_view> field = fields.Next();
      if (!field) {
        files.Fail(platform::Error::InputPastEnd);
        break;
      }
      // An entry that is no record number, or one already listed, would make
      // a new record land on a slot that is not free: it is left out.
      std::optional<int16_t> entry = RecordNumberOf(*field);
      if (entry && !listed[static_cast<std::size_t>(*entry)]) {
        listed[static_cast<std::size_t>(*entry)] = true;
        list.push_back(*entry);
      }
      if (cut && k == count) files.Fail(platform::Error::InputPastEnd);
    }
  }
  store.deletedList = std::move(list);
  files.Close(number);
}

void SaveDeletedList(EmployerStore& store) {
  platform::FileTable& files = store.files;
  const int number = files.FreeNumber();
  files.Open(number, store.dataPrefix + std::string(DeletedFileName), platform::OpenMode::Output);
  files.Write(number, DeletedListText(store.deletedList));
  files.Close(number);
}

std::string DeletedListText(const std::vector<int16_t>& list) {
  std::string text = text::NumberText(static_cast<long long>(list.size())) + "\r\n";
  for (int16_t entry : list) text += text::NumberText(entry) + "\r\n";
  return text;
}

void FlushEmployerFile(EmployerStore& store) { store.files.FlushToDisk(EmployerFileNumber); }

void CloseEmployerFile(EmployerStore& store) {
  if (store.files.IsOpen(EmployerFileNumber)) store.files.Close(EmployerFileNumber);
}

}  // namespace records
