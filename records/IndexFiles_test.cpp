// SPDX-License-Identifier: MIT
// The extraction index files and the pending lists, on real files in a
// temporary directory.
#include "records/IndexFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/EmployerFile.h"
#include "tests/support/TempDir.h"

namespace records {
namespace {

namespace fs = std::filesystem;
using platform::ErrorAction;
using platform::ErrorCode;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The tests file record numbers through the pending lists or one at a time, in real files in a
// temporary directory, and then compare the bytes on disk or the entries read back. Records are
// built here with just a code and a week, since these two alone choose the index file. The
// fixture's file table notes each error code and answers ContinueNext, so a failed step does not
// stop the ones after it and a test can compare the whole sequence of codes. Numbers wait in the
// shared pending lists until a flush, so a test must flush before it looks at the directory.
EmployerRecord WithCode(char code, int16_t week) {
  EmployerRecord record;
  record.code = code;
  record.week = week;
  return record;
}

struct IndexFilesTest : ::testing::Test {
  TempDir dir;
  std::vector<ErrorCode> codes;
  platform::FileTable files{[this](ErrorCode code) {
    codes.push_back(code);
    return ErrorAction::ContinueNext;
  }};
  EmployerStore store{files, dir.Prefix()};
  PendingIndexLists pending;

  fs::path File(const std::string& name) const { return dir.path() / name; }
  std::vector<std::string> FilesInDirectory() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Flush() { FlushPendingIndexLists(store, pending); }
  std::vector<int16_t> Entries(const std::string& name) {
    std::vector<int16_t> entries = {-999};
    EXPECT_TRUE(files.Open(5, File(name).string(), platform::OpenMode::Input));
    EXPECT_TRUE(ReadIndexEntries(files, 5, entries));
    files.Close(5);
    return entries;
  }
};

TEST(IndexFileName, NumberTextWithoutTrailingBlank) {
  EXPECT_EQ(IndexFileName("/d/", IndexKind::LocalIndex, 3), "/d/local. 3");
  EXPECT_EQ(IndexFileName("/d/", IndexKind::DistantIndex, 12), "/d/distant. 12");
  EXPECT_EQ(IndexFileName("", IndexKind::DistantIndex, 1), "distant. 1");
  // The week 4 leaves no trace in the name, because the agency and contractor files have no week.
  EXPECT_EQ(IndexFileName("/d/", IndexKind::AgencyIndex, 4), "/d/agency");
  EXPECT_EQ(IndexFileName("/d/", IndexKind::ContractorIndex, 0), "/d/contract.or");
}

TEST_F(IndexFilesTest, FirstFlushCreatesOnlyTheFilesThatReceiveNumbers) {
  AddToPendingIndex(pending, 1, WithCode('L', 3));
  AddToPendingIndex(pending, 2, WithCode('L', 3));
  AddToPendingIndex(pending, 3, WithCode('D', 12));
  EXPECT_FALSE(pending.Empty());
  Flush();
  EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"distant. 12", "local. 3"}));
  // Both numbers of week 3 share one file, two bytes each with the low byte first: 1 becomes 1, 0
  // and 2 becomes 2, 0.
  EXPECT_EQ(ReadBytes(File("local. 3")), (std::vector<uint8_t>{1, 0, 2, 0}));
  EXPECT_EQ(ReadBytes(File("distant. 12")), (std::vector<uint8_t>{3, 0}));
  EXPECT_TRUE(pending.Empty());
  EXPECT_EQ(files.OpenCount(), 0);
  EXPECT_TRUE(codes.empty());
}

TEST_F(IndexFilesTest, EachClassGoesToItsFileAndOtherCodesOrWeeksNowhere) {
  AddToPendingIndex(pending, 7, WithCode('A', 3));
  AddToPendingIndex(pending, 8, WithCode('C', 99));
  AddToPendingIndex(pending, 9, WithCode('L', 5));
  AddToPendingIndex(pending, 10, WithCode('D', 13));
  AddToPendingIndex(pending, 11, WithCode('L', 6));
  AddToPendingIndex(pending, 12, WithCode('D', 0));
  AddToPendingIndex(pending, 13, WithCode(DeletedMark, 0));
  AddToPendingIndex(pending, 14, WithCode('l', 1));
  Flush();
  EXPECT_EQ(FilesInDirectory(),
            (std::vector<std::string>{"agency", "contract.or", "distant. 13", "local. 5"}));
  EXPECT_EQ(Entries("agency"), (std::vector<int16_t>{7}));
  EXPECT_EQ(Entries("contract.or"), (std::vector<int16_t>{8}));
  EXPECT_EQ(Entries("local. 5"), (std::vector<int16_t>{9}));
  EXPECT_EQ(Entries("distant. 13"), (std::vector<int16_t>{10}));
}

TEST_F(IndexFilesTest, EveryByteIsData) {
  WriteBytes(File("local. 1"), {5, 0, 26, 0});
  AddToPendingIndex(pending, 26, WithCode('L', 1));
  AddToPendingIndex(pending, 300, WithCode('L', 1));
  AddToPendingIndex(pending, 32767, WithCode('L', 1));
  Flush();
  EXPECT_EQ(ReadBytes(File("local. 1")),
            (std::vector<uint8_t>{5, 0, 26, 0, 26, 0, 44, 1, 255, 127}));
  EXPECT_EQ(Entries("local. 1"), (std::vector<int16_t>{5, 26, 26, 300, 32767}));
}

TEST_F(IndexFilesTest, EachFlushAppendsItsNumbersOnceInTheOrderAdded) {
  AddToPendingIndex(pending, 4, WithCode('L', 2));
  AddToPendingIndex(pending, 2, WithCode('L', 2));
  Flush();
  AddToPendingIndex(pending, 9, WithCode('L', 2));
  Flush();
  Flush();  // nothing pending: nothing written
  // 4 stays before 2 because the lists are not sorted. 9 follows once, because the first flush
  // emptied the list and left nothing to write again.
  EXPECT_EQ(Entries("local. 2"), (std::vector<int16_t>{4, 2, 9}));
}

TEST_F(IndexFilesTest, AFlushWithNothingPendingOpensNothing) {
  // Into a directory that does not exist: any opening would be reported.
  FlushPendingIndexLists(EmployerStore(files, (dir.path() / "nodir").string() + "/"), pending);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(FilesInDirectory().empty());
}

TEST_F(IndexFilesTest, FailuresAreReportedAndTheListsStillEmptied) {
  AddToPendingIndex(pending, 3, WithCode('L', 1));
  AddToPendingIndex(pending, 4, WithCode('A', 1));
  FlushPendingIndexLists(EmployerStore(files, (dir.path() / "nodir").string() + "/"), pending);
  // Each opening fails (76); writing to the file that is not open is 52.
  EXPECT_EQ(codes, (std::vector<ErrorCode>{76, 52, 52, 76, 52, 52}));
  EXPECT_TRUE(pending.Empty());
}

TEST_F(IndexFilesTest, ReadingEmptyOddAndNegativeEntries) {
  WriteBytes(File("empty"), {});
  EXPECT_TRUE(Entries("empty").empty());
  WriteBytes(File("odd"), {1, 0, 255, 255, 7});
  // The bytes 255, 255 are the signed value -1, and the single 7 at the end is no entry.
  EXPECT_EQ(Entries("odd"), (std::vector<int16_t>{1, -1}));
  // Not open: nothing is stored.
  std::vector<int16_t> entries = {42};
  EXPECT_FALSE(ReadIndexEntries(files, 6, entries));
  // A failed reading leaves the vector as it was, whereas reading an empty file succeeds and
  // clears it.
  EXPECT_EQ(entries, (std::vector<int16_t>{42}));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{52}));
}

// The one test of whether an index file's entry names its record rightly:
// the file of the record's own code and week.
TEST(BelongsIn, TheFileOfTheRecordsOwnCodeAndWeek) {
  struct Case {
    char code;
    int16_t week;
    IndexKind kind;
    int fileWeek;
    bool belongs;
  } cases[] = {
      {'L', 3, IndexKind::LocalIndex, 3, true},
      {'L', 3, IndexKind::LocalIndex, 4, false},    // the week changed since
      {'L', 3, IndexKind::DistantIndex, 3, false},  // the code changed since
      {'D', 12, IndexKind::DistantIndex, 12, true},
      {'D', 12, IndexKind::LocalIndex, 2, false},
      {'A', 7, IndexKind::AgencyIndex, 0, true},  // agencies: any week
      {'C', 0, IndexKind::ContractorIndex, 0, true},
      {'C', 0, IndexKind::AgencyIndex, 0, false},
      {DeletedMark, 0, IndexKind::LocalIndex, 0, false},
      {'L', 6, IndexKind::LocalIndex, 6, false},  // no such week
      {'l', 1, IndexKind::LocalIndex, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BelongsIn(c.kind, c.fileWeek, WithCode(c.code, c.week)), c.belongs)
        << c.code << " " << c.week << " in " << IndexFileName("", c.kind, c.fileWeek);
  }
}

TEST_F(IndexFilesTest, AnEntryIsAppendedToTheFileOfItsCodeAndWeek) {
  AppendIndexEntry(store, 4, WithCode('D', 7));
  AppendIndexEntry(store, 2, WithCode('D', 7));
  AppendIndexEntry(store, 9, WithCode('Q', 7));  // belongs nowhere
  EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"distant. 7"}));
  EXPECT_EQ(Entries("distant. 7"), (std::vector<int16_t>{4, 2}));
  EXPECT_EQ(files.OpenCount(), 0);
}

// A file of several blocks is read block by block, every entry in order,
// the entries across a block's end included.
TEST_F(IndexFilesTest, EntriesAreVisitedBlockByBlock) {
  // This makes 98304 + 5 = 98309 entries, or 196618 bytes. With the stray byte the file fills
  // three blocks of 65536 bytes and leaves 11 bytes for a fourth.
  const std::size_t entries = 3 * IndexBlockBytes / 2 + 5;
  std::vector<uint8_t> bytes;
  for (std::size_t k = 0; k < entries; ++k) {
    // The values run from 1 to 32767 and start again, so they stay positive as signed 16-bit
    // numbers. A block holds 32768 entries, one more than a cycle, so the three full blocks begin
    // with 1, 2 and 3, and a block skipped or read twice would break the order.
    const auto n = static_cast<uint16_t>(k % 32767 + 1);
    bytes.push_back(static_cast<uint8_t>(n & 0xFF));
    bytes.push_back(static_cast<uint8_t>(n >> 8));
  }
  bytes.push_back(9);  // a stray last byte
  WriteBytes(File("local. 1"), bytes);
  ASSERT_TRUE(files.Open(5, File("local. 1").string(), platform::OpenMode::Input));
  std::size_t seen = 0;
  bool inOrder = true;
  EXPECT_TRUE(ForEachIndexEntry(files, 5, [&](int16_t n) {
    // One mismatch keeps inOrder false for the rest of the file, so a failure is reported once and
    // not for thousands of entries.
    inOrder = inOrder && n == static_cast<int16_t>(seen % 32767 + 1);
    ++seen;
  }));
  files.Close(5);
  // The count catches what the order check cannot: entries missing at the end.
  EXPECT_EQ(seen, entries);
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(codes.empty());
}

// An index file that is no regular file is refused at its opening (75)
// instead of the opening waiting for a writer that never comes.
TEST_F(IndexFilesTest, APipeInPlaceOfAnIndexFileIsRefusedAtOnce) {
  // The pipe must exist, or the opening would fail for another reason than the one tested.
  ASSERT_EQ(::mkfifo(File("local. 2").c_str(), 0600), 0);
  EXPECT_FALSE(files.Open(5, File("local. 2").string(), platform::OpenMode::Input));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{75}));
  // The refused opening must not leave number 5 in use.
  EXPECT_EQ(files.OpenCount(), 0);
}

// Filing a record in its own index file reads that file only up to the
// number: in a sparse file of 64 MiB (the largest taken) that names it first, it is found in
// the first block and not appended; one not named is appended once, also
// when it stands in the file's last block, and a file not there is made.
TEST_F(IndexFilesTest, FilingInTheOwnIndexStopsAtTheNumber) {
  const EmployerRecord local = WithCode('L', 3);
  WriteBytes(File("local. 3"), {7, 0, 9, 0});
  constexpr off_t Large = LargestIndexFile;
  ASSERT_EQ(::truncate(File("local. 3").c_str(), Large), 0);
  FileInOwnIndex(store, 7, local);
  EXPECT_EQ(fs::file_size(File("local. 3")), static_cast<std::uintmax_t>(Large));

  WriteBytes(File("local. 3"), std::vector<uint8_t>(3 * IndexBlockBytes + 2, 0));
  FileInOwnIndex(store, 9, local);
  FileInOwnIndex(store, 9, local);
  FileInOwnIndex(store, 4, WithCode('D', 2));
  std::vector<int16_t> expected(3 * IndexBlockBytes / 2 + 1, 0);
  expected.push_back(9);
  EXPECT_EQ(Entries("local. 3"), expected);
  EXPECT_EQ(Entries("distant. 2"), (std::vector<int16_t>{4}));
  EXPECT_TRUE(codes.empty());
}

// An index file that grew beyond the largest an index file can be since
// set-up is read only as far as that (nothing after it is an entry of the
// program's), and filing a record in it reads nothing and appends nothing:
// its name is given back for the user to be told.
TEST_F(IndexFilesTest, AnIndexFileLargerThanAnyIsNotReadThroughNorFiledIn) {
  WriteBytes(File("local. 3"), {7, 0});
  ASSERT_EQ(::truncate(File("local. 3").c_str(), LargestIndexFile + 2), 0);
  {
    std::fstream file(File("local. 3"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(LargestIndexFile);
    file.write("\x09\x00", 2);
  }
  ASSERT_TRUE(files.Open(IndexFileNumber, File("local. 3"), platform::OpenMode::Input));
  int64_t entries = 0;
  bool nineSeen = false;
  ASSERT_TRUE(ForEachIndexBlock(files, IndexFileNumber, [&](std::span<const int16_t> block) {
    entries += static_cast<int64_t>(block.size());
    nineSeen = nineSeen || std::find(block.begin(), block.end(), 9) != block.end();
  }));
  files.Close(IndexFileNumber);
  EXPECT_EQ(entries, LargestIndexFile / 2);
  EXPECT_FALSE(nineSeen);

  constexpr off_t Huge = 4LL * 1024 * 1024 * 1024;
  ASSERT_EQ(::truncate(File("local. 3").c_str(), Huge), 0);
  EXPECT_EQ(FileInOwnIndex(store, 7, WithCode('L', 3)), File("local. 3").string());
  EXPECT_EQ(FileInOwnIndex(store, 9, WithCode('L', 3)), File("local. 3").string());
  EXPECT_EQ(fs::file_size(File("local. 3")), static_cast<std::uintmax_t>(Huge));
  EXPECT_EQ(FileInOwnIndex(store, 4, WithCode('D', 2)), "");
  EXPECT_EQ(Entries("distant. 2"), (std::vector<int16_t>{4}));
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(files.OpenCount(), 0);
}

}  // namespace
}  // namespace records
