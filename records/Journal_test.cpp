// SPDX-License-Identifier: MIT
// The journal: its bytes, the entries it refuses as cut short or damaged,
// and set-up completing what a stop left half written in "employer.dat".
#include "records/Journal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "tests/support/DataFiles.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

namespace records {
namespace {

namespace fs = std::filesystem;
using platform::ErrorAction;
using platform::ErrorCode;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

const std::vector<JournalPiece> TwoPieces = {
    {"employer.dat", 343, std::vector<uint8_t>(343, 'n')},
    {"contacts.dat", 7, {0, 26, 255}},
};

// An entry as earlier versions wrote it: single pieces only.
std::vector<uint8_t> SinglePieceEntry(const std::vector<JournalPiece>& pieces) {
  std::vector<uint8_t> out = {'F', 'J', 'O', 'U', 'R', 'N', 'A', 'L', 1};
  auto put = [&out](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(pieces.size(), 4);
  put(0, 8);
  for (const JournalPiece& piece : pieces) {
    out.push_back(static_cast<uint8_t>(piece.file.size()));
    out.insert(out.end(), piece.file.begin(), piece.file.end());
    put(static_cast<uint64_t>(piece.offset), 8);
    put(piece.bytes.size(), 4);
    out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
  }
  const uint64_t length = out.size() + 8;
  for (int i = 0; i < 8; ++i)
    out[13 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 9; i < out.size(); ++i) {
    hash ^= out[i];
    hash *= 1099511628211ull;
  }
  put(hash, 8);
  return out;
}

TEST(Journal, EntryBytesAreLaidOutAsDocumented) {
  // Pieces of one file and one length in a row make one group; another
  // length or file starts the next.
  const std::vector<JournalPiece> pieces = {
      {"ab", 0x0102, {9, 8}}, {"ab", 0x0203, {7, 6}}, {"ab", 5, {1}}, {"c", 6, {2}}};
  const std::vector<uint8_t> bytes = JournalEntryBytes(pieces);
  const std::vector<uint8_t> groups = {
      0, 2, 'a', 'b', 2, 0, 0, 0, 2, 0, 0, 0,  // "ab", pieces of 2 bytes, 2 of them
      2, 1, 0,   0,   0, 0, 0, 0, 9, 8,        // at 0x0102
      3, 2, 0,   0,   0, 0, 0, 0, 7, 6,        // at 0x0203
      0, 2, 'a', 'b', 1, 0, 0, 0, 1, 0, 0, 0,  // "ab", 1 byte, 1 of them
      5, 0, 0,   0,   0, 0, 0, 0, 1,           // at 5
      0, 1, 'c', 1,   0, 0, 0, 1, 0, 0, 0,     // "c", 1 byte, 1 of them
      6, 0, 0,   0,   0, 0, 0, 0, 2,           // at 6
  };
  ASSERT_EQ(bytes.size(), 21u + groups.size() + 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "FJOURNAL");
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 9, bytes.begin() + 13),
            (std::vector<uint8_t>{4, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 13, bytes.begin() + 21),
            (std::vector<uint8_t>{static_cast<uint8_t>(bytes.size()), 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21, bytes.end() - 8), groups);
  EXPECT_EQ(PendingJournalEntry(bytes), pieces);
  // The entry of single pieces that earlier versions wrote reads the same.
  EXPECT_EQ(PendingJournalEntry(SinglePieceEntry(pieces)), pieces);
}

TEST(Journal, OnlyAWholeEntryNotDoneIsPending) {
  const std::vector<uint8_t> whole = JournalEntryBytes(TwoPieces);
  EXPECT_EQ(PendingJournalEntry(whole), TwoPieces);
  // What a longer entry before it left after its end is no part of it.
  std::vector<uint8_t> longer = whole;
  longer.insert(longer.end(), 500, 'x');
  EXPECT_EQ(PendingJournalEntry(longer), TwoPieces);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto with = [&whole](std::size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = whole;
    bytes[at] = value;
    return bytes;
  };
  const std::vector<Case> refused = {
      {"empty", {}},
      {"cut short in its header", std::vector<uint8_t>(whole.begin(), whole.begin() + 12)},
      {"cut short in a piece", std::vector<uint8_t>(whole.begin(), whole.begin() + 200)},
      {"cut short before its check value", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
      {"marked done", with(8, 0)},
      {"another file's start", with(0, 'X')},
      {"a byte changed", with(100, 'm')},
      {"a count that does not match", with(9, 3)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(PendingJournalEntry(c.bytes).has_value());
  }
  // A name that leads out of the data directory is never written.
  for (const char* name : {"../employer.dat", "/etc/x", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(PendingJournalEntry(JournalEntryBytes(std::vector<JournalPiece>{{name, 0, {1}}}))
                     .has_value());
  }
}

struct JournalSetUp : ::testing::Test {
  testing_support::DataFiles data;
  std::vector<ErrorCode> codes;
  platform::FileTable files{[this](ErrorCode code) {
    codes.push_back(code);
    return ErrorAction::ContinueNext;
  }};
  EmployerStore store{files, data.dir.Prefix()};
  fs::path Journal() const { return data.dir.path() / std::string(JournalName); }

  static EmployerRecord Named(const std::string& company) {
    EmployerRecord record;
    record.code = 'L';
    record.week = 2;
    record.company = FitField(company, AddressWidth);
    return record;
  }
  static std::vector<uint8_t> BytesOf(const std::vector<EmployerRecord>& list) {
    std::vector<uint8_t> bytes;
    for (const EmployerRecord& record : list) {
      const RecordBytes encoded = EncodeEmployer(record);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
  }
};

// A stop inside the in place write of a record that straddles two pages: the
// first part new, the rest old. Set-up writes the entry again, so the record
// is the new one whole, and marks it done. The same for an entry that an
// earlier version left (single pieces): a user may start the new version on
// a directory that a stop left so.
TEST_F(JournalSetUp, AnEntryNotDoneIsCompleted) {
  const RecordBytes newTwo = EncodeEmployer(Named("New Two"));
  const std::vector<JournalPiece> pieces = {
      {"employer.dat", 343, std::vector<uint8_t>(newTwo.begin(), newTwo.end())}};
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an entry of single pieces" : "an entry of groups");
    data.Write({}, {Named("Old One"), Named("Old Two"), Named("Old Three")});
    std::vector<uint8_t> torn = BytesOf({Named("Old One"), Named("Old Two"), Named("Old Three")});
    std::copy(newTwo.begin(), newTwo.begin() + 100, torn.begin() + 343);
    WriteBytes(data.dir.path() / "employer.dat", torn);
    const std::vector<uint8_t> entry =
        earlier ? SinglePieceEntry(pieces) : JournalEntryBytes(pieces);
    WriteBytes(Journal(), entry);
    std::vector<std::string> notices;
    ASSERT_TRUE(SetUpDataFiles(store, nullptr, &notices));
    CloseEmployerFile(store);
    EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"),
              BytesOf({Named("Old One"), Named("New Two"), Named("Old Three")}));
    // Marked done, nothing else of it changed.
    std::vector<uint8_t> done = entry;
    done[8] = 0;
    EXPECT_EQ(ReadBytes(Journal()), done);
    EXPECT_EQ(notices, std::vector<std::string>{"A change that a stop cut short was finished"});
    EXPECT_TRUE(codes.empty());
    // The next start has nothing to finish.
    ASSERT_TRUE(SetUpDataFiles(store, nullptr, &notices));
    CloseEmployerFile(store);
    EXPECT_TRUE(notices.empty());
  }
}

// A stop while the entry itself was written, over a longer entry that was
// done: nothing was written in place yet, so the entry is left alone and the
// records stay as they were.
TEST_F(JournalSetUp, AnEntryCutShortIsLeftAlone) {
  data.Write({}, {Named("Old One"), Named("Old Two")});
  const RecordBytes newTwo = EncodeEmployer(Named("New Two"));
  std::vector<uint8_t> before = JournalEntryBytes(
      std::vector<JournalPiece>{{"employer.dat", 0, std::vector<uint8_t>(686, 'o')}});
  before[8] = 0;
  std::vector<uint8_t> entry = JournalEntryBytes(std::vector<JournalPiece>{
      {"employer.dat", 343, std::vector<uint8_t>(newTwo.begin(), newTwo.end())}});
  std::vector<uint8_t> journal = before;
  std::copy(entry.begin(), entry.end() - 20, journal.begin());
  WriteBytes(Journal(), journal);
  std::vector<std::string> notices;
  ASSERT_TRUE(SetUpDataFiles(store, nullptr, &notices));
  CloseEmployerFile(store);
  EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"),
            BytesOf({Named("Old One"), Named("Old Two")}));
  EXPECT_EQ(ReadBytes(Journal()), journal);
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(codes.empty());
}

// Records written through the journal: in place ones through it (which
// stays, its last entry marked done, each entry written over the one
// before), new ones after the end without it; and where the journal cannot
// be written at all, the records are written in place all the same, with
// nothing reported.
TEST_F(JournalSetUp, RecordWritesLeaveTheJournalDone) {
  data.Write({}, {Named("Old One"), Named("Old Two")});
  for (bool journalBlocked : {false, true}) {
    SCOPED_TRACE(journalBlocked ? "no journal can be made" : "journal");
    SetUpDataFiles(store);
    if (journalBlocked) fs::create_directory(Journal());
    const std::vector<NumberedBytes> batch = {{2, EncodeEmployer(Named("New Two"))},
                                              {1, EncodeEmployer(Named("New One"))}};
    EXPECT_TRUE(WriteEmployers(store, batch));
    if (!journalBlocked) {
      const std::vector<uint8_t> journal = ReadBytes(Journal());
      ASSERT_GT(journal.size(), 8u);
      EXPECT_EQ(journal[8], 0) << "the entry is not marked done";
      std::vector<uint8_t> pending = journal;
      pending[8] = 1;
      ASSERT_TRUE(PendingJournalEntry(pending).has_value());
      EXPECT_EQ(PendingJournalEntry(pending)->size(), 2u);
    }
    // One record's history only: the entry holds that part of it alone.
    NumberedBytes one{1, EncodeEmployer(Named("New One"))};
    std::fill(one.bytes.begin() + HistoryOffset, one.bytes.begin() + HistoryOffset + HistoryWidth,
              '1');
    EXPECT_TRUE(WriteEmployers(store, std::span<const NumberedBytes>(&one, 1),
                               {HistoryOffset, HistoryWidth}));
    if (!journalBlocked) {
      std::vector<uint8_t> pending = ReadBytes(Journal());
      ASSERT_GT(pending.size(), 8u);
      EXPECT_EQ(pending[8], 0);
      pending[8] = 1;
      const auto pieces = PendingJournalEntry(pending);
      ASSERT_TRUE(pieces.has_value()) << "the shorter entry is not read over the longer one's end";
      EXPECT_EQ(*pieces,
                (std::vector<JournalPiece>{{"employer.dat", static_cast<int64_t>(HistoryOffset),
                                            std::vector<uint8_t>(HistoryWidth, '1')}}));
    }
    EXPECT_TRUE(WriteEmployer(store, 3, Named("New Three")));
    CloseEmployerFile(store);
    std::vector<uint8_t> expected =
        BytesOf({Named("New One"), Named("New Two"), Named("New Three")});
    std::fill(expected.begin() + HistoryOffset, expected.begin() + HistoryOffset + HistoryWidth,
              '1');
    EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"), expected);
    EXPECT_TRUE(fs::exists(Journal()));
    EXPECT_TRUE(codes.empty());
    data.Write({}, {Named("Old One"), Named("Old Two")});
    fs::remove_all(Journal());
  }
}

// A full disk: the journal, made with its room by the first change, takes
// an Edit without new space, and the run's histories of 2,500 employers (an
// entry far longer than its room) in entries that fit, one after another;
// every record is written, nothing is reported and the journal has not
// grown.
TEST_F(JournalSetUp, AFullDiskDoesNotStopAChange) {
  testing_support::SmallDisk disk(data.dir.path(), "2m");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  constexpr int Count = 2500;
  std::vector<EmployerRecord> list;
  for (int n = 1; n <= Count; ++n) list.push_back(Named("Co " + std::to_string(n)));
  data.Write({}, list);
  ASSERT_TRUE(SetUpDataFiles(store));
  EXPECT_TRUE(WriteEmployer(store, 7, Named("First")));
  ASSERT_EQ(fs::file_size(Journal()), JournalRoom);
  disk.Fill();
  list[6] = Named("First");
  list[1] = Named("Edited");
  EXPECT_TRUE(WriteEmployer(store, 2, list[1]));
  std::vector<NumberedBytes> histories;
  for (int n = 1; n <= Count; ++n) {
    EmployerRecord& record = list[static_cast<std::size_t>(n - 1)];
    record.history = "311226" + record.history.substr(0, 54);
    histories.push_back({static_cast<int16_t>(n), EncodeEmployer(record)});
  }
  EXPECT_TRUE(WriteEmployers(store, histories, {HistoryOffset, HistoryWidth}));
  CloseEmployerFile(store);
  EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"), BytesOf(list));
  EXPECT_EQ(fs::file_size(Journal()), JournalRoom);
  const std::vector<uint8_t> journal = ReadBytes(Journal());
  EXPECT_EQ(journal[8], 0) << "the last entry is not marked done";
  // Its last entry holds the last of the histories, not all of them.
  std::vector<uint8_t> last = journal;
  last[8] = 1;
  const auto pieces = PendingJournalEntry(last);
  ASSERT_TRUE(pieces.has_value());
  EXPECT_LT(pieces->size(), static_cast<std::size_t>(Count));
  EXPECT_EQ(pieces->back().offset, int64_t{Count - 1} * RecordLength + HistoryOffset);
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

// A journal that cannot be written (made read-only for root too): set-up
// says so at every start and goes on, and a change is written in place all
// the same, with nothing reported.
TEST_F(JournalSetUp, AJournalThatCannotBeWrittenIsSaidAtSetUp) {
  data.Write({}, {Named("Old One"), Named("Old Two")});
  ASSERT_TRUE(SetUpDataFiles(store));
  EXPECT_TRUE(WriteEmployer(store, 1, Named("New One")));
  CloseEmployerFile(store);
  const std::vector<uint8_t> journal = ReadBytes(Journal());
  if (std::system(("chattr +i '" + Journal().string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no chattr on this file system";
  }
  struct Writable {
    fs::path path;
    ~Writable() {
      if (std::system(("chattr -i '" + path.string() + "' 2>/dev/null").c_str()) != 0)
        ADD_FAILURE() << "chattr -i";
    }
  } writable{Journal()};
  const std::vector<std::string> said = {
      "journal.dat cannot be written: a stop may leave a change half made until it can"};
  for (int start = 0; start < 2; ++start) {
    std::vector<std::string> notices;
    ASSERT_TRUE(SetUpDataFiles(store, nullptr, &notices));
    EXPECT_EQ(notices, said);
    EXPECT_TRUE(WriteEmployer(store, 2, Named("New Two " + std::to_string(start))));
    CloseEmployerFile(store);
    EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"),
              BytesOf({Named("New One"), Named("New Two " + std::to_string(start))}));
  }
  EXPECT_EQ(ReadBytes(Journal()), journal);
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

}  // namespace
}  // namespace records
