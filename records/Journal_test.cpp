// SPDX-License-Identifier: MIT
// The journal: its bytes, the entries it refuses as cut short or damaged,
// and set-up completing what a stop left half written in "employer.dat".
#include "records/Journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "tests/support/DataFiles.h"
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

TEST(Journal, EntryBytesAreLaidOutAsDocumented) {
  const std::vector<JournalPiece> one = {{"ab", 0x0102, {9, 8}}};
  const std::vector<uint8_t> bytes = JournalEntryBytes(one);
  ASSERT_EQ(bytes.size(), 21u + 1 + 2 + 8 + 4 + 2 + 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "FJOURNAL");
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 9, bytes.begin() + 13), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(bytes[13], bytes.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21, bytes.begin() + 38),
            (std::vector<uint8_t>{2, 'a', 'b', 2, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9, 8}));
  EXPECT_EQ(PendingJournalEntry(bytes), one);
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
    EXPECT_FALSE(PendingJournalEntry(JournalEntryBytes(std::vector<JournalPiece>{{name, 0, {1}}})).has_value());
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
// is the new one whole; the journal goes.
TEST_F(JournalSetUp, AnEntryNotDoneIsCompleted) {
  data.Write({}, {Named("Old One"), Named("Old Two"), Named("Old Three")});
  const RecordBytes newTwo = EncodeEmployer(Named("New Two"));
  std::vector<uint8_t> torn = BytesOf({Named("Old One"), Named("Old Two"), Named("Old Three")});
  std::copy(newTwo.begin(), newTwo.begin() + 100, torn.begin() + 343);
  WriteBytes(data.dir.path() / "employer.dat", torn);
  WriteBytes(Journal(), JournalEntryBytes(std::vector<JournalPiece>{
                            {"employer.dat", 343, std::vector<uint8_t>(newTwo.begin(), newTwo.end())}}));
  std::vector<std::string> notices;
  ASSERT_TRUE(SetUpDataFiles(store, nullptr, &notices));
  CloseEmployerFile(store);
  EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"), BytesOf({Named("Old One"), Named("New Two"), Named("Old Three")}));
  EXPECT_FALSE(fs::exists(Journal()));
  EXPECT_EQ(notices, std::vector<std::string>{"A change that a stop cut short was finished"});
  EXPECT_TRUE(codes.empty());
}

// A stop while the entry itself was written: nothing was written in place
// yet, so the entry is dropped and the records stay as they were.
TEST_F(JournalSetUp, AnEntryCutShortIsDropped) {
  data.Write({}, {Named("Old One"), Named("Old Two")});
  const RecordBytes newTwo = EncodeEmployer(Named("New Two"));
  std::vector<uint8_t> entry = JournalEntryBytes(std::vector<JournalPiece>{
      {"employer.dat", 343, std::vector<uint8_t>(newTwo.begin(), newTwo.end())}});
  entry.resize(entry.size() - 20);
  WriteBytes(Journal(), entry);
  std::vector<std::string> notices;
  ASSERT_TRUE(SetUpDataFiles(store, nullptr, &notices));
  CloseEmployerFile(store);
  EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"), BytesOf({Named("Old One"), Named("Old Two")}));
  EXPECT_FALSE(fs::exists(Journal()));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(codes.empty());
}

// Records written through the journal: in place ones through it (and it is
// gone afterwards), new ones after the end without it; and where the
// journal cannot be written at all, the records are written in place all
// the same, with nothing reported.
TEST_F(JournalSetUp, RecordWritesLeaveNoJournalBehind) {
  data.Write({}, {Named("Old One"), Named("Old Two")});
  for (bool journalBlocked : {false, true}) {
    SCOPED_TRACE(journalBlocked ? "no journal can be made" : "journal");
    SetUpDataFiles(store);
    if (journalBlocked) fs::create_directory(Journal());
    const std::vector<NumberedBytes> batch = {{2, EncodeEmployer(Named("New Two"))},
                                              {1, EncodeEmployer(Named("New One"))}};
    EXPECT_TRUE(WriteEmployers(store, batch));
    EXPECT_TRUE(WriteEmployer(store, 3, Named("New Three")));
    CloseEmployerFile(store);
    EXPECT_EQ(ReadBytes(data.dir.path() / "employer.dat"),
              BytesOf({Named("New One"), Named("New Two"), Named("New Three")}));
    EXPECT_EQ(fs::exists(Journal()), journalBlocked);
    EXPECT_TRUE(codes.empty());
    data.Write({}, {Named("Old One"), Named("Old Two")});
    fs::remove_all(Journal());
  }
}

}  // namespace
}  // namespace records
