// SPDX-License-Identifier: MIT
// The set-up repair on real files in a temporary directory: records written
// with their index files and deleted list as a stop may have left them.
#include "records/SetUpRepair.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/IndexFiles.h"
#include "tests/support/DataFiles.h"
#include "tests/support/TempDir.h"

namespace records {
namespace {

using platform::ErrorAction;
using platform::ErrorCode;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteText;
using Indexes = std::map<std::string, std::vector<int16_t>>;

EmployerRecord WithCode(char code, int16_t week) {
  EmployerRecord record;
  record.code = code;
  record.week = week;
  return record;
}

std::vector<uint8_t> EntryBytes(const std::vector<int16_t>& entries) {
  std::vector<uint8_t> bytes;
  for (int16_t n : entries) {
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(n) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(n) >> 8));
  }
  return bytes;
}

struct SetUpRepairTest : ::testing::Test {
  testing_support::DataFiles data;
  const TempDir& dir = data.dir;
  std::vector<ErrorCode> codes;
  platform::FileTable files{[this](ErrorCode code) {
    codes.push_back(code);
    return ErrorAction::ContinueNext;
  }};
  EmployerStore store{files, dir.Prefix()};

  void Write(const std::vector<EmployerRecord>& records, const std::vector<int16_t>& deleted,
             const Indexes& indexes) {
    data.Write(deleted, records);
    for (const auto& [name, entries] : indexes) WriteBytes(dir.path() / name, EntryBytes(entries));
  }
  SetUpRepairs RunSetUp() {
    testing_support::DataFiles::LoadWithoutRepair(store);
    SetUpRepairs repairs = RepairAtSetUp(store);
    CloseEmployerFile(store);
    return repairs;
  }
  Indexes IndexesNow() {
    Indexes now;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "employer.dat" || name == "deleted.rec" || !entry.is_regular_file()) continue;
      const std::vector<uint8_t> bytes = ReadBytes(entry.path());
      std::vector<int16_t> entries;
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        entries.push_back(
            static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
      }
      now[name] = entries;
    }
    return now;
  }
};

const EmployerRecord Gone = WithCode(DeletedMark, 0);

TEST_F(SetUpRepairTest, WhatAStopLeftIsPutRight) {
  struct Case {
    const char* what;
    std::vector<EmployerRecord> records;
    std::vector<int16_t> deleted;
    Indexes before;
    std::vector<int16_t> deletedAfter;
    Indexes after;
    struct {
      int staleDeletedEntries, unlistedDeletedRecords, unindexedRecords;
    } repairs;
  } cases[] = {
      {"nothing to do",
       {WithCode('L', 2), Gone, WithCode('A', 0)},
       {2},
       {{"local. 2", {1}}, {"agency", {3}}},
       {2},
       {{"local. 2", {1}}, {"agency", {3}}},
       {0, 0, 0}},
      {"records written, index entries not yet (one file missing, one short)",
       {WithCode('L', 2), WithCode('L', 2), WithCode('D', 13), WithCode('C', 9)},
       {},
       {{"local. 2", {1}}},
       {},
       {{"local. 2", {1, 2}}, {"distant. 13", {3}}, {"contract.or", {4}}},
       {0, 0, 3}},
      {"an entry in another file does not count: a reused slot, a changed week",
       {WithCode('L', 4), WithCode('D', 1)},
       {},
       {{"local. 2", {1}}, {"agency", {2}}},
       {},
       {{"local. 2", {1}}, {"local. 4", {1}}, {"agency", {2}}, {"distant. 1", {2}}},
       {0, 0, 2}},
      {"entries beyond the file and below 1 name nobody",
       {WithCode('L', 1)},
       {},
       {{"local. 1", {0, -5, 7}}},
       {},
       {{"local. 1", {0, -5, 7, 1}}},
       {0, 0, 1}},
      {"records that belong in no file are left alone",
       {WithCode('L', 0), WithCode('D', 14), WithCode('x', 1), Gone},
       {4},
       {},
       {4},
       {},
       {0, 0, 0}},
      {"deleted marks missing from the list are added in record-number order",
       {Gone, WithCode('L', 1), Gone, Gone},
       {3},
       {{"local. 1", {2}}},
       {3, 1, 4},
       {{"local. 1", {2}}},
       {0, 2, 0}},
      {"stale entries are dropped: a live record, beyond the file",
       {WithCode('L', 1), Gone},
       {1, 9, 2},
       {{"local. 1", {1}}},
       {2},
       {{"local. 1", {1}}},
       {2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(entry.path());
    codes.clear();
    Write(c.records, c.deleted, c.before);
    const SetUpRepairs repairs = RunSetUp();
    EXPECT_EQ(store.deletedList, c.deletedAfter);
    EXPECT_EQ(IndexesNow(), c.after);
    EXPECT_EQ(repairs.staleDeletedEntries, c.repairs.staleDeletedEntries);
    EXPECT_EQ(repairs.unlistedDeletedRecords, c.repairs.unlistedDeletedRecords);
    EXPECT_EQ(repairs.unindexedRecords, c.repairs.unindexedRecords);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(files.OpenCount(), 0);
  }
}

// A last record that a kill cut short inside its write: filed when at least
// half of it was written (the file counts it as a record), not counted
// otherwise.
TEST_F(SetUpRepairTest, ALastRecordCutShortIsFiledWhenItCounts) {
  struct Case {
    std::size_t written;
    Indexes after;
  } cases[] = {{333, {{"local. 1", {1}}, {"distant. 7", {2}}}},
               {172, {{"local. 1", {1}}, {"distant. 7", {2}}}},
               {171, {{"local. 1", {1}}}},
               {41, {{"local. 1", {1}}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(entry.path());
    Write({WithCode('L', 1), WithCode('D', 7)}, {}, {{"local. 1", {1}}});
    std::vector<uint8_t> bytes = ReadBytes(dir.path() / "employer.dat");
    bytes.resize(RecordLength + c.written);
    WriteBytes(dir.path() / "employer.dat", bytes);
    RunSetUp();
    EXPECT_EQ(IndexesNow(), c.after);
    EXPECT_EQ(ReadBytes(dir.path() / "employer.dat"), bytes);
    EXPECT_TRUE(codes.empty());
  }
}

// A second set-up (after the list was saved, as Quit saves it) finds
// nothing more to do.
TEST_F(SetUpRepairTest, RepairingTwiceChangesNothingMore) {
  Write({WithCode('L', 3), Gone, WithCode('D', 5)}, {}, {});
  RunSetUp();
  SaveDeletedList(store);
  const Indexes once = IndexesNow();
  const SetUpRepairs again = RunSetUp();
  EXPECT_EQ(IndexesNow(), once);
  EXPECT_EQ(again.unindexedRecords, 0);
  EXPECT_EQ(again.unlistedDeletedRecords, 0);
}

// An index file that is no regular file is neither read nor appended to:
// opening a pipe would wait for ever.
TEST_F(SetUpRepairTest, AnIndexFileThatIsNoRegularFileIsLeftAlone) {
  Write({WithCode('L', 3), WithCode('L', 4)}, {}, {});
  ASSERT_EQ(::mkfifo((dir.path() / "local. 3").c_str(), 0600), 0);
  const SetUpRepairs repairs = RunSetUp();
  EXPECT_EQ(repairs.unindexedRecords, 1);
  EXPECT_EQ(IndexesNow(), (Indexes{{"local. 4", {2}}}));
  EXPECT_TRUE(codes.empty());
}

}  // namespace
}  // namespace records
