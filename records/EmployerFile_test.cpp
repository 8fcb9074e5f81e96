// SPDX-License-Identifier: MIT
// "employer.dat" and "deleted.rec" on real files in a temporary directory.
#include "records/EmployerFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "text/NumberText.h"

namespace records {
namespace {

namespace fs = std::filesystem;
using platform::ErrorAction;
using platform::ErrorCode;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteText;

// Thrown by the recording handler where the program would end.
struct Ended {};

// A store on a fresh directory whose failure handler records every code and
// acts as the program does for the codes met here: 52 and 63 end the
// program, the others go on.
struct EmployerFileTest : ::testing::Test {
  TempDir dir;
  std::vector<ErrorCode> codes;
  platform::FileTable files{[this](ErrorCode code) {
    codes.push_back(code);
    if (code == 52 || code == 63) throw Ended{};
    return ErrorAction::ContinueNext;
  }};
  EmployerStore store{files, dir.Prefix()};
  fs::path File(const std::string& name) const { return dir.path() / name; }

  EmployerRecord Record(const std::string& company, char code = 'L', int16_t week = 2) {
    EmployerRecord record;
    record.code = code;
    record.week = week;
    record.company = FitField(company, AddressWidth);
    record.history = FitField("01-87 02-87", HistoryWidth);
    return record;
  }
  std::vector<int16_t> LoadFrom(const std::string& text) {
    WriteText(File("deleted.rec"), text);
    LoadDeletedList(store);
    return store.deletedList;
  }
};

TEST_F(EmployerFileTest, RecordCountIsTheLengthRoundedToWholeRecords) {
  struct Case {
    int64_t length;
    int16_t count;
  } cases[] = {{0, 0}, {171, 0}, {172, 1}, {343, 1}, {10 * 343 + 171, 10}, {10 * 343 + 172, 11}};
  for (const Case& c : cases) {
    WriteBytes(File("employer.dat"), std::vector<uint8_t>(static_cast<std::size_t>(c.length), 'x'));
    store.recordCount = -1;
    OpenEmployerFile(store);
    EXPECT_EQ(store.recordCount, c.count) << c.length;
    CloseEmployerFile(store);
  }
  EXPECT_TRUE(codes.empty());
}

TEST_F(EmployerFileTest, APartialLastRecordReadsWithZerosAfterItsBytes) {
  std::vector<uint8_t> bytes(10 * 343 + 172);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i % 26);
  WriteBytes(File("employer.dat"), bytes);
  OpenEmployerFile(store);
  ASSERT_EQ(store.recordCount, 11);
  EmployerRecord record;
  ASSERT_TRUE(ReadEmployer(store, 11, record));
  RecordBytes expected{};
  std::copy(bytes.begin() + 10 * 343, bytes.end(), expected.begin());
  EXPECT_EQ(EncodeEmployer(record), expected);
  EXPECT_EQ(expected[171], bytes.back());
  EXPECT_EQ(expected[172], 0);
}

TEST_F(EmployerFileTest, OpeningCreatesTheFileAndRecordsGoToTheirSlots) {
  OpenEmployerFile(store);
  ASSERT_TRUE(fs::exists(File("employer.dat")));
  EXPECT_EQ(store.recordCount, 0);
  EXPECT_EQ(NextRecordNumber(store), 1);
  ASSERT_TRUE(WriteEmployer(store, 1, Record("Acme")));
  ASSERT_TRUE(WriteEmployer(store, 2, Record("Bolt", 'D', 12)));
  TakeRecordNumber(store);
  TakeRecordNumber(store);
  EXPECT_EQ(store.recordCount, 2);
  CloseEmployerFile(store);
  EXPECT_FALSE(files.IsOpen(EmployerFileNumber));

  const std::vector<uint8_t> onDisk = ReadBytes(File("employer.dat"));
  ASSERT_EQ(onDisk.size(), 2u * 343);
  EXPECT_EQ(std::vector<uint8_t>(onDisk.begin() + 343, onDisk.begin() + 346),
            (std::vector<uint8_t>{'D', 12, 0}));

  EmployerStore again(files, dir.Prefix());
  OpenEmployerFile(again);
  EXPECT_EQ(again.recordCount, 2);
  EmployerRecord record;
  ASSERT_TRUE(ReadEmployer(again, 2, record));
  EXPECT_EQ(record, Record("Bolt", 'D', 12));
  EXPECT_TRUE(codes.empty());
}

// Records written together leave the file exactly as writing them one by
// one does: neighbours, records far apart, a record before the one
// written last, the same record twice, the partial last record and records
// beyond the end, and more than one joined write can take.
TEST_F(EmployerFileTest, RecordsWrittenTogetherLeaveWhatWritingThemOneByOneLeaves) {
  std::vector<uint8_t> start(200 * 343 + 200);
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>('A' + i % 26);
  struct Case {
    const char* name;
    std::vector<int16_t> numbers;
  } cases[] = {
      {"neighbours", {2, 3, 5, 9}},           {"far apart", {1, 30, 60}},
      {"back and forth", {5, 3, 4, 9, 8}},    {"twice", {7, 7, 8}},
      {"past the end", {199, 201, 202, 205}}, {"more than one write takes", {}},
  };
  for (int16_t n = 1; n <= 200; ++n) cases[5].numbers.push_back(n);
  for (const Case& c : cases) {
    std::vector<NumberedBytes> records;
    for (int16_t n : c.numbers) {
      NumberedBytes record{n, {}};
      record.bytes.fill(static_cast<uint8_t>('a' + (n + records.size()) % 26));
      records.push_back(record);
    }
    TempDir oneByOne;
    WriteBytes(oneByOne.path() / "employer.dat", start);
    {
      platform::FileTable table;
      EmployerStore each(table, oneByOne.Prefix());
      OpenEmployerFile(each);
      for (const NumberedBytes& record : records) {
        ASSERT_TRUE(WriteEmployer(each, record.number, DecodeEmployer(record.bytes))) << c.name;
      }
      CloseEmployerFile(each);
    }
    WriteBytes(File("employer.dat"), start);
    OpenEmployerFile(store);
    EXPECT_TRUE(WriteEmployers(store, records)) << c.name;
    CloseEmployerFile(store);
    EXPECT_EQ(ReadBytes(File("employer.dat")), ReadBytes(oneByOne.path() / "employer.dat"))
        << c.name;
  }
  EXPECT_TRUE(codes.empty());
}

// A run through a list of numbers with the reader gets, for each number
// asked for, what ReadEmployer gives: records read together or alone, from
// the list in any order, passed over, off the list, and past the end of the
// file (a partial last record, then zeros).
TEST_F(EmployerFileTest, RecordsReadTogetherAreWhatReadingThemOneByOneGives) {
  std::vector<uint8_t> bytes(200 * 343 + 200);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i % 26);
  WriteBytes(File("employer.dat"), bytes);
  OpenEmployerFile(store);
  struct Case {
    const char* name;
    std::vector<int16_t> list, asked;
  } cases[] = {
      {"neighbours", {2, 3, 5, 9}, {2, 3, 5, 9}},
      {"far apart", {1, 30, 60}, {1, 30, 60}},
      {"back and forth", {5, 3, 4, 9, 8}, {5, 3, 4, 9, 8}},
      {"twice", {7, 7, 8}, {7, 7, 8}},
      {"some passed over", {10, 11, 12, 13, 14}, {10, 13}},
      {"one off the list", {20, 21, 22}, {20, 50, 21, 22}},
      {"past the end", {199, 200, 201, 202, 205}, {199, 200, 201, 202, 205}},
      {"more than one read takes", {}, {}},
  };
  for (int16_t n = 1; n <= 200; ++n) cases[7].list.push_back(n);
  cases[7].asked = cases[7].list;
  for (const Case& c : cases) {
    EmployerReader reader(store, c.list);
    for (int16_t n : c.asked) {
      EmployerRecord together, alone;
      ASSERT_TRUE(reader.Read(n, together)) << c.name << " " << n;
      ASSERT_TRUE(ReadEmployer(store, n, alone)) << c.name << " " << n;
      EXPECT_EQ(together, alone) << c.name << " " << n;
    }
  }
  EXPECT_TRUE(codes.empty());
  // A number below 1 is 63, as ReadEmployer's.
  const std::vector<int16_t> list = {3, 0, 4};
  EmployerReader reader(store, list);
  EmployerRecord record;
  EXPECT_TRUE(reader.Read(3, record));
  EXPECT_THROW(reader.Read(0, record), Ended);
  EXPECT_EQ(codes, std::vector<ErrorCode>{63});
}

// Records that cannot be read together are read one by one, and each
// failure is reported once, as reading them one by one reports it (here an
// "employer.dat" whose descriptor a pipe has taken the place of once it was
// open, which no positioned read can read: a pipe by that name is refused
// at the opening).
TEST_F(EmployerFileTest, RecordsThatCannotBeReadTogetherAreReportedOneByOne) {
  WriteBytes(File("employer.dat"), std::vector<uint8_t>(4 * 343, 'x'));
  std::vector<ErrorCode> reported;
  platform::FileTable table([&reported](ErrorCode code) {
    reported.push_back(code);
    return ErrorAction::ContinueNext;
  });
  EmployerStore pipe(table, dir.Prefix());
  OpenEmployerFile(pipe);
  ASSERT_TRUE(table.IsOpen(EmployerFileNumber));
  ASSERT_TRUE(reported.empty());
  int opened = -1;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == fs::canonical(File("employer.dat")))
      opened = std::stoi(entry.path().filename());
  }
  ASSERT_GE(opened, 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_GE(::dup2(ends[0], opened), 0);
  ::close(ends[0]);
  ::close(ends[1]);
  EmployerRecord record = Record("unchanged");
  EXPECT_FALSE(ReadEmployer(pipe, 2, record));
  ASSERT_EQ(reported.size(), 1u);
  const ErrorCode code = reported[0];
  reported.clear();
  const std::vector<int16_t> list = {2, 3, 4};
  EmployerReader reader(pipe, list);
  for (int16_t n : list) EXPECT_FALSE(reader.Read(n, record)) << n;
  EXPECT_EQ(reported, std::vector<ErrorCode>(3, code));
  EXPECT_EQ(record, Record("unchanged"));
}

// Records written together that do not all fit (the file size limit stands
// for a full disk) are taken back together: the file stays as it was; a
// number below 1 among them is 63.
TEST_F(EmployerFileTest, RecordsWrittenTogetherAreTakenBackTogether) {
  std::vector<uint8_t> start(3 * 343, 'x');
  WriteBytes(File("employer.dat"), start);
  auto writeBeyondTheLimit = [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {3 * 343 + 100, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    OpenEmployerFile(store);
    std::vector<NumberedBytes> records = {{2, {}}, {3, {}}, {4, {}}};
    for (NumberedBytes& record : records) record.bytes.fill('n');
    int failures = WriteEmployers(store, records) ? 1 : 0;
    files.CloseAll();
    if (codes != std::vector<ErrorCode>{61}) failures |= 2;
    std::exit(failures);
  };
  EXPECT_EXIT(writeBeyondTheLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadBytes(File("employer.dat")), start);

  OpenEmployerFile(store);
  std::vector<NumberedBytes> records = {{1, {}}, {0, {}}};
  records[0].bytes.fill('n');
  EXPECT_THROW(WriteEmployers(store, records), Ended);
  EXPECT_EQ(codes, std::vector<ErrorCode>{63});
}

TEST_F(EmployerFileTest, ARecordNumberBelowOneEndsTheProgramAndTouchesNothing) {
  OpenEmployerFile(store);
  ASSERT_TRUE(WriteEmployer(store, 1, Record("Acme")));
  EmployerRecord record = Record("unchanged");
  EXPECT_THROW(ReadEmployer(store, 0, record), Ended);
  EXPECT_THROW(WriteEmployer(store, -3, Record("Bolt")), Ended);
  EXPECT_EQ(codes, (std::vector<ErrorCode>{63, 63}));
  EXPECT_EQ(record, Record("unchanged"));
  EXPECT_EQ(fs::file_size(File("employer.dat")), 343u);
}

TEST_F(EmployerFileTest, ASecondCopyOfTheProgramIsRefused) {
  platform::FileTable otherFiles;
  EmployerStore other(otherFiles, dir.Prefix());
  OpenEmployerFile(other);
  ASSERT_TRUE(otherFiles.IsOpen(EmployerFileNumber));
  OpenEmployerFile(store);
  EXPECT_EQ(codes, (std::vector<ErrorCode>{70}));
  EXPECT_FALSE(files.IsOpen(EmployerFileNumber));
}

TEST_F(EmployerFileTest, DeletedNumbersAreReusedLastInFirstOut) {
  OpenEmployerFile(store);
  for (int16_t n = 1; n <= 10; ++n) {
    ASSERT_TRUE(WriteEmployer(store, n, Record("Firm " + std::to_string(n))));
    TakeRecordNumber(store);
  }
  EmployerRecord five = Record("Firm 5");
  MarkDeleted(store, 5, five);
  EmployerRecord nine = Record("Firm 9");
  MarkDeleted(store, 9, nine);
  EXPECT_TRUE(IsDeleted(store, 5));
  EXPECT_TRUE(IsDeleted(store, 9));
  EXPECT_FALSE(IsDeleted(store, 7));

  // The deleted record keeps every field but its code and week.
  EmployerRecord read;
  ASSERT_TRUE(ReadEmployer(store, 5, read));
  EmployerRecord expected = Record("Firm 5");
  expected.code = DeletedMark;
  expected.week = 0;
  EXPECT_EQ(read, expected);
  EXPECT_EQ(five, expected);

  EXPECT_EQ(NextRecordNumber(store), 9);
  EXPECT_EQ(NextRecordNumber(store), 9);  // asking changes nothing
  TakeRecordNumber(store);
  EXPECT_EQ(NextRecordNumber(store), 5);
  TakeRecordNumber(store);
  EXPECT_EQ(NextRecordNumber(store), 11);
  EXPECT_EQ(store.recordCount, 10);
  EXPECT_TRUE(codes.empty());
}

TEST_F(EmployerFileTest, ARecordIsListedAsDeletedOnceAndOnlyWhenMarkedOnDisk) {
  OpenEmployerFile(store);
  ASSERT_TRUE(WriteEmployer(store, 1, Record("Acme")));
  TakeRecordNumber(store);
  EmployerRecord record = Record("Acme");
  MarkDeleted(store, 1, record);
  MarkDeleted(store, 1, record);
  EXPECT_EQ(store.deletedList, (std::vector<int16_t>{1}));

  // employer.dat not open: the write fails, so the number stays off the list.
  CloseEmployerFile(store);
  EXPECT_THROW(MarkDeleted(store, 1, record), Ended);
  platform::FileTable lenient;
  EmployerStore unopened(lenient, dir.Prefix());
  MarkDeleted(unopened, 4, record);
  EXPECT_TRUE(unopened.deletedList.empty());
}

TEST_F(EmployerFileTest, NewEmployerIsBlankEvenAfterAnotherRecordWasRead) {
  EmployerRecord record = Record("Acme", 'D', 9);
  calendar::ScheduleNumbers schedule;
  schedule.cycleWeek = 4;
  NewEmployer(record, schedule);
  EXPECT_EQ(record.code, 'L');
  EXPECT_EQ(record.week, 4);
  EXPECT_EQ(record.company, std::string(42, ' '));
  EXPECT_EQ(record.history, std::string(60, ' '));
  EXPECT_EQ(record.note, std::string(70, ' '));
}

TEST_F(EmployerFileTest, DeletedRecBytes) {
  EXPECT_EQ(DeletedListText({}), " 0 \r\n");
  EXPECT_EQ(DeletedListText({17}), " 1 \r\n 17 \r\n");
  store.deletedList = {4, 12, 7};
  SaveDeletedList(store);
  EXPECT_EQ(ReadText(File("deleted.rec")), " 3 \r\n 4 \r\n 12 \r\n 7 \r\n");
  store.deletedList.clear();
  SaveDeletedList(store);
  EXPECT_EQ(ReadBytes(File("deleted.rec")), (std::vector<uint8_t>{32, 48, 32, 13, 10}));
  EXPECT_FALSE(fs::exists(File("deleted.rec.new")));
  EXPECT_EQ(files.OpenCount(), 0);
}

TEST_F(EmployerFileTest, SavingReplacesTheWholeFileAtOnce) {
  // A longer old file: nothing of it may remain after the new, shorter one.
  WriteText(File("deleted.rec"), " 3 \r\n 4 \r\n 12 \r\n 7 \r\n");
  store.deletedList = {12};
  OpenEmployerFile(store);  // "employer.dat" holds number 1
  SaveDeletedList(store);
  EXPECT_EQ(ReadText(File("deleted.rec")), " 1 \r\n 12 \r\n");
  EXPECT_TRUE(codes.empty());
}

// Saving at Quit replaces only "deleted.rec" itself: a link planted as
// "deleted.rec.new" is never followed, and a "deleted.rec" that is a link
// (the data kept elsewhere) stays a link while the file it leads to is
// replaced.
TEST_F(EmployerFileTest, SavingFollowsNoPlantedLinkAndKeepsALink) {
  fs::create_directory(File("kept"));
  WriteText(File("kept/deleted.rec"), " 0 \r\n");
  fs::create_symlink(File("kept/deleted.rec"), File("deleted.rec"));
  WriteText(File("victim"), "not yours");
  fs::create_symlink(File("victim"), File("deleted.rec.new"));
  store.deletedList = {9};
  SaveDeletedList(store);
  EXPECT_TRUE(fs::is_symlink(File("deleted.rec")));
  EXPECT_EQ(ReadText(File("kept/deleted.rec")), " 1 \r\n 9 \r\n");
  EXPECT_EQ(ReadText(File("victim")), "not yours");
  EXPECT_TRUE(fs::is_symlink(File("deleted.rec.new")));
  EXPECT_TRUE(codes.empty());
}

TEST_F(EmployerFileTest, SavedListsLoadBackWhateverTheirLength) {
  for (int16_t n = 1; n <= 150; ++n) store.deletedList.push_back(static_cast<int16_t>(n * 200));
  const std::vector<int16_t> saved = store.deletedList;
  SaveDeletedList(store);
  store.deletedList.clear();
  LoadDeletedList(store);
  EXPECT_EQ(store.deletedList, saved);
  EXPECT_TRUE(IsDeleted(store, 30000));
  EXPECT_EQ(files.OpenCount(), 0);
  EXPECT_TRUE(codes.empty());
}

TEST_F(EmployerFileTest, CreatesTenBytesLoadAsAnEmptyList) {
  EXPECT_TRUE(LoadFrom(" 0 \r\n 0 \r\n").empty());
  EXPECT_TRUE(codes.empty());
}

// A damaged "deleted.rec": what is kept, and what is reported.
TEST_F(EmployerFileTest, DamagedDeletedRec) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int16_t> list;
    std::vector<ErrorCode> codes;
  } cases[] = {
      {"empty", "", {}, {62}},
      {"only blanks and line ends", "  \r\n\r\n", {}, {62}},
      {"count larger than the entries", " 3 \r\n 4 \r\n 5 \r\n", {4, 5}, {62}},
      {"entries that are not numbers", " 3 \r\n abc \r\n 7 \r\n 9x \r\n", {7}, {}},
      {"zero, negative and fractional entries", " 4 \r\n-4 \r\n 0 \r\n 2.5 \r\n 9 \r\n", {9}, {}},
      {"entries beyond 32767", " 2 \r\n 40000 \r\n 32767 \r\n", {32767}, {}},
      {"a number twice", " 3 \r\n 4 \r\n 4 \r\n 6 \r\n", {4, 6}, {}},
      {"negative count", "-2 \r\n 5 \r\n", {}, {}},
      {"count that is no number", "x \r\n 5 \r\n", {}, {}},
      {"lines after the last entry", " 1 \r\n 5 \r\n 6 \r\n junk", {5}, {}},
      {"commas and bare line feeds", "3\n 8, 9 ,10\n", {8, 9, 10}, {}},
      {"no line end at the end", " 1 \r\n 12", {12}, {}},
  };
  for (const Case& c : cases) {
    codes.clear();
    store.deletedList = {99};
    EXPECT_EQ(LoadFrom(c.text), c.list) << c.name;
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(files.OpenCount(), 0) << c.name;
  }
}

// A damaged list far longer than the file can hold: cut at 32767 entries
// with one "input past end of file". (How fast it loads is a benchmark
// figure; the entries here all differ, which made the old check of repeats
// take quadratic time.)
TEST_F(EmployerFileTest, AListLongerThanTheFileCanHoldIsCutThere) {
  struct Case {
    const char* name;
    long long count;
    long long entries;
    std::size_t kept;
    std::vector<ErrorCode> codes;
  } cases[] = {
      {"exactly every record number", 32767, 32767, 32767, {}},
      {"a count of 2,000,000 and as many entries", 2000000, 2000000, 32767, {62}},
      {"a count beyond the entries and beyond 32767", 2000000, 40, 40, {62}},
  };
  for (const Case& c : cases) {
    codes.clear();
    std::string text = text::NumberText(c.count) + "\r\n";
    for (long long k = 0; k < c.entries; ++k) text += text::NumberText(k % 32767 + 1) + "\r\n";
    EXPECT_EQ(LoadFrom(text).size(), c.kept) << c.name;
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(files.OpenCount(), 0) << c.name;
  }
}

TEST_F(EmployerFileTest, MissingDeletedRecIsReportedThenEndsTheProgram) {
  EXPECT_THROW(LoadDeletedList(store), Ended);
  EXPECT_EQ(codes, (std::vector<ErrorCode>{53, 52}));
  EXPECT_TRUE(store.deletedList.empty());
}

TEST_F(EmployerFileTest, MissingDataDirectory) {
  EmployerStore lost(files, (dir.path() / "nodir").string() + "/");
  EXPECT_THROW(LoadDeletedList(lost), Ended);
  EXPECT_EQ(codes, (std::vector<ErrorCode>{76, 52}));
}

}  // namespace
}  // namespace records
