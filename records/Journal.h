// SPDX-License-Identifier: MIT
// The journal of the data directory, "journal.dat": what makes a write
// that replaces bytes of a data file in place (a record's Edit, its Delete
// mark, a new record in a reused slot, the weekly run's histories, the
// loader's commit, a side file's change) whole against a stop at any
// moment. The system copies a write page by page, and a kill between two
// pages would leave a record half new and half old. So the new bytes and
// their places are first written to the journal and flushed to disk, then
// written in place and flushed, and then the entry is marked done (its
// state byte set, with no flush of its own). Set-up completes an entry that
// is not done (its in place writes may have been cut short; writing the
// same bytes again is harmless) and leaves one that was itself cut short
// (its in place writes never began). A batch (the run's histories, a block
// of the loader's records) is one entry, flushed once.
//
// The journal stays in the data directory from its first entry on, each
// entry written over the one before from offset 0: its name reaches the
// disk once (its folder flushed after its first entry) and an entry that
// fits in it needs no new space, so a full disk does not stop it. It is
// made 64 KiB long at least; a larger change that a full disk keeps out of
// it goes through it in entries that fit, one after another (each record
// whole; see WriteEmployers). A done
// mark that a power cut took back makes the next set-up write that entry
// again: the same bytes, since nothing else changes those bytes in place
// (every such change goes through the journal and first writes its own
// entry over this one; a data file written afresh settles the journal
// first, see SettleJournal).
//
// Byte layout (numbers unsigned, low byte first):
//   offset size
//        0    8  "FJOURNAL"
//        8    1  state: 1 the entry is to be written in place; 0 done
//        9    4  the number of pieces (each piece of a group counted)
//       13    8  the entry's length in bytes, from offset 0 to the end of
//                its check value
//       21       the pieces, one after another, each one piece or a group:
//                one piece:
//                  1  the length n of the file's name (1..255)
//                  n  the file's name in the data directory ("employer.dat")
//                  8  the offset of the bytes in that file
//                  4  the number k of bytes
//                  k  the bytes
//                a group of pieces of one file and of one length (the
//                weekly run's histories: 60 bytes of each record sent):
//                  1  0
//                  1  the length n of the file's name (1..255)
//                  n  the file's name in the data directory
//                  4  the number k of bytes of each piece
//                  4  the number m of pieces in the group
//                  m  times: 8 the offset of the piece, k its bytes
//                8  check value: FNV-1a (64 bits) of the bytes from offset 9
//                   to the end of the last piece
// The state byte lies outside the check, so that marking the entry done is
// one byte written in place. Bytes after the entry's length (left by a
// longer entry before it) are no part of it. The program writes groups
// only; an entry of single pieces (as earlier versions wrote them) is read
// and completed all the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace records {

struct EmployerStore;

// One write of an entry: `bytes` at `offset` of the data file `file`
// (its name in the data directory).
struct JournalPiece {
  std::string file;
  int64_t offset = 0;
  std::vector<uint8_t> bytes;
  friend bool operator==(const JournalPiece&, const JournalPiece&) = default;
};

// An entry built piece by piece, straight into its bytes: a piece that
// follows one of the same file and length joins its group.
class JournalEntry {
 public:
  JournalEntry();
  void Add(std::string_view file, int64_t offset, std::span<const uint8_t> bytes);
  std::size_t Pieces() const { return pieces_; }
  // The length the entry would have with one more piece of `length` bytes
  // of `file`.
  std::size_t LengthWith(std::string_view file, std::size_t length) const;
  // The entry's bytes, its state "to be written", its length and check
  // value filled in.
  std::span<const uint8_t> Bytes();

 private:
  std::vector<uint8_t> bytes_;
  std::size_t pieces_ = 0;
  std::size_t groupCount_ = 0;  // where the open group keeps its count; 0 none
  std::string groupFile_;
  std::size_t groupLength_ = 0;
  bool finished_ = false;
};

// The bytes of an entry of `pieces`, its state "to be written".
std::vector<uint8_t> JournalEntryBytes(std::span<const JournalPiece> pieces);

// The pieces of the journal's entry when it is whole and not marked done;
// nothing for an empty journal, one marked done, and one cut short or
// damaged (its check value does not match).
std::optional<std::vector<JournalPiece>> PendingJournalEntry(std::span<const uint8_t> journal);

// Writes `pieces` to the data files through the journal: the entry written
// and flushed, then `inPlace` (which writes the same bytes in place and
// flushes them, failures going to the handler; it returns whether all were
// written), then the entry marked done. When the journal itself cannot be
// written (a full disk, a read-only file), nothing is reported for it and
// `inPlace` runs all the same: the in place writes need no new space, and a
// full disk must not stop them. An entry whose in place writes failed is
// left to set-up, which writes it again. Returns what `inPlace` returned.
template <typename InPlace>
bool WriteThroughJournal(platform::FileTable& files, const std::string& dataPrefix,
                         std::span<const JournalPiece> pieces, InPlace inPlace);
// The same for an entry already built.
template <typename InPlace>
bool WriteThroughJournal(platform::FileTable& files, const std::string& dataPrefix,
                         JournalEntry& entry, InPlace inPlace);

// Puts `pieces` (or `entry`) in the journal, flushed to disk; false
// (nothing reported) when it could not be written. Used by
// WriteThroughJournal.
bool BeginJournalEntry(platform::FileTable& files, const std::string& dataPrefix,
                       std::span<const JournalPiece> pieces);
bool BeginJournalEntry(platform::FileTable& files, const std::string& dataPrefix,
                       JournalEntry& entry);
// Marks the journal's entry done: its state byte, with no flush (an entry
// written again after a power cut writes bytes that are already there).
void EndJournalEntry(platform::FileTable& files, const std::string& dataPrefix);
// Whether the journal can be written: true when it is not there yet (the
// first change makes it), false when it is there and cannot be opened for
// writing (a read-only file). Nothing is reported.
bool JournalWritable(platform::FileTable& files, const std::string& dataPrefix);

// The journal's length in bytes; 0 when it is not there or cannot be read.
// An entry of that length or less fits in it without new space.
int64_t JournalLength(platform::FileTable& files, const std::string& dataPrefix);

// How long the journal is made at least (zeros after its first entry), so
// that once it is there a change of that size never needs new space.
inline constexpr std::size_t JournalRoom = 64 * 1024;

// Flushes the journal to disk, so that its done mark is there for good.
// Called before a data file that an entry may name is written afresh (a new
// file renamed over it): an entry written again after a power cut would
// otherwise write its old bytes into the new file. Nothing is reported.
void SettleJournal(platform::FileTable& files, const std::string& dataPrefix);

template <typename InPlace>
bool WriteThroughJournal(platform::FileTable& files, const std::string& dataPrefix,
                         JournalEntry& entry, InPlace inPlace) {
  const bool journalled = BeginJournalEntry(files, dataPrefix, entry);
  const bool written = inPlace();
  if (journalled && written) EndJournalEntry(files, dataPrefix);
  return written;
}

template <typename InPlace>
bool WriteThroughJournal(platform::FileTable& files, const std::string& dataPrefix,
                         std::span<const JournalPiece> pieces, InPlace inPlace) {
  JournalEntry entry;
  for (const JournalPiece& piece : pieces) entry.Add(piece.file, piece.offset, piece.bytes);
  return WriteThroughJournal(files, dataPrefix, entry, inPlace);
}

// At set-up, with "employer.dat" open under the store's lock: writes in
// place an entry of the journal that is not marked done (the records it
// names in "employer.dat" through the open file, any other data file opened
// for the moment), flushes them and marks the entry done. Returns whether
// there was such an entry. Failures go to the file table's handler.
bool CompleteJournal(EmployerStore& store);

}  // namespace records
