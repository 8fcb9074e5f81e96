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
  return files.Open(number, dataPrefix + std::string(JournalName), platform::OpenMode::Random) ? number : 0;
}

}  // namespace

std::vector<uint8_t> JournalEntryBytes(std::span<const JournalPiece> pieces) {
  std::vector<uint8_t> out(Magic.begin(), Magic.end());
  out.push_back(ToBeWritten);
  PutUnsigned(out, pieces.size(), 4);
  PutUnsigned(out, 0, 8);  // the length, filled in below
  for (const JournalPiece& piece : pieces) {
    const std::size_t nameLength = std::min<std::size_t>(piece.file.size(), 255);
    out.push_back(static_cast<uint8_t>(nameLength));
    out.insert(out.end(), piece.file.begin(), piece.file.begin() + static_cast<std::ptrdiff_t>(nameLength));
    PutUnsigned(out, static_cast<uint64_t>(piece.offset), 8);
    PutUnsigned(out, piece.bytes.size(), 4);
    out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
  }
  const uint64_t length = out.size() + CheckLength;
  for (int i = 0; i < 8; ++i) out[13 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  PutUnsigned(out, CheckValue(std::span<const uint8_t>(out).subspan(StateOffset + 1)), 8);
  return out;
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
  if (GetUnsigned(entry.data() + end, 8) != CheckValue(entry.subspan(StateOffset + 1, end - StateOffset - 1))) {
    return std::nullopt;
  }
  std::vector<JournalPiece> pieces;
  std::size_t at = HeaderLength;
  for (uint64_t k = 0; k < count; ++k) {
    if (at + 1 > end) return std::nullopt;
    const std::size_t nameLength = entry[at++];
    if (nameLength == 0 || at + nameLength + 12 > end) return std::nullopt;
    JournalPiece piece;
    piece.file.assign(reinterpret_cast<const char*>(entry.data() + at), nameLength);
    // Only a file of the data directory itself.
    if (piece.file.find_first_of(std::string_view("/\0", 2)) != std::string::npos || piece.file == "." ||
        piece.file == "..") {
      return std::nullopt;
    }
    at += nameLength;
    piece.offset = static_cast<int64_t>(GetUnsigned(entry.data() + at, 8));
    const uint64_t size = GetUnsigned(entry.data() + at + 8, 4);
    at += 12;
    if (piece.offset < 0 || size > end - at) return std::nullopt;
    piece.bytes.assign(entry.begin() + static_cast<std::ptrdiff_t>(at),
                       entry.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += static_cast<std::size_t>(size);
    pieces.push_back(std::move(piece));
  }
  if (at != end) return std::nullopt;
  return pieces;
}

bool BeginJournalEntry(platform::FileTable& files, const std::string& dataPrefix,
                       std::span<const JournalPiece> pieces) {
  // The journal's own failures are not the user's to meet: without it the
  // bytes are written in place all the same.
  bool failed = false;
  platform::ScopedFailureHandler quiet(files, [&failed](platform::ErrorCode) {
    failed = true;
    return platform::ErrorAction::ContinueNext;
  });
  const int number = OpenJournal(files, dataPrefix);
  if (number == 0) return false;
  const std::vector<uint8_t> entry = JournalEntryBytes(pieces);
  if (files.WriteAt(number, 0, entry)) files.FlushToDisk(number);
  // Closed without a flush of its own: the entry was flushed, or failed.
  files.Discard(number);
  return !failed;
}

void EndJournalEntry(platform::FileTable& files, const std::string& dataPrefix) {
  platform::ScopedFailureHandler quiet(files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  if (files.Remove(dataPrefix + std::string(JournalName))) return;
  // A journal that cannot be removed is marked done instead.
  const int number = OpenJournal(files, dataPrefix);
  if (number == 0) return;
  const uint8_t done[1] = {Done};
  files.WriteAt(number, StateOffset, done);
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
  if (!pieces) {
    // Done, or cut short before any of it was written in place.
    EndJournalEntry(files, store.dataPrefix);
    return false;
  }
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
