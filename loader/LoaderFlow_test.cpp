// SPDX-License-Identifier: MIT
// The loader against real data files in a temporary directory: the
// employers stored, the commit, the export loaded back, and whole loader
// sessions against the test terminal.
#include "loader/LoaderFlow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "console/Console.h"
#include "loader/Commit.h"
#include "loader/ImportPlan.h"
#include "loader/LoaderTesting.h"
#include "records/ContactDetails.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/IndexFiles.h"
#include "session/Session.h"
#include "tests/support/DataFiles.h"
#include "tests/support/DeviceNode.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace loader {
namespace {

using records::EmployerRecord;
using namespace testing_data;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

TEST(RecordNumbersText, RunsAndSingleNumbers) {
  EXPECT_EQ(RecordNumbersText({}), "");
  EXPECT_EQ(RecordNumbersText({7}), "7");
  EXPECT_EQ(RecordNumbersText({9, 5, 12, 13, 14}), "9, 5, 12 to 14");
  EXPECT_EQ(RecordNumbersText({1, 2, 4, 5, 6, 7}), "1, 2, 4 to 7");
}

// ---------------------------------------------------------------- data files

// A data directory with "deleted.rec" and "employer.dat" as given, and a
// program on it (the loader's prefixes come from the arguments).
struct DataDirectory : ::testing::Test, testing_support::TestConsole {
  void SetUpFiles(const std::vector<int16_t>& deleted, const std::vector<EmployerRecord>& stored) {
    WriteText(dir.path() / "deleted.rec", records::DeletedListText(deleted));
    employerBytes = EncodeAll(stored);
    testing_support::WriteBytes(dir.path() / "employer.dat", employerBytes);
  }
  // Sets up the files as the loader does before it plans (the program's own
  // set-up, the mending of what a stop left included).
  void OpenFiles() {
    session.store.dataPrefix = dir.Prefix();
    session.schedule = Schedule;
    testing_support::DataFiles::SetUp(session.store);
    ASSERT_TRUE(ReadStoredEmployers(session.store, stored));
  }
  EmployerRecord RecordInFile(int n) {
    std::vector<uint8_t> bytes = ReadBytes(dir.path() / "employer.dat");
    std::span<const uint8_t, records::RecordLength> slice(
        bytes.data() + (n - 1) * records::RecordLength, records::RecordLength);
    return records::DecodeEmployer(slice);
  }
  std::vector<uint8_t> Bytes(const char* name) { return ReadBytes(dir.path() / name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir.path() / name); }
  std::vector<std::string> IndexFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("local.") || name.starts_with("distant.") || name == "agency" ||
          name == "contract.or") {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  platform::FileTable files;
  session::Session session{console, files, {"/opt/bin/ferlint", dir.Prefix()}};
  std::vector<uint8_t> employerBytes;
  std::vector<StoredEmployer> stored;
};

TEST_F(DataDirectory, StoredEmployersLeaveOutDeletedRecordsButNotLiveOnesOnTheList) {
  // Number 2 is on the list but its record is live (a list older than the
  // records); record 3 carries the mark without being on the list.
  SetUpFiles({2}, {Employer("A", "A"), Employer("B", "B"), Deleted()});
  OpenFiles();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].number, 1);
  EXPECT_EQ(stored[1].number, 2);
  EXPECT_EQ(FreeRecordNumbers(session.store), 1 + 32767 - 3);
}

TEST_F(DataDirectory, CommitReusesDeletedSlotsLastInFirstOutThenAppends) {
  std::vector<EmployerRecord> records(10);
  for (int n = 1; n <= 10; ++n) records[n - 1] = Employer("P" + std::to_string(n), "C");
  records[4] = Deleted();
  records[8] = Deleted();
  SetUpFiles({5, 9}, records);
  // An index file from earlier runs is appended to, not replaced.
  testing_support::WriteBytes(dir.path() / "local. 3", {26, 0});
  OpenFiles();
  ImportPlan plan = PlanImport(
      "company,code,week\r\nNew L3,L,3\r\nNew D12,D,12\r\nNew A,A,\r\nNew C,C,\r\nNew L3b,,3\r\n",
      Schedule, stored, FreeRecordNumbers(session.store));
  ASSERT_EQ(plan.employers.size(), 5u);

  CommitOutcome outcome = CommitImport(session, plan);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{9, 5, 11, 12, 13}));
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));

  EXPECT_EQ(Bytes("employer.dat").size(), 13u * records::RecordLength);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(RecordInFile(outcome.numbers[k]), plan.employers[k].record) << k;
  }
  for (int n : {1, 2, 3, 4, 6, 7, 8, 10}) EXPECT_EQ(RecordInFile(n), records[n - 1]) << n;

  // "local. 4": the stored employers, which no index file named, filed by
  // the set-up.
  EXPECT_EQ(IndexFiles(), Fields({"agency", "contract.or", "distant. 12", "local. 3", "local. 4"}));
  EXPECT_EQ(Bytes("local. 4"),
            (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0, 6, 0, 7, 0, 8, 0, 10, 0}));
  EXPECT_EQ(Bytes("local. 3"), (std::vector<uint8_t>{26, 0, 9, 0, 13, 0}));
  EXPECT_EQ(Bytes("distant. 12"), (std::vector<uint8_t>{5, 0}));
  EXPECT_EQ(Bytes("agency"), (std::vector<uint8_t>{11, 0}));
  EXPECT_EQ(Bytes("contract.or"), (std::vector<uint8_t>{12, 0}));
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n");
}

TEST_F(DataDirectory, CommitWithoutReusedSlotsLeavesDeletedRecAlone) {
  WriteText(dir.path() / "deleted.rec", " 0 \r\n 0 \r\n");  // as Create writes it
  OpenFiles();
  ImportPlan plan =
      PlanImport("company\nAcme\n", Schedule, stored, FreeRecordNumbers(session.store));
  CommitOutcome outcome = CommitImport(session, plan);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{1}));
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n 0 \r\n");
  EXPECT_EQ(Bytes("local. 4"), (std::vector<uint8_t>{1, 0}));
}

TEST_F(DataDirectory, ANumberOnTheListWhoseRecordIsLiveIsNotOverwritten) {
  SetUpFiles({3}, {Employer("A", "A"), Employer("B", "B"), Employer("C", "C")});
  OpenFiles();
  ImportPlan plan =
      PlanImport("company\nNew\n", Schedule, stored, FreeRecordNumbers(session.store));
  CommitOutcome outcome = CommitImport(session, plan);
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{4}));
  EXPECT_EQ(RecordInFile(3), Employer("C", "C"));
  // The set-up dropped the entry from the list it works with; no number was
  // taken from the list, so "deleted.rec" is not rewritten (each set-up
  // drops the entry again until ferlint's Quit writes the list).
  EXPECT_TRUE(session.store.deletedList.empty());
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), records::DeletedListText({3}));
}

TEST_F(DataDirectory, WhenDeletedRecCannotBeReplacedNothingIsWritten) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::vector<uint8_t> deletedBefore = Bytes("deleted.rec");
  // "deleted.rec" cannot be replaced: nobody may write it.
  std::filesystem::permissions(dir.path() / "deleted.rec", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  OpenFiles();
  const std::vector<std::string> filedBySetUp = IndexFiles();
  ImportPlan plan =
      PlanImport("company\nNew\nOther\n", Schedule, stored, FreeRecordNumbers(session.store));
  ASSERT_EQ(plan.employers.size(), 2u);
  const CommitOutcome outcome = CommitImport(session, plan);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.endStatus, 1);
  EXPECT_TRUE(outcome.numbers.empty());
  EXPECT_FALSE(outcome.complete);
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(Bytes("deleted.rec"), deletedBefore);
  // Only what the set-up filed (record 1, which no file named).
  EXPECT_EQ(IndexFiles(), filedBySetUp);
  EXPECT_EQ(Bytes("local. 4"), (std::vector<uint8_t>{1, 0}));
}

TEST_F(DataDirectory, AnExportLoadsBackWhole) {
  std::vector<EmployerRecord> records = {
      Employer("Ann \"Red\" Lee", "Caf\x82, M\x81ller", "1 Elm St", 'L', 2),
      Employer("Bo", "Bolt", "", 'D', 13),
      Deleted(),
      Employer("Cy", "Crane", "9 Oak", 'C', 9),
      Employer("Di", "Dart", "", 'A', 1),
  };
  records[0].location = records::FitField("Suite 4", 42);
  records[0].cityStateZip = records::FitField("Springfield, IL 62701", 42);
  records[0].note = records::FitField("line one; \xFE two", 70);
  records[3].history = records::FitField("150687      010387", 60);
  SetUpFiles({3}, records);
  OpenFiles();
  // Contact details of every kind on two employers.
  records::ContactDetails full;
  full.email = "ann.lee@cafe.example";
  full.phone = "+1 555-0100";
  full.web = "https://cafe.example/jobs?a=1,b=2";
  full.position = "=night cook";
  full.source = "a friend, \"Bo\"";
  full.status = records::ContactStatus::Pause;
  full.pauseUntil = 20270301;
  full.followUp = 20270115;
  full.followUpNote = "call back after the interview";
  full.results = {{20270110, records::ResultKind::DoNotContact, "not before March: \"no\""}};
  records::ContactDetails stopped;
  stopped.status = records::ContactStatus::Stop;
  ASSERT_TRUE(records::WriteContact(session.store, 1, records[0], full));
  ASSERT_TRUE(records::WriteContact(session.store, 4, records[3], stopped));
  ASSERT_TRUE(ReadStoredEmployers(session.store, stored));
  const std::string exportPath = dir.Prefix() + "employers.csv";
  ASSERT_TRUE(WriteExport(session, exportPath, stored));
  const std::string exported = ReadText(exportPath);
  EXPECT_EQ(exported, ExportText(stored, clock.date));
  EXPECT_TRUE(
      exported.starts_with("\xEF\xBB\xBFrecord,code,week,personnel,company,location,"
                           "address,city,history,note,email,phone,web,position,source,status,"
                           "follow_up,follow_up_note,result\r\n1,L,2,"));
  EXPECT_NE(
      exported.find(",ann.lee@cafe.example,'+1 555-0100,\"https://cafe.example/jobs?a=1,b=2\","
                    "'=night cook,\"a friend, \"\"Bo\"\"\",pause 2027-03-01,2027-01-15,"
                    "call back after the interview,"
                    "\"2027-01-10 do not contact: not before March: \"\"no\"\"\"\r\n"),
      std::string::npos);

  // Into the same directory: every row is already there.
  ImportPlan same = PlanImport(exported, Schedule, stored, FreeRecordNumbers(session.store));
  EXPECT_TRUE(same.employers.empty());
  ASSERT_EQ(same.refused.size(), 4u);
  EXPECT_EQ(same.refused[0].reason, "same personnel, company and address as record 1");
  EXPECT_EQ(same.refused[3].reason, "same personnel, company and address as record 5");

  // Into an empty data directory: the same employers, numbered afresh.
  TempDir empty;
  WriteText(empty.path() / "deleted.rec", " 0 \r\n 0 \r\n");
  platform::FileTable otherFiles;
  session::Session other{console, otherFiles, {"/opt/bin/ferlint", empty.Prefix()}};
  other.store.dataPrefix = empty.Prefix();
  testing_support::DataFiles::SetUp(other.store);
  ImportPlan plan = PlanImport(exported, Schedule, {}, FreeRecordNumbers(other.store));
  EXPECT_TRUE(plan.refused.empty());
  EXPECT_EQ(plan.ignoredColumns, Fields({"record"}));
  CommitOutcome outcome = CommitImport(other, plan);
  ASSERT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.numbers, (std::vector<int16_t>{1, 2, 3, 4}));
  const std::vector<uint8_t> written = ReadBytes(empty.path() / "employer.dat");
  ASSERT_EQ(written.size(), 4u * records::RecordLength);
  std::size_t k = 0;
  for (int n : {1, 2, 4, 5}) {
    std::span<const uint8_t, records::RecordLength> slice(
        written.data() + k * records::RecordLength, records::RecordLength);
    records::EmployerRecord expected = records[n - 1];
    const records::EmployerRecord loaded = records::DecodeEmployer(slice);
    // A contractor's or agency's week means nothing and is not exported: it
    // is loaded as Add would give it.
    if (!records::HasWeek(expected.code)) {
      EXPECT_EQ(loaded.week, Schedule.cycleWeek) << n;
      expected.week = loaded.week;
    }
    EXPECT_EQ(loaded, expected) << n;
    ++k;
  }
  // The details came back with them, in the slots of their new numbers.
  other.store.contacts = {};
  ASSERT_TRUE(records::SetUpDataFiles(other.store));
  EXPECT_EQ(records::ReadContact(other.store, 1, records[0]), full);
  EXPECT_FALSE(records::ReadContact(other.store, 2, records[1]));
  EXPECT_EQ(records::ReadContact(other.store, 3, records[3]), stopped);
  EXPECT_FALSE(records::ReadContact(other.store, 4, records[4]));
}

// The refused rows replace only their own file: a link planted where the
// new file used to be made is never followed.
TEST_F(DataDirectory, RefusedRowsFollowNoPlantedLink) {
  WriteText(dir.path() / "victim", "not yours");
  const std::string path = (dir.path() / "jobs.csv.refused.csv").string();
  std::filesystem::create_symlink(dir.path() / "victim", path + ".new");
  ImportPlan plan = PlanImport("company,code\nAcme,X\n", Schedule, stored, {});
  ASSERT_EQ(plan.refused.size(), 1u);
  ASSERT_TRUE(WriteRefusedRows(session, path, plan));
  EXPECT_EQ(ReadText(path), RefusedRowsText(plan));
  EXPECT_EQ(ReadText(dir.path() / "victim"), "not yours");
  EXPECT_TRUE(std::filesystem::is_symlink(path + ".new"));
}

// ---------------------------------------------------------------- sessions

struct LoaderSession : DataDirectory {
  // The data files as a run of ferlint leaves them: every live employer
  // named by the index file of its code and week.
  void SetUpFiles(const std::vector<int16_t>& deleted, const std::vector<EmployerRecord>& stored) {
    DataDirectory::SetUpFiles(deleted, stored);
    platform::FileTable indexFiles;
    const records::EmployerStore indexStore(indexFiles, dir.Prefix());
    for (std::size_t k = 0; k < stored.size(); ++k) {
      records::AppendIndexEntry(indexStore, static_cast<int16_t>(k + 1), stored[k]);
    }
  }
  std::map<std::string, std::vector<uint8_t>> IndexSnapshot() {
    std::map<std::string, std::vector<uint8_t>> snapshot;
    for (const std::string& name : IndexFiles()) snapshot[name] = Bytes(name.c_str());
    return snapshot;
  }
  std::string Input(const std::string& csv, const char* name = "jobs.csv") {
    WriteText(dir.path() / name, csv);
    return (dir.path() / name).string();
  }
  std::string Row(int row) { return console.screen.Text(row); }
  // The text of a prompt-area row from column 5, without trailing blanks.
  std::string PromptRow(int row) {
    return std::string(records::WithoutTrailingBlanks(console.screen.Text(row, 5, 74)));
  }
  std::string ScreenRow(int row) {
    return std::string(records::WithoutTrailingBlanks(console.screen.Text(row)));
  }
  // Runs the loader until the keys typed are used up, and closes what it
  // left open for the next run.
  void RunUntilTheKeysEnd() {
    EXPECT_THROW(LoadData(session), console::TerminalGone);
    files.CloseAll();
  }
};

const std::string Jobs =
    "Company,Personnel,Code,Week,Fax\r\n"
    "Acme,Ann,L,3,555\r\n"
    "Bolt,Bo,X,,556\r\n"
    "Crane,Cy,D,,557\r\n";

TEST_F(LoaderSession, ImportConfirmedWritesEverythingAndTheRefusedRows) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::string input = Input(Jobs);
  terminal.TypeLine(input);
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(session);

  EXPECT_EQ(session.store.dataPrefix, dir.Prefix());
  EXPECT_EQ(session.loaderPrefix, "/opt/bin/");
  EXPECT_EQ(ScreenRow(1), std::string(25, ' ') + "Load data from outside source");
  EXPECT_EQ(ScreenRow(3), "2 employers were added: records 2, 3");
  EXPECT_EQ(PromptRow(18), "The refused rows are written to");
  EXPECT_EQ(PromptRow(19), input + ".refused.csv");
  EXPECT_EQ(PromptRow(21), "Press any key to return to the main program");
  EXPECT_EQ(console.screen.At(18, 5).background, 7);
  EXPECT_EQ(console.screen.At(3, 1).foreground, 7);
  EXPECT_TRUE(terminal.keys.empty());

  EXPECT_EQ(RecordInFile(2).company, records::FitField("Acme", 42));
  EXPECT_EQ(RecordInFile(3).company, records::FitField("Crane", 42));
  EXPECT_EQ(RecordInFile(3).week, Schedule.weekOfQuarter);
  EXPECT_EQ(Bytes("local. 3"), (std::vector<uint8_t>{2, 0}));
  EXPECT_EQ(Bytes("distant. 2"), (std::vector<uint8_t>{3, 0}));
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n");
  EXPECT_EQ(ReadText(input + ".refused.csv"),
            "reason,Company,Personnel,Code,Week,Fax\r\n"
            "\"code \"\"X\"\" is not one of L, D, C, A\",Bolt,Bo,X,,556\r\n");
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));
}

// A name the file question refuses is said on the message's row, the
// question asked afresh above it; "~/" is the home directory.
TEST_F(LoaderSession, TheFileQuestionRefusesInItsOwnRowAndKnowsTheHomeDirectory) {
  SetUpFiles({}, {});
  Input(Jobs);
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::setenv("HOME", dir.path().c_str(), 1);
  terminal.TypeLine("jobs, old.csv");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(19), "file name?");
  EXPECT_EQ(PromptRow(20), "");
  EXPECT_EQ(PromptRow(21), "Redo from start: put a name that holds a comma in double quotes.");
  terminal.TypeLine("~/jobs.csv");
  RunUntilTheKeysEnd();
  ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(ScreenRow(3), "2 employers to add, 1 row refused");
  EXPECT_EQ(PromptRow(21), "~/jobs.csv.refused.csv");
}

TEST_F(LoaderSession, SSpreadsTheEmployersWithoutAWeek) {
  SetUpFiles({}, {});
  const std::string input = Input("company,code\nA,L\nB,L\nC,L\nD,D\n");
  terminal.TypeLine(input);
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(22), "S spreads the 4 without a week over the next weeks (about 1 a week)");
  terminal.TypeLine(input);
  terminal.TypeLine("s");
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(6),
            "Spread: the 4 employers without a week, local ones over the 5 cycle weeks,");
  EXPECT_EQ(ScreenRow(7),
            "  distant ones over the 13 of the quarter, least filled first (S undoes it)");
  EXPECT_EQ(PromptRow(22), "");
  terminal.TypeLine(input);
  terminal.TypeLine("s");
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(session);
  EXPECT_EQ(RecordInFile(1).week, 4);
  EXPECT_EQ(RecordInFile(2).week, 5);
  EXPECT_EQ(RecordInFile(3).week, 1);
  EXPECT_EQ(RecordInFile(4).week, 2);
}

TEST_F(LoaderSession, TheSummaryShowsCountsReasonsAndTheQuestion) {
  SetUpFiles({}, {});
  const std::string input = Input(Jobs);
  terminal.TypeLine(input);
  EXPECT_THROW(LoadData(session), console::TerminalGone);
  EXPECT_EQ(ScreenRow(3), "2 employers to add, 1 row refused");
  EXPECT_EQ(ScreenRow(4), "from " + input);
  EXPECT_EQ(ScreenRow(5), "Columns ignored: Fax");
  EXPECT_EQ(ScreenRow(6), "Encoding: UTF-8    Separator: comma");
  // The first employers as they will be stored.
  EXPECT_EQ(ScreenRow(8), "As stored: personnel       company                    city line");
  EXPECT_EQ(ScreenRow(9), "Ann                        Acme");
  EXPECT_EQ(ScreenRow(10), "Cy                         Crane");
  EXPECT_EQ(ScreenRow(12), "row 3: code \"X\" is not one of L, D, C, A");
  EXPECT_EQ(ScreenRow(13), "");
  EXPECT_EQ(PromptRow(18), "Add the 2 employers to the data files (Y,N)?");
  EXPECT_EQ(PromptRow(20), "The refused rows will be written to");
  EXPECT_EQ(PromptRow(21), input + ".refused.csv");
}

// A file whose columns name no one to write to: the row below the summary
// says so; F shows the columns, where Enter gives one a field (a name the
// loader knows will do), Del ignores one, a name that no field has is asked
// again and Esc leaves a column as it was; Esc then goes back to the
// summary, which shows the plan with those fields, and Y stores it so.
TEST_F(LoaderSession, TheFileColumnsAreGivenTheirFieldsForThisLoad) {
  SetUpFiles({}, {});
  const std::string input = Input(
      "Organisation Title,Person,Street,Title\r\n"
      "Acme Tools,Ann Archer,12 Elm St,Ms\r\n"
      "Bolt Inc,Bo Brown,1 Ring,Mr\r\n");
  terminal.TypeLine(input);
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(3), "0 employers to add, 2 rows refused");
  EXPECT_EQ(ScreenRow(17), "No column gives the person to write to: Contact? Name?  F fixes it");
  EXPECT_EQ(PromptRow(18), "There is nothing to add.");

  terminal.TypeLine(input);
  terminal.Keys({'f'});
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(3), "      Column of the file                     Field for this load");
  EXPECT_EQ(ScreenRow(4), "   1  Organisation Title                   ignored");
  EXPECT_EQ(ScreenRow(6), "   3  Street                               address");
  EXPECT_EQ(ScreenRow(7), "   4  Title                                position");
  EXPECT_EQ(console.screen.At(4, 1).background, 7) << "the chosen column";
  EXPECT_EQ(console.screen.At(5, 1).background, 0);
  EXPECT_EQ(PromptRow(18), "Up and Down choose a column, Enter gives it a field, Del ignores it.");
  EXPECT_EQ(PromptRow(21), "No column gives the person to write to: Contact? Name?");

  terminal.TypeLine(input);
  terminal.Keys({'f', console::KeyReturn});
  terminal.TypeLine("colour");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(18), "Fields: personnel, company, location, address, city state zip, note,");
  EXPECT_EQ(PromptRow(22), "Field for Organisation Title?");
  EXPECT_EQ(PromptRow(23), "No field is named colour; type one of those above.");
  EXPECT_EQ(terminal.tones, 1);

  // The first column given the company by another of its names, the second
  // the personnel.
  const auto giveNames = [&] {
    terminal.TypeLine(input);
    terminal.Keys({'f', console::KeyReturn});
    terminal.TypeLine("Organisation");
    terminal.Keys({console::KeyDown, console::KeyReturn});
    terminal.TypeLine("contact");
  };
  giveNames();
  terminal.Keys({console::KeyDown, console::KeyReturn, console::KeyEsc});
  terminal.Keys({console::KeyDown, console::KeyDel});
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(4), "   1  Organisation Title                   company (chosen)");
  EXPECT_EQ(ScreenRow(5), "   2  Person                               personnel (chosen)");
  EXPECT_EQ(ScreenRow(6), "   3  Street                               address");
  EXPECT_EQ(ScreenRow(7), "   4  Title                                ignored (chosen)");
  EXPECT_EQ(PromptRow(21), "");

  giveNames();
  terminal.Keys({console::KeyEnd, console::KeyDel, console::KeyEsc});
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(3), "2 employers to add, 0 rows refused");
  EXPECT_EQ(ScreenRow(5), "Columns ignored: Title");
  EXPECT_EQ(ScreenRow(9), "Ann Archer                 Acme Tools");
  EXPECT_EQ(ScreenRow(17), "F chooses the field each column of the file gives");

  giveNames();
  terminal.Keys({console::KeyEnd, console::KeyDel, console::KeyEsc});
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(session);
  EXPECT_EQ(RecordInFile(1).personnel.substr(0, 11), "Ann Archer ");
  EXPECT_EQ(RecordInFile(1).company.substr(0, 11), "Acme Tools ");
  EXPECT_EQ(RecordInFile(2).address.substr(0, 7), "1 Ring ");
}

// A file of more columns than the screen has rows for shows them a page at a
// time; the chosen column stays in sight.
TEST_F(LoaderSession, ManyColumnsAreShownAPageAtATime) {
  SetUpFiles({}, {});
  std::string header = "company";
  for (int k = 2; k <= 30; ++k) header += ",Extra " + std::to_string(k);
  const std::string input = Input(header + "\r\nAcme\r\n");
  struct Case {
    std::vector<platform::KeyValue> keys;
    std::string topRow;
    std::string line17;
    int chosenRow;
  } cases[] = {
      {{},
       "   1  company                              company",
       "Columns 1 to 13 of 30; Page Up and Page Down show the others",
       4},
      {{console::KeyPageDown},
       "  14  Extra 14                             ignored",
       "Columns 14 to 26 of 30; Page Up and Page Down show the others",
       4},
      {{console::KeyEnd},
       "  18  Extra 18                             ignored",
       "Columns 18 to 30 of 30; Page Up and Page Down show the others",
       16},
      {{console::KeyEnd, console::KeyHome},
       "   1  company                              company",
       "Columns 1 to 13 of 30; Page Up and Page Down show the others",
       4},
      {{console::KeyUp},
       "   1  company                              company",
       "Columns 1 to 13 of 30; Page Up and Page Down show the others",
       4},
  };
  for (const Case& c : cases) {
    terminal.TypeLine(input);
    terminal.TypeLine("f");
    for (platform::KeyValue key : c.keys) terminal.Keys({key});
    RunUntilTheKeysEnd();
    EXPECT_EQ(ScreenRow(4), c.topRow);
    EXPECT_EQ(ScreenRow(17), c.line17);
    EXPECT_EQ(console.screen.At(c.chosenRow, 1).background, 7);
  }
}

TEST_F(LoaderSession, DeclinedImportWritesNothing) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::string input = Input(Jobs);
  const std::vector<uint8_t> deletedBefore = Bytes("deleted.rec");
  const auto indexBefore = IndexSnapshot();
  terminal.TypeLine(input);
  terminal.TypeLine("maybe");  // asked again
  terminal.TypeLine("n");
  LoadData(session);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(Bytes("deleted.rec"), deletedBefore);
  EXPECT_EQ(IndexSnapshot(), indexBefore);
  EXPECT_FALSE(Exists("jobs.csv.refused.csv"));
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));
}

// With nothing to add, the refused rows file is written only after the key
// Y; any other key goes back without it.
TEST_F(LoaderSession, AllRowsRefusedWritesOnlyTheRefusedRowsAfterY) {
  const std::string csv = "company,personnel\nAcme,Ann\n,\n\"Bolt\n";
  struct Case {
    platform::KeyValue key;
    bool written;
  } cases[] = {{'y', true}, {'Y', true}, {'n', false}, {13, false}, {'x', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUpFiles({}, {Employer("Ann", "Acme")});
    const auto indexBefore = IndexSnapshot();
    const std::string input = Input(csv);
    std::filesystem::remove(input + ".refused.csv");
    terminal.TypeLine(input);
    terminal.Keys({c.key});
    if (c.written) terminal.Keys({'x'});
    LoadData(session);
    EXPECT_TRUE(terminal.keys.empty());
    EXPECT_EQ(ScreenRow(3), "0 employers to add, 2 rows refused");
    EXPECT_EQ(ScreenRow(6), "Blank rows passed over: 1");
    EXPECT_EQ(ScreenRow(8), "row 2: same personnel, company and address as record 1");
    EXPECT_EQ(ScreenRow(9), "row 4: a quoted field is not closed before the end of the file");
    EXPECT_EQ(PromptRow(18), "There is nothing to add.");
    EXPECT_EQ(Bytes("employer.dat"), employerBytes);
    EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n");
    EXPECT_EQ(IndexSnapshot(), indexBefore);
    if (!c.written) {
      EXPECT_EQ(PromptRow(19), "Press Y to write the refused rows to");
      EXPECT_FALSE(Exists("jobs.csv.refused.csv"));
      continue;
    }
    EXPECT_EQ(PromptRow(19), "The refused rows are written to");
    EXPECT_EQ(ReadText(input + ".refused.csv"),
              "reason,company,personnel\r\n"
              "\"same personnel, company and address as record 1\",Acme,Ann\r\n"
              "a quoted field is not closed before the end of the file,\"Bolt\n\"\r\n");
  }
}

// The question stands before anything is written.
TEST_F(LoaderSession, TheRefusedRowsQuestionNamesTheFile) {
  SetUpFiles({}, {});
  const std::string input = Input("company,code\nAcme,Q\n");
  terminal.TypeLine(input);
  EXPECT_THROW(LoadData(session), console::TerminalGone);
  EXPECT_EQ(PromptRow(19), "Press Y to write the refused rows to");
  EXPECT_EQ(PromptRow(20), input + ".refused.csv");
  EXPECT_EQ(PromptRow(22), "Press any key to return to the main program");
  EXPECT_FALSE(Exists("jobs.csv.refused.csv"));
}

TEST_F(LoaderSession, ManyRefusalsEndWithHowManyMoreThereAre) {
  SetUpFiles({}, {});
  std::string csv = "company,code\n";
  for (int k = 0; k < 12; ++k) csv += "Acme" + std::to_string(k) + ",Q\n";
  terminal.TypeLine(Input(csv));
  EXPECT_THROW(LoadData(session), console::TerminalGone);
  EXPECT_EQ(ScreenRow(7), "row 2: code \"Q\" is not one of L, D, C, A");
  EXPECT_EQ(ScreenRow(15), "row 10: code \"Q\" is not one of L, D, C, A");
  EXPECT_EQ(ScreenRow(16), "... and 3 more");
}

TEST_F(LoaderSession, AMissingOrUnusableFileIsAskedAgainAndReturnAloneGoesBack) {
  SetUpFiles({}, {});
  const std::string missing = dir.Prefix() + "nothing.csv";
  terminal.TypeLine(missing);
  terminal.TypeLine(Input("Company,Organization\nAcme,Ann\n", "plain.csv"));
  terminal.TypeLine("");
  LoadData(session);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(PromptRow(18), "Type the name of the file to load, or only {Return} to go back.");
  EXPECT_EQ(PromptRow(21), "Columns 1 and 2 of the first row both name the company.");

  terminal.TypeLine(missing);
  EXPECT_THROW(LoadData(session), console::TerminalGone);
  EXPECT_EQ(PromptRow(21), "There is no file " + missing);
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
}

// Only regular files of at most 64 MiB are read: a pipe would hold the
// loader in its opening, a device like the zero device would grow it without
// end. Each is refused in plain words and the question asked again.
TEST_F(LoaderSession, OnlyRegularFilesUpTo64MiBAreRead) {
  SetUpFiles({}, {});
  const std::string pipe = dir.Prefix() + "pipe.csv";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A zero device of this test's own.
  const testing_support::OwnDeviceNode zero("zero", 5);
  const std::string& device = zero.path;
  const bool haveDevice = zero.made;
  const std::string large = Input("company\nAcme\n", "large.csv");
  std::filesystem::resize_file(large, (int64_t{64} << 20) + 1);
  const std::string exact = Input("company\nAcme\n", "exact.csv");
  std::filesystem::resize_file(exact, int64_t{64} << 20);

  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {pipe, "That is a directory, a pipe or a device, not a file: " + pipe},
      {device, "That is a directory, a pipe or a device, not a file: " + device},
      {dir.Prefix(), "That is a directory, a pipe or a device, not a file: " + dir.Prefix()},
      {large, "That file is larger than 64 MiB, far more than a list of employers."},
  };
  for (const Case& c : cases) {
    if (c.name == device && !haveDevice) continue;
    SCOPED_TRACE(c.name);
    terminal.TypeLine(c.name);
    EXPECT_THROW(LoadData(session), console::TerminalGone);
    files.CloseAll();
    EXPECT_EQ(PromptRow(21), c.message.substr(0, 70));
    EXPECT_EQ(PromptRow(18), "Type the name of the file to load, or only {Return} to go back.");
  }
  // 64 MiB exactly is read and planned: one employer, and the zero bytes
  // after it one refused row.
  terminal.TypeLine(exact);
  EXPECT_THROW(LoadData(session), console::TerminalGone);
  EXPECT_EQ(ScreenRow(3), "1 employer to add, 1 row refused");
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
}

TEST_F(LoaderSession, ADirectoryThatIsNotSetUpIsLeftAlone) {
  terminal.Keys({13});
  LoadData(session);
  EXPECT_EQ(PromptRow(18), "This data directory is not set up yet: it has no deleted.rec.");
  EXPECT_EQ(PromptRow(19), "Set it up first with C. Create new database in the creation menu.");
  EXPECT_EQ(PromptRow(21), "Press any key to return to the main program");
  EXPECT_EQ(ScreenRow(3), "Data directory: " + dir.Prefix());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(LoaderSession, EmployerFileHeldByAnotherProgramLoadsNothing) {
  SetUpFiles({}, {Employer("A", "A")});
  platform::FileTable other;
  ASSERT_TRUE(other.Open(1, dir.Prefix() + "employer.dat", platform::OpenMode::Random));
  terminal.Keys({13});
  LoadData(session);
  EXPECT_EQ(ScreenRow(3), "Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue");
  EXPECT_EQ(ScreenRow(4), dir.Prefix() + "employer.dat is in use by another program.");
  EXPECT_EQ(ScreenRow(5),
            "employer.dat could not be opened; if ferlint is running in another window,");
  EXPECT_EQ(ScreenRow(6), "quit it there first. Nothing was loaded.");
  EXPECT_TRUE(terminal.keys.empty());
  other.CloseAll();
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
}

TEST_F(LoaderSession, RefusedRowsThatCannotBeWrittenLoadNothing) {
  SetUpFiles({2}, {Employer("A", "A"), Deleted()});
  const std::vector<uint8_t> deletedBefore = Bytes("deleted.rec");
  const auto indexBefore = IndexSnapshot();
  const std::string input = Input(Jobs);
  // The refused rows file cannot be made: a directory has its name.
  std::filesystem::create_directory(input + ".refused.csv");
  terminal.TypeLine(input);
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(session);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(PromptRow(18), "The refused rows could not be written to");
  EXPECT_EQ(PromptRow(19), input + ".refused.csv");
  EXPECT_EQ(PromptRow(20), "That name is a directory, not a file.");
  EXPECT_EQ(PromptRow(21), "Nothing was loaded.");
  EXPECT_EQ(PromptRow(23), "Press any key to return to the main program");
  // Nothing stands outside the prompt area but the title.
  for (int row = 2; row <= 17; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(Bytes("deleted.rec"), deletedBefore);
  EXPECT_EQ(IndexSnapshot(), indexBefore);
  EXPECT_FALSE(files.IsOpen(records::EmployerFileNumber));
}

TEST_F(LoaderSession, EIsTheWayThroughTheEncodingsBeforeTheAnswer) {
  SetUpFiles({}, {});
  const std::string input = Input("personnel,company\r\nJos\xE9 P\xE9rez,Caf\xE9\r\n");
  terminal.TypeLine(input);
  terminal.TypeLine("e");
  terminal.TypeLine("e");
  terminal.TypeLine("e");
  RunUntilTheKeysEnd();
  // Windows-1252, then code page 437, then Mac Roman, then UTF-8.
  EXPECT_EQ(ScreenRow(3), "0 employers to add, 1 row refused");
  EXPECT_EQ(ScreenRow(5), "Encoding: UTF-8    Separator: comma");
  EXPECT_EQ(ScreenRow(7), "row 2: personnel: byte E9 is not UTF-8");

  terminal.TypeLine(input);
  terminal.TypeLine("e");
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(5), "Encoding: code page 437    Separator: comma");
  EXPECT_EQ(ScreenRow(8), "Jos\xE9 P\xE9rez                 Caf\xE9");
  EXPECT_EQ(PromptRow(23), "E reads the file as Mac Roman instead.");

  terminal.TypeLine(input);
  terminal.TypeLine("e");
  terminal.TypeLine("e");
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(5), "Encoding: Mac Roman    Separator: comma");
  // E9 is E grave there, which code page 437 lacks: its plain form E.
  EXPECT_EQ(ScreenRow(9), "JosE PErez                 CafE");
  EXPECT_EQ(PromptRow(23), "E reads the file as UTF-8 instead.");

  // From UTF-8, where nothing is left to add, E is one key.
  terminal.TypeLine(input);
  terminal.TypeLine("E");
  terminal.TypeLine("e");
  terminal.TypeLine("e");
  terminal.Keys({'E'});
  terminal.TypeLine("y");
  terminal.Keys({13});
  LoadData(session);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(RecordInFile(1).personnel, records::FitField("Jos\x82 P\x82rez", 42));
  EXPECT_EQ(RecordInFile(1).company, records::FitField("Caf\x82", 42));
}

TEST_F(LoaderSession, TheSummaryOfAWindowsFile) {
  SetUpFiles({}, {});
  const std::string input = Input(
      "personnel,company\r\nJos\xE9 P\xE9rez,O\x92"
      "Brien \x96 Sons\r\n");
  terminal.TypeLine(input);
  RunUntilTheKeysEnd();
  EXPECT_EQ(ScreenRow(3), "1 employer to add, 0 rows refused");
  EXPECT_EQ(ScreenRow(5), "Encoding: Windows-1252    Separator: comma");
  EXPECT_EQ(ScreenRow(6), "Texts with characters changed to fit code page 437: 1");
  EXPECT_EQ(ScreenRow(8), "As stored: personnel       company                    city line");
  EXPECT_EQ(ScreenRow(9), "Jos\x82 P\x82rez                 O'Brien - Sons");
  EXPECT_EQ(PromptRow(23), "E reads the file as code page 437 instead.");
}

TEST_F(LoaderSession, EveryIgnoredColumnIsListed) {
  SetUpFiles({}, {});
  struct Case {
    int columns;
    // Whether the names stand on the summary itself.
    bool onTheSummary;
  } cases[] = {{12, true}, {90, false}};
  for (const Case& c : cases) {
    std::vector<std::string> names;
    std::string header = "company";
    for (int k = 1; k <= c.columns; ++k) {
      names.push_back("Extra column " + std::to_string(k));
      header += "," + names.back();
    }
    terminal.TypeLine(Input(header + "\r\nAcme\r\n"));
    std::string listed;
    if (c.onTheSummary) {
      RunUntilTheKeysEnd();
      for (int row = 5; ScreenRow(row).find("Encoding:") != 0 && row < 17; ++row) {
        listed += ScreenRow(row);
      }
    } else {
      // The summary says how many there are; C shows them, a screen at a
      // time (the run ends on the screen reached when the keys run out).
      RunUntilTheKeysEnd();
      EXPECT_EQ(ScreenRow(5), "Columns ignored: " + std::to_string(c.columns) + ", C lists them");
      for (int screen = 0; screen < 2; ++screen) {
        terminal.TypeLine(Input(header + "\r\nAcme\r\n"));
        terminal.TypeLine("c");
        for (int k = 0; k < screen; ++k) terminal.Keys({' '});
        RunUntilTheKeysEnd();
        EXPECT_EQ(ScreenRow(24), "Press any key to continue");
        for (int row = 3; row <= 22; ++row) listed += ScreenRow(row);
      }
      EXPECT_EQ(ScreenRow(3).rfind("  Extra column", 0), 0u);
      terminal.TypeLine(Input(header + "\r\nAcme\r\n"));
      terminal.TypeLine("c");
      terminal.Keys({' ', ' '});
      RunUntilTheKeysEnd();
      EXPECT_EQ(ScreenRow(3), "1 employer to add, 0 rows refused");
    }
    for (const std::string& name : names) {
      EXPECT_NE(listed.find(name + (name == names.back() ? "" : ",")), std::string::npos) << name;
    }
  }
}

TEST_F(LoaderSession, TheEmployersAreSavedFromTheFirstScreen) {
  SetUpFiles({2}, {Employer("Ann", "Acme"), Deleted(), Employer("Bo", "Bolt")});
  const std::string out = dir.Prefix() + "saved.csv";
  const std::string saved =
      "\xEF\xBB\xBFrecord,code,week,personnel,company,location,address,city,history,note,"
      "email,phone,web,position,source,status,follow_up,follow_up_note,result\r\n"
      "1,L,4,Ann,Acme,,,,,,,,,,,active,,,\r\n"
      "3,L,4,Bo,Bolt,,,,,,,,,,,active,,,\r\n";
  terminal.TypeLine(">" + out);
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(21), "2 employers saved to " + out);
  EXPECT_EQ(ReadText(out), saved);

  // An older file is replaced only when the user says so.
  WriteText(out, "older");
  terminal.TypeLine(">" + out);
  terminal.TypeLine("n");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(21), "Nothing was saved.");
  EXPECT_EQ(ReadText(out), "older");
  terminal.TypeLine(">" + out);
  terminal.TypeLine("y");
  terminal.TypeLine("");
  LoadData(session);
  EXPECT_EQ(ReadText(out), saved);

  terminal.TypeLine("> " + dir.Prefix() + "no such folder/saved.csv");
  terminal.TypeLine(">");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(21), "Type the name of the file to save to after the >.");
  terminal.TypeLine("> " + dir.Prefix() + "no such folder/saved.csv");
  RunUntilTheKeysEnd();
  EXPECT_EQ(PromptRow(21), "Not saved: A directory in that name does not exist.");

  // The data files are never replaced by an export, however they are named:
  // the name is refused before the question whether to replace.
  const std::vector<uint8_t> localBefore = Bytes("local. 4");
  ASSERT_FALSE(localBefore.empty());
  for (const std::string& name :
       {dir.Prefix() + "employer.dat", dir.Prefix() + "./deleted.rec", dir.Prefix() + "local. 4"}) {
    terminal.TypeLine(">" + name);
    RunUntilTheKeysEnd();
    EXPECT_EQ(PromptRow(21), "That is one of the data files; save to another name.") << name;
  }
  EXPECT_EQ(Bytes("employer.dat"), employerBytes);
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), records::DeletedListText({2}));
  EXPECT_EQ(Bytes("local. 4"), localBefore);
}

}  // namespace
}  // namespace loader
