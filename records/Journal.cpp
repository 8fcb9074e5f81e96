// SPDX-License-Identifier: MIT
// The journal of the data directory (layout at the top of Journal.h).
#include "records/Journal.h"

#include <algorithm>
#include <cstring>

#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"

namespace records {

namespace {

constexpr std::string_view Magic = "FJOURNAL";
constexpr std::size_t StateOffset = 8;
constexpr std::size_t HeaderLength = 21;
constexpr std::size_t CheckLength = 8;
constexpr uint8_t ToBeWritten = 1;
constexpr uint8_t Done = 0;

void PutUnsigned(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetUnsigned(const uint8_t* in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t{in[i]} << (8 * i);
  return value;
}

uint64_t CheckValue(std::span<const uint8_t> bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The journal's file number for the moment it is open: a free one.
int OpenJournal(platform::FileTable& files, const std::string& dataPrefix) {
  const int number = files.FreeNumber();
  return files.Open(number, dataPrefix + std::string(JournalName), platform::OpenMode::Random)
             ? number
             : 0;
}

// A file's name read from an entry at `at`, with `following` bytes after it
// before the entry's end `end`; false when it does not fit or names a file
// outside the data directory.
bool ReadName(std::span<const uint8_t> entry, std::size_t& at, std::size_t end,
              std::size_t following, std::string& name) {
  if (at + 1 > end) return false;
  const std::size_t length = entry[at++];
  if (length == 0 || at + length + following > end) return false;
  name.assign(reinterpret_cast<const char*>(entry.data() + at), length);
  at += length;
  // Only a file of the data directory itself.
  return name.find_first_of(std::string_view("/\0", 2)) == std::string::npos && name != "." &&
         name != "..";
}

// A piece of a group (its offset, then `size` bytes) read from `at`.
bool ReadPiece(std::span<const uint8_t> entry, std::size_t& at, std::size_t end, std::size_t size,
               JournalPiece& piece) {
  if (at + 8 > end) return false;
  piece.offset = static_cast<int64_t>(GetUnsigned(entry.data() + at, 8));
  at += 8;
  if (piece.offset < 0 || size > end - at) return false;
  piece.bytes.assign(entry.begin() + static_cast<std::ptrdiff_t>(at),
                     entry.begin() + static_cast<std::ptrdiff_t>(at + size));
  at += size;
  return true;
}

}  // namespace

JournalEntry::JournalEntry() : bytes_(Magic.begin(), Magic.end()) {
  bytes_.push_back(ToBeWritten);
  PutUnsigned(bytes_, 0, 4);  // the count and the length, filled in by Bytes
  PutUnsigned(bytes_, 0, 8);
}

void JournalEntry::Add(std::string_view file, int64_t offset, std::span<const uint8_t> bytes) {
  if (finished_) {
    // Pieces after the bytes were taken: the check value comes off again.
    bytes_.resize(bytes_.size() - CheckLength);
    finished_ = false;
  }
  file = file.substr(0, 255);
  if (groupCount_ == 0 || file != groupFile_ || bytes.size() != groupLength_) {
    bytes_.push_back(0);
    bytes_.push_back(static_cast<uint8_t>(file.size()));
    bytes_.insert(bytes_.end(), file.begin(), file.end());
    PutUnsigned(bytes_, bytes.size(), 4);
    groupCount_ = bytes_.size();
    PutUnsigned(bytes_, 0, 4);
    groupFile_ = file;
    groupLength_ = bytes.size();
  }
  const uint64_t inGroup = GetUnsigned(bytes_.data() + groupCount_, 4) + 1;
  for (int i = 0; i < 4; ++i)
    bytes_[groupCount_ + static_cast<std::size_t>(i)] = static_cast<uint8_t>(inGroup >> (8 * i));
  PutUnsigned(bytes_, static_cast<uint64_t>(offset), 8);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  ++pieces_;
}

std::size_t JournalEntry::LengthWith(std::string_view file, std::size_t length) const {
  file = file.substr(0, 255);
  std::size_t now = bytes_.size() - (finished_ ? CheckLength : 0);
  if (groupCount_ == 0 || file != groupFile_ || length != groupLength_) now += 2 + file.size() + 8;
  return now + 8 + length + CheckLength;
}

std::span<const uint8_t> JournalEntry::Bytes() {
  if (!finished_) {
    const uint64_t length = bytes_.size() + CheckLength;
    for (int i = 0; i < 4; ++i)
      bytes_[9 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(pieces_ >> (8 * i));
    for (int i = 0; i < 8; ++i)
      bytes_[13 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    PutUnsigned(bytes_, CheckValue(std::span<const uint8_t>(bytes_).subspan(StateOffset + 1)), 8);
    finished_ = true;
  }
  return bytes_;
}

std::vector<uint8_t> JournalEntryBytes(std::span<const JournalPiece> pieces) {
  JournalEntry entry;
  for (const JournalPiece& piece : pieces) entry.Add(piece.file, piece.offset, piece.bytes);
  const std::span<const uint8_t> bytes = entry.Bytes();
  return {bytes.begin(), bytes.end()};
}

std::optional<std::vector<JournalPiece>> PendingJournalEntry(std::span<const uint8_t> journal) {
  if (journal.size() < HeaderLength + CheckLength) return std::nullopt;
  if (std::memcmp(journal.data(), Magic.data(), Magic.size()) != 0) return std::nullopt;
  if (journal[StateOffset] != ToBeWritten) return std::nullopt;
  const uint64_t count = GetUnsigned(journal.data() + 9, 4);
  const uint64_t length = GetUnsigned(journal.data() + 13, 8);
  if (length < HeaderLength + CheckLength || length > journal.size()) return std::nullopt;
  const std::span<const uint8_t> entry = journal.first(static_cast<std::size_t>(length));
  const std::size_t end = entry.size() - CheckLength;
  if (GetUnsigned(entry.data() + end, 8) !=
      CheckValue(entry.subspan(StateOffset + 1, end - StateOffset - 1))) {
    return std::nullopt;
  }
  std::vector<JournalPiece> pieces;
  std::size_t at = HeaderLength;
  while (at < end) {
    JournalPiece piece;
    if (entry[at] != 0) {
      // One piece.
      if (!ReadName(entry, at, end, 12, piece.file)) return std::nullopt;
      const uint64_t offset = GetUnsigned(entry.data() + at, 8);
      const uint64_t size = GetUnsigned(entry.data() + at + 8, 4);
      at += 12;
      if (static_cast<int64_t>(offset) < 0 || size > end - at) return std::nullopt;
      piece.offset = static_cast<int64_t>(offset);
      piece.bytes.assign(entry.begin() + static_cast<std::ptrdiff_t>(at),
                         entry.begin() + static_cast<std::ptrdiff_t>(at + size));
      at += static_cast<std::size_t>(size);
      pieces.push_back(std::move(piece));
      continue;
    }
    // A group.
    ++at;
    if (!ReadName(entry, at, end, 8, piece.file)) return std::nullopt;
    const uint64_t size = GetUnsigned(entry.data() + at, 4);
    const uint64_t inGroup = GetUnsigned(entry.data() + at + 4, 4);
    at += 8;
    if (inGroup == 0 || inGroup > (end - at) / (8 + size)) return std::nullopt;
    for (uint64_t k = 0; k < inGroup; ++k) {
      if (!ReadPiece(entry, at, end, static_cast<std::size_t>(size), piece)) return std::nullopt;
      pieces.push_back(piece);
    }
    if (pieces.size() > count) return std::nullopt;
  }
  if (at != end || pieces.size() != count) return std::nullopt;
  return pieces;
}

bool BeginJournalEntry(platform::FileTable& files, const std::string& dataPrefix,
                       std::span<const JournalPiece> pieces) {
  JournalEntry entry;
  for (const JournalPiece& piece : pieces) entry.Add(piece.file, piece.offset, piece.bytes);
  return BeginJournalEntry(files, dataPrefix, entry);
}

bool BeginJournalEntry(platform::FileTable& files, const std::string& dataPrefix,
                       JournalEntry& entry) {
  // The journal's own failures are not the user's to meet: without it the
  // bytes are written in place all the same.
  bool failed = false;
  platform::ScopedFailureHandler quiet(files, [&failed](platform::ErrorCode) {
    failed = true;
    return platform::ErrorAction::ContinueNext;
  });
  const int number = OpenJournal(files, dataPrefix);
  if (number == 0) return false;
  // Written over the entry before: a stop part way leaves an entry whose
  // check value does not match, which set-up leaves alone. A journal made
  // by this opening has its folder flushed with it. One shorter than its
  // room is given its room (zeros after the entry) in the same write.
  const std::span<const uint8_t> bytes = entry.Bytes();
  int64_t length = 0;
  std::vector<uint8_t> padded;
  if (files.Length(number, length) && length < static_cast<int64_t>(JournalRoom) &&
      bytes.size() < JournalRoom) {
    padded.assign(bytes.begin(), bytes.end());
    padded.resize(JournalRoom, 0);
  }
  bool written = !padded.empty() && files.WriteAt(number, 0, padded);
  if (!written) {
    // Without its room, where the disk has none to give.
    failed = false;
    written = files.WriteAt(number, 0, bytes);
  }
  if (written) files.FlushToDisk(number);
  // Closed without a flush of its own: the entry was flushed, or failed.
  files.Discard(number);
  return !failed;
}

void EndJournalEntry(platform::FileTable& files, const std::string& dataPrefix) {
  platform::ScopedFailureHandler quiet(
      files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  const int number = OpenJournal(files, dataPrefix);
  if (number == 0) return;
  const uint8_t done[1] = {Done};
  files.WriteAt(number, StateOffset, done);
  files.Discard(number);
}

bool JournalWritable(platform::FileTable& files, const std::string& dataPrefix) {
  platform::ScopedFailureHandler quiet(
      files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  int number = files.FreeNumber();
  if (!files.Open(number, dataPrefix + std::string(JournalName), platform::OpenMode::Input))
    return true;
  files.Close(number);
  number = OpenJournal(files, dataPrefix);
  if (number == 0) return false;
  files.Discard(number);
  return true;
}

int64_t JournalLength(platform::FileTable& files, const std::string& dataPrefix) {
  platform::ScopedFailureHandler quiet(
      files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  const int number = files.FreeNumber();
  if (!files.Open(number, dataPrefix + std::string(JournalName), platform::OpenMode::Input))
    return 0;
  int64_t length = 0;
  if (!files.Length(number, length)) length = 0;
  files.Close(number);
  return length;
}

void SettleJournal(platform::FileTable& files, const std::string& dataPrefix) {
  platform::ScopedFailureHandler quiet(
      files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  const std::string path = dataPrefix + std::string(JournalName);
  int number = files.FreeNumber();
  // A journal that is not there has nothing to settle (and is not made).
  if (!files.Open(number, path, platform::OpenMode::Input)) return;
  files.Close(number);
  number = OpenJournal(files, dataPrefix);
  if (number == 0) return;
  // Its state byte written again as it is, so that the flush takes it.
  uint8_t state[1] = {0};
  if (files.ReadAt(number, StateOffset, state) && files.WriteAt(number, StateOffset, state))
    files.FlushToDisk(number);
  files.Discard(number);
}

bool CompleteJournal(EmployerStore& store) {
  platform::FileTable& files = store.files;
  const std::string path = store.dataPrefix + std::string(JournalName);
  struct Quiet {
    // A journal that is not there (the usual case) is no failure.
    explicit Quiet(platform::FileTable& files)
        : scope(files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; }) {}
    platform::ScopedFailureHandler scope;
  };
  std::vector<uint8_t> journal;
  {
    Quiet quiet(files);
    const int number = files.FreeNumber();
    if (!files.Open(number, path, platform::OpenMode::Input)) return false;
    files.ReadAll(number, journal);
    files.Close(number);
  }
  const std::optional<std::vector<JournalPiece>> pieces = PendingJournalEntry(journal);
  // Done, or cut short before any of it was written in place: nothing to do.
  if (!pieces) return false;
  platform::FailureWatch failures(files);
  bool employerFileWritten = false;
  for (const JournalPiece& piece : *pieces) {
    if (piece.file == EmployerFileName && files.IsOpen(EmployerFileNumber)) {
      files.WriteAt(EmployerFileNumber, piece.offset, piece.bytes);
      employerFileWritten = true;
      continue;
    }
    const int number = files.FreeNumber();
    if (!files.Open(number, store.dataPrefix + piece.file, platform::OpenMode::Random)) continue;
    files.WriteAt(number, piece.offset, piece.bytes);
    files.Close(number);  // flushed to disk
  }
  if (employerFileWritten) files.FlushToDisk(EmployerFileNumber);
  // An entry that could not be written whole stays for the next set-up.
  if (!failures.Failed()) EndJournalEntry(files, store.dataPrefix);
  return true;
}

}  // namespace records
