// SPDX-License-Identifier: MIT
// Whole sessions of the cycle of modes against the test terminal, on a data
// directory in a temporary directory: scripted keys, then the screen and the
// files are looked at. A script that runs out of keys ends the session with
// TerminalGone, so the screen can be read where the program waits.
#include "app/ModeCycle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/CreationMenu.h"
#include "app/ExtractionRun.h"
#include "app/Program.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "console/Keys.h"
#include "records/ContactDetails.h"
#include "records/ContactPage.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "tests/support/DataFiles.h"
#include "tests/support/Employers.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"
#include "text/NumberText.h"

namespace app {
namespace {

using records::EmployerRecord;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TempDir;

const console::MenuItems MainMenuTexts = {
    "1. Add data to database", "2. Edit data in database", "3. Delete records from database",
    "4. Quary this weeks applicatants", "5. Quit this weeks job applicants"};

const std::string AddQuestion = "any more to add (Y,N)? ";
const std::string EditQuestion = "What record do you want to edit 0 for none? ";
const std::string DeleteQuestion = "What record do you what to Delete 0 for none? ";
const std::string MergeQuestion = "Enter is the Merge file d:\\path\\file.ext you want written ? ";
const std::string MenuHeading = "Use arrows or first character in menu to locate cursor bar";
const std::string ConfirmFirst =
    "if this is the record you wish to delete press {y} or {Return/Enter},";
const std::string ConfirmSecond = "if not press {n} or {Esc}.";

EmployerRecord Employer(const std::string& personnel, const std::string& company = "Acme",
                        char code = 'L', int16_t week = 2) {
  return testing_support::Employer(code, week, personnel, company, "", "", "", "");
}

// The records as the program leaves them: each slot on the deleted list
// carries the deleted mark.
std::vector<EmployerRecord> WithDeletedMarks(std::vector<EmployerRecord> stored,
                                             const std::vector<int16_t>& deleted) {
  for (int16_t n : deleted) {
    if (n >= 1 && n <= static_cast<int>(stored.size())) {
      stored[n - 1].code = records::DeletedMark;
      stored[n - 1].week = 0;
    }
  }
  return stored;
}

// One session of the program on its own data directory: "deleted.rec" and
// "employer.dat" written as given (listed slots marked deleted), then set up
// by the program's own set-up, which files every live record in its index
// file before the cycle starts.
struct Session : testing_support::TestConsole {
  explicit Session(const std::vector<int16_t>& deleted = {},
                   const std::vector<EmployerRecord>& stored = {})
      : data(deleted, WithDeletedMarks(stored, deleted)) {
    program.store.dataPrefix = dir.Prefix();
    program.schedule = calendar::ComputeSchedule("06-15-1987");
    SetUpFiles(program);
    indexFilesAfterSetUp = IndexFileContents();
  }

  // The keys of a new record in the entry form: the code and the week kept,
  // Personnel typed, the other fields passed with Return, then `finalKey`
  // at the question whether the record is complete.
  void NewRecordKeys(const std::string& personnel, console::KeyCode finalKey) {
    terminal.Keys({console::KeyReturn, console::KeyReturn});
    terminal.TypeLine(personnel);
    for (int field = 0; field < 5; ++field) terminal.Keys({console::KeyReturn});
    terminal.Keys({finalKey});
  }

  // The keys of a record with Personnel filled in: every field passed, then
  // `finalKey`.
  void PassRecordKeys(console::KeyCode finalKey) {
    for (int field = 0; field < 6; ++field) terminal.Keys({console::KeyReturn});
    terminal.Keys({finalKey});
  }

  // The three answers of the extraction run.
  void ExtractionAnswers(const std::string& mergeName = "merge.txt") {
    terminal.TypeLine((dir.path() / mergeName).string());
    terminal.TypeLine((dir.path() / "labels.prn").string());
    terminal.TypeLine("N");
  }

  // From the Add question through Edit, Delete and the extraction run to
  // the main menu.
  void ToMainMenuKeys() {
    terminal.TypeLine("N");
    terminal.TypeLine("0");
    terminal.TypeLine("0");
    ExtractionAnswers();
  }

  void MenuChoice(char digit) {
    terminal.Type(std::string(1, digit));
    terminal.Keys({console::KeyReturn});
  }

  // Runs the cycle until the script runs out of keys.
  void RunUntilKeysRunOut() { EXPECT_THROW(ModeCycle(program), console::TerminalGone); }

  // `length` characters of `row` from `first`.
  std::string Row(int row, int first, std::size_t length) const {
    return console.screen.Text(row, first, first + static_cast<int>(length) - 1);
  }

  EmployerRecord StoredRecord(int n) const {
    std::vector<uint8_t> bytes = ReadBytes(dir.path() / "employer.dat");
    records::RecordBytes one{};
    const std::size_t end = static_cast<std::size_t>(n) * records::RecordLength;
    EXPECT_GE(bytes.size(), end);
    if (bytes.size() >= end) {
      std::copy_n(bytes.begin() + static_cast<long>(end - records::RecordLength),
                  records::RecordLength, one.begin());
    }
    return records::DecodeEmployer(one);
  }

  // "employer.dat" as it was written before the session, with record `n`
  // replaced by `record`.
  std::vector<uint8_t> StoredBytesWith(int n, const EmployerRecord& record) const {
    std::vector<uint8_t> bytes = storedBytes;
    records::RecordBytes encoded = records::EncodeEmployer(record);
    std::copy(encoded.begin(), encoded.end(),
              bytes.begin() + static_cast<long>(n - 1) * records::RecordLength);
    return bytes;
  }

  std::filesystem::path LocalFile(int week) const {
    return dir.path() / ("local." + text::FileNumberText(week));
  }

  std::vector<std::string> IndexFilesPresent() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("local.", 0) == 0 || name.rfind("distant.", 0) == 0 || name == "agency" ||
          name == "contract.or") {
        names.push_back(name);
      }
    }
    return names;
  }

  // Every index file's name and bytes.
  std::map<std::string, std::vector<uint8_t>> IndexFileContents() const {
    std::map<std::string, std::vector<uint8_t>> contents;
    for (const std::string& name : IndexFilesPresent())
      contents[name] = ReadBytes(dir.path() / name);
    return contents;
  }

  testing_support::DataFiles data;
  const TempDir& dir = data.dir;
  const std::vector<uint8_t>& storedBytes = data.storedBytes;
  platform::FileTable files;
  Program program{console, files, {}};
  // The index files as the set-up left them (it files every live record).
  std::map<std::string, std::vector<uint8_t>> indexFilesAfterSetUp;
};

// `count` records, numbered from 1, with the personnel "Person n".
std::vector<EmployerRecord> Employers(int count) {
  std::vector<EmployerRecord> list;
  for (int i = 1; i <= count; ++i) list.push_back(Employer("Person " + std::to_string(i)));
  return list;
}

// --- Add -------------------------------------------------------------------

TEST(ModeCycleAdd, AnswersToTheAddQuestion) {
  enum class Outcome { NewRecord, LeaveAdd, AskAgain };
  struct Case {
    const char* answer;
    Outcome outcome;
  } cases[] = {
      {"y", Outcome::NewRecord}, {"yes", Outcome::NewRecord}, {"Yes", Outcome::NewRecord},
      {"Y", Outcome::NewRecord}, {"n", Outcome::LeaveAdd},    {"no", Outcome::LeaveAdd},
      {" N", Outcome::LeaveAdd}, {"x", Outcome::AskAgain},    {"1", Outcome::AskAgain},
      {"", Outcome::AskAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    Session s;
    s.terminal.TypeLine(c.answer);
    s.RunUntilKeysRunOut();
    switch (c.outcome) {
      case Outcome::NewRecord:
        // The entry form shows the card of record 1.
        EXPECT_EQ(s.Row(5, 5, 14), "Record No.  1 ");
        break;
      case Outcome::LeaveAdd:
        // The question stood at the cursor where the cycle began: row 1.
        EXPECT_EQ(s.Row(1, 1, AddQuestion.size()), AddQuestion);
        EXPECT_EQ(s.Row(18, 5, EditQuestion.size()), EditQuestion);
        break;
      case Outcome::AskAgain:
        EXPECT_EQ(s.Row(1, 1, AddQuestion.size()), AddQuestion);
        EXPECT_EQ(s.Row(2, 1, AddQuestion.size()), AddQuestion);
        EXPECT_NE(s.Row(5, 5, 10), "Record No.");
        break;
    }
    EXPECT_EQ(s.program.store.recordCount, 0);
  }
}

TEST(ModeCycleAdd, AnsweringNFirstChangesNothing) {
  Session s({4}, Employers(5));
  s.terminal.TypeLine("N");
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.program.store.recordCount, 5);
  EXPECT_EQ(s.program.store.deletedList, std::vector<int16_t>{4});
  EXPECT_EQ(s.IndexFileContents(), s.indexFilesAfterSetUp);
  EXPECT_EQ(s.Row(18, 5, EditQuestion.size()), EditQuestion);
}

TEST(ModeCycleAdd, ARejectedRecordLeavesItsNumberForTheNextOne) {
  Session s({4}, Employers(5));
  s.terminal.TypeLine("Y");
  s.NewRecordKeys("Rejected Person", 'n');
  s.terminal.TypeLine("Y");
  s.NewRecordKeys("Accepted Person", 'y');
  s.RunUntilKeysRunOut();
  // The rejected record wrote nothing and took no number: the accepted one
  // went into the free slot 4, as the first would have.
  EXPECT_EQ(s.program.store.recordCount, 5);
  EXPECT_TRUE(s.program.store.deletedList.empty());
  EXPECT_EQ(records::WithoutTrailingBlanks(s.StoredRecord(4).personnel), "Accepted Person");
  EXPECT_EQ(ReadBytes(s.LocalFile(s.program.schedule.cycleWeek)), (std::vector<uint8_t>{4, 0}));
}

// The index entry is written with the record: whatever ends the program at
// the Add wait (here the keys run out, as when the terminal goes away
// before Quit could save anything), the employer is already in its file.
TEST(ModeCycleAdd, TheIndexEntryIsWrittenRightAfterTheRecord) {
  Session s({}, Employers(2));
  const int week = s.program.schedule.cycleWeek;
  s.terminal.TypeLine("y");
  s.NewRecordKeys("First Person", 'y');
  s.terminal.Keys({console::KeyReturn});
  s.terminal.TypeLine("y");
  s.NewRecordKeys("Second Person", 'y');
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.program.store.recordCount, 4);
  EXPECT_EQ(ReadBytes(s.LocalFile(week)), (std::vector<uint8_t>{3, 0, 4, 0}));
  EXPECT_TRUE(s.program.pending.Empty());
}

// A file of 32767 records without a free slot has no number for a new
// record: 63 is shown before the form, which never opens, and the Add
// question is asked again.
TEST(ModeCycleAdd, AFullFileRefusesAddBeforeTheForm) {
  Session s({}, Employers(1));
  records::CloseEmployerFile(s.program.store);
  std::filesystem::resize_file(s.dir.path() / "employer.dat", 32767 * records::RecordLength);
  records::OpenEmployerFile(s.program.store);
  ASSERT_EQ(s.program.store.recordCount, 32767);
  s.terminal.TypeLine("Y");
  s.terminal.TypeLine("N");
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.Row(1, 1, AddQuestion.size()), AddQuestion);
  EXPECT_EQ(s.Row(2, 1, 50), "bad record number. UNRECOVERABLE PROGRAMMERS ERROR");
  EXPECT_EQ(s.Row(3, 1, AddQuestion.size()), AddQuestion);
  EXPECT_EQ(s.Row(18, 5, EditQuestion.size()), EditQuestion);
  EXPECT_EQ(s.program.errors.lastErrorCode, 0);  // told with its text, not a failure handled
  EXPECT_EQ(std::filesystem::file_size(s.dir.path() / "employer.dat"),
            32767u * records::RecordLength);
  EXPECT_EQ(s.IndexFileContents(), s.indexFilesAfterSetUp);
}

TEST(ModeCycleAdd, AnAcceptedRecordIsWrittenCommittedAndIndexedAtTheAnswerN) {
  Session s({}, Employers(2));
  const int week = s.program.schedule.cycleWeek;
  s.terminal.TypeLine("y");
  s.NewRecordKeys("New Person", 'y');
  // At the Add wait, other keys are ignored.
  s.terminal.Keys({'a', console::KeyUp, 'q', console::KeyReturn});
  s.terminal.TypeLine("n");
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.program.store.recordCount, 3);
  EmployerRecord stored = s.StoredRecord(3);
  EXPECT_EQ(records::WithoutTrailingBlanks(stored.personnel), "New Person");
  EXPECT_EQ(stored.code, 'L');
  EXPECT_EQ(stored.week, week);
  auto expected = s.indexFilesAfterSetUp;
  expected[s.LocalFile(week).filename().string()] = {3, 0};
  EXPECT_EQ(s.IndexFileContents(), expected);
  EXPECT_TRUE(s.program.pending.Empty());
  EXPECT_EQ(s.Row(18, 5, EditQuestion.size()), EditQuestion);
}

TEST(ModeCycleAdd, TheAddWaitShowsItsTwoLinesOnAClearedScreen) {
  Session s;
  s.terminal.TypeLine("Y");
  s.NewRecordKeys("Someone", 'y');
  s.RunUntilKeysRunOut();
  const console::Screen& screen = s.console.screen;
  EXPECT_EQ(s.Row(18, 5, 42), "Press {Return/Enter} to add another record");
  EXPECT_EQ(s.Row(19, 5, 28), "Edit, or {Esc} to enter menu");
  EXPECT_EQ(screen.At(19, 5).foreground, 0);
  EXPECT_EQ(screen.At(19, 5).background, 7);
  EXPECT_EQ(screen.Row(), 19);
  EXPECT_EQ(screen.Column(), 33);
  for (int row : {1, 5, 17, 24, 25}) EXPECT_EQ(screen.Text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(screen.At(5, 20).background, 0);
}

TEST(ModeCycleAdd, PendingNumbersAreAppendedAtQuitAfterEscAtTheAddWait) {
  Session s;
  const int week = s.program.schedule.cycleWeek;
  s.terminal.TypeLine("Y");
  s.NewRecordKeys("First", 'y');
  s.terminal.Keys({console::KeyEsc});
  s.MenuChoice('1');
  s.terminal.TypeLine("Y");
  s.NewRecordKeys("Second", 'y');
  s.terminal.Keys({console::KeyEsc});
  s.MenuChoice('5');
  ModeCycle(s.program);
  EXPECT_EQ(ReadBytes(s.LocalFile(week)), (std::vector<uint8_t>{1, 0, 2, 0}));
  EXPECT_EQ(s.IndexFilesPresent().size(), 1u);
  EXPECT_EQ(ReadText(s.dir.path() / "deleted.rec"), " 0 \r\n");
}

// --- Edit and Delete questions ----------------------------------------------

TEST(ModeCycleQuestions, ZeroOrNothingPassesOnToTheNextMode) {
  struct Case {
    const char* answer;
    bool atDelete;  // answered at the Delete question instead of Edit
  } cases[] = {{"0", false}, {"", false}, {"0", true}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.atDelete ? "Delete " : "Edit ") + "\"" + c.answer + "\"");
    Session s;
    s.terminal.TypeLine("N");
    if (c.atDelete) s.terminal.TypeLine("0");
    s.terminal.TypeLine(c.answer);
    s.RunUntilKeysRunOut();
    if (c.atDelete) {
      // The extraction run's first question on a cleared screen.
      EXPECT_EQ(s.Row(1, 1, MergeQuestion.size()), MergeQuestion);
    } else {
      EXPECT_EQ(s.Row(18, 5, DeleteQuestion.size()), DeleteQuestion);
    }
  }
}

TEST(ModeCycleQuestions, NumbersOutsideTheFileAreRefusedWithTheMessageStayingVisible) {
  struct Case {
    bool atDelete;
    const char* number;
    bool refused;
  } cases[] = {{false, "58", true}, {false, "-1", true}, {false, "57", false},
               {true, "58", true},  {true, "-1", true},  {true, "57", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.atDelete ? "Delete " : "Edit ") + c.number);
    Session s({}, Employers(57));
    ASSERT_EQ(s.program.store.recordCount, 57);
    s.terminal.TypeLine("N");
    if (c.atDelete) s.terminal.TypeLine("0");
    s.terminal.TypeLine(c.number);
    s.RunUntilKeysRunOut();
    const console::Screen& screen = s.console.screen;
    const std::string& question = c.atDelete ? DeleteQuestion : EditQuestion;
    if (c.refused) {
      EXPECT_EQ(s.Row(20, 5, 70), "record must be between 1 and 57 " + std::string(38, ' '));
      // The question asked again at row 18, the earlier answer cleared away.
      EXPECT_EQ(s.Row(18, 5, 70), question + std::string(70 - question.size(), ' '));
      EXPECT_EQ(s.Row(19, 5, 70), std::string(70, ' '));
      EXPECT_EQ(screen.Row(), 18);
      EXPECT_EQ(screen.Column(), 5 + static_cast<int>(question.size()));
    } else {
      EXPECT_EQ(s.Row(5, 5, 15), "Record No.  57 ");
      EXPECT_EQ(s.Row(7, 21, 9), "Person 57");
    }
  }
}

TEST(ModeCycleQuestions, DeletedRecordNumbersAreRefusedInEditAndDelete) {
  struct Case {
    bool atDelete;
    const char* number;
  } cases[] = {{false, "7"}, {false, "3"}, {true, "3"}, {true, "7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.atDelete ? "Delete " : "Edit ") + c.number);
    Session s({3, 7}, Employers(10));
    s.terminal.TypeLine("N");
    if (c.atDelete) s.terminal.TypeLine("0");
    s.terminal.TypeLine(c.number);
    s.RunUntilKeysRunOut();
    const std::string& question = c.atDelete ? DeleteQuestion : EditQuestion;
    EXPECT_EQ(s.Row(20, 5, 28), "That record has been deleted");
    EXPECT_EQ(s.Row(18, 5, question.size()), question);
    EXPECT_EQ(s.console.screen.Row(), 18);
  }
}

TEST(ModeCycleQuestions, AValidAnswerAfterARefusalIsTaken) {
  Session s({}, Employers(3));
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("9");
  s.terminal.TypeLine("2");
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.Row(5, 5, 14), "Record No.  2 ");
}

// --- Edit --------------------------------------------------------------------

TEST(ModeCycleEdit, TheRecordIsWrittenBackOnlyWhenTheFormAcceptsIt) {
  struct Case {
    console::KeyCode finalKey;
    bool written;
  } cases[] = {{'y', true}, {console::KeyReturn, true}, {'n', false}, {console::KeyEsc, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finalKey);
    Session s({}, Employers(3));
    s.terminal.TypeLine("N");
    s.terminal.TypeLine("2");
    s.terminal.Keys({console::KeyCtrlY});
    s.terminal.TypeLine("Changed Person");
    for (int field = 0; field < 5; ++field) s.terminal.Keys({console::KeyReturn});
    s.terminal.Keys({c.finalKey, console::KeyEsc});
    s.MenuChoice('5');
    ModeCycle(s.program);
    EmployerRecord changed = Employers(3)[1];
    changed.personnel = records::FitField("Changed Person", records::AddressWidth);
    EXPECT_EQ(ReadBytes(s.dir.path() / "employer.dat"),
              c.written ? s.StoredBytesWith(2, changed) : s.storedBytes);
    EXPECT_EQ(s.IndexFileContents(), s.indexFilesAfterSetUp);
  }
}

TEST(ModeCycleEdit, ARecordChangedFromLToDIsFiledUnderItsNewWeekAtOnce) {
  // Personnel and Company blank: the form asks the code and week again.
  EmployerRecord record = Employer("", "", 'L', 2);
  record.address = records::FitField("1 Main St", records::AddressWidth);
  Session s({}, {record});
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("1");
  s.terminal.Type("D");
  s.terminal.Keys({console::KeyReturn, console::KeyReturn});
  s.PassRecordKeys('y');
  s.terminal.Keys({console::KeyEsc});
  // Through Add's N (which appends what is pending) to Quit.
  s.MenuChoice('1');
  s.ToMainMenuKeys();
  s.MenuChoice('5');
  ModeCycle(s.program);
  EmployerRecord stored = s.StoredRecord(1);
  EXPECT_EQ(stored.code, 'D');
  EXPECT_EQ(stored.week, s.program.schedule.weekOfQuarter);
  // Not through the pending lists: the distant file names it at once (its
  // entry in "local. 2" is passed over by the run from now on).
  EXPECT_TRUE(s.program.pending.Empty());
  auto expected = s.indexFilesAfterSetUp;
  expected["distant." + text::FileNumberText(s.program.schedule.weekOfQuarter)] = {1, 0};
  EXPECT_EQ(s.IndexFileContents(), expected);
}

TEST(ModeCycleEdit, ACodeOrWeekChangedFilesTheRecordOnceInItsNewFile) {
  // Record 1, local of week 2, is listed in "local. 2"; cycle week 4.
  const struct {
    const char* name;
    std::vector<console::KeyCode> formKeys;  // from Personnel on
    std::vector<std::pair<std::string, std::vector<int16_t>>> files;
  } cases[] = {
      {"nothing changed", {}, {{"local. 2", {1}}}},
      {"the week changed",
       {console::KeyUp, console::KeyCtrlY, '5', console::KeyReturn},
       {{"local. 2", {1}}, {"local. 5", {1}}}},
      {"the week changed to one whose file names it already",
       {console::KeyUp, console::KeyCtrlY, '3', console::KeyReturn},
       {{"local. 2", {1}}, {"local. 3", {7, 1}}}},
      {"made a contractor",
       {console::KeyUp, console::KeyUp, 'c', console::KeyReturn},
       {{"contract.or", {1}}, {"local. 2", {1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s({}, {Employer("Person 1")});
    testing_support::WriteBytes(s.LocalFile(2), {1, 0});
    if (std::string(c.name).find("already") != std::string::npos) {
      testing_support::WriteBytes(s.LocalFile(3), {7, 0, 1, 0});
    }
    s.terminal.TypeLine("N");
    s.terminal.TypeLine("1");
    for (console::KeyCode key : c.formKeys) s.terminal.Keys({key});
    s.PassRecordKeys('y');
    s.RunUntilKeysRunOut();
    std::vector<std::pair<std::string, std::vector<int16_t>>> found;
    for (const std::string& name : s.IndexFilesPresent()) {
      std::vector<uint8_t> bytes = ReadBytes(s.dir.path() / name);
      std::vector<int16_t> entries;
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        entries.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
      }
      found.emplace_back(name, entries);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.files);
  }
}

// An index file that grew past what an index file can hold after set-up
// (here a sparse one of 4 GiB) is neither read through nor appended to when
// a record is filed in it: the user is told under the form.
TEST(ModeCycleEdit, AnIndexFileThatGrewTooLargeIsNotFiledIn) {
  Session s({}, {Employer("Person 1")});
  constexpr off_t Huge = 4LL * 1024 * 1024 * 1024;
  testing_support::WriteBytes(s.LocalFile(5), {7, 0});
  ASSERT_EQ(::truncate(s.LocalFile(5).c_str(), Huge), 0);
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("1");
  for (console::KeyCode key :
       {console::KeyUp, console::KeyCtrlY, console::KeyCode('5'), console::KeyReturn}) {
    s.terminal.Keys({key});
  }
  s.PassRecordKeys('y');
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.StoredRecord(1).week, 5);
  EXPECT_EQ(std::filesystem::file_size(s.LocalFile(5)), static_cast<std::uintmax_t>(Huge));
  // Rows joined: a long name runs the line on to the next row.
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += s.console.screen.Text(row);
  EXPECT_NE(screen.find("local. 5 is larger than 64 MiB, far more than an index file holds:"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("the record is not filed in it. Move it away and start again."),
            std::string::npos)
      << screen;
}

// --- A slot reused -----------------------------------------------------------

TEST(ModeCycleReuse, ANewDistantEmployerInAReusedSlotComesUpOnlyInItsOwnWeek) {
  // Record 1, local of cycle week 4 (today's), is listed in "local. 4".
  Session s({}, {Employer("Old Local", "Old Co", 'L', 4)});
  testing_support::WriteBytes(s.LocalFile(4), {1, 0});
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("0");
  s.terminal.TypeLine("1");
  s.terminal.Keys({'y', console::KeyEsc});
  s.MenuChoice('1');
  // The new employer takes slot 1: distant, due in week 9 of the quarter.
  s.terminal.TypeLine("Y");
  s.terminal.Type("d");
  s.terminal.Keys({console::KeyReturn, console::KeyCtrlY});
  s.terminal.Type("9");
  s.terminal.Keys({console::KeyReturn});
  s.terminal.TypeLine("New Distant");
  for (int field = 0; field < 5; ++field) s.terminal.Keys({console::KeyReturn});
  s.terminal.Keys({'y', console::KeyReturn});
  // Its old entry in this week's local file no longer counts.
  s.ToMainMenuKeys();
  s.RunUntilKeysRunOut();
  const EmployerRecord stored = s.StoredRecord(1);
  ASSERT_EQ(stored.code, 'D');
  ASSERT_EQ(stored.week, 9);
  EXPECT_EQ(ReadText(s.dir.path() / "merge.txt"), "");
  EXPECT_EQ(ReadText(s.dir.path() / "labels.prn"), "");
  // The run of week 9 of the quarter sends it.
  s.program.schedule.weekOfQuarter = 9;
  s.ExtractionAnswers("merge-9.txt");
  ExtractionRun(s.program);
  EXPECT_EQ(ReadText(s.dir.path() / "merge-9.txt"), MergeLine(stored));
}

// --- Delete ------------------------------------------------------------------

// --- Contact details ---------------------------------------------------------

// Details typed on the second page of the form in Add are kept with the
// record; an Edit that changes the company keeps them for the employer as
// it is now; Delete clears them, so the next Add in the slot starts empty.
TEST(ModeCycleContacts, AddEditDeleteAndTheSlotReused) {
  Session s;
  const console::KeyCode F3 = records::DetailsKey, F4 = records::ResultKey;
  // Add: code and week kept, Personnel typed, F3 in Company: the e-mail
  // address, the phone, then F3 back to the card; F4 there: a result of
  // today, "interview", a note.
  s.terminal.TypeLine("Y");
  s.terminal.Keys({console::KeyReturn, console::KeyReturn});
  s.terminal.TypeLine("Ann Archer");
  s.terminal.Type("Acme");
  s.terminal.Keys({F3});
  s.terminal.TypeLine("jobs@acme.example");
  s.terminal.Type("555-0100");
  s.terminal.Keys({F3, F4, console::KeyReturn});
  s.terminal.TypeLine("i");
  s.terminal.TypeLine("second round");
  for (int field = 0; field < 5; ++field) s.terminal.Keys({console::KeyReturn});
  s.terminal.Keys({'y', console::KeyReturn});
  s.terminal.TypeLine("N");
  // Edit 1: the company renamed; the details follow the employer.
  s.terminal.TypeLine("1");
  s.terminal.Keys({console::KeyReturn});
  s.terminal.Keys({console::KeyCtrlY});
  s.terminal.TypeLine("Acme Tools");
  for (int field = 0; field < 4; ++field) s.terminal.Keys({console::KeyReturn});
  s.terminal.Keys({'y', console::KeyEsc});
  s.MenuChoice('5');
  ModeCycle(s.program);

  EmployerRecord stored = s.StoredRecord(1);
  EXPECT_EQ(records::WithoutTrailingBlanks(stored.company), "Acme Tools");
  std::optional<records::ContactDetails> details = records::ReadContact(s.program.store, 1, stored);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->email, "jobs@acme.example");
  EXPECT_EQ(details->phone, "555-0100");
  ASSERT_EQ(details->results.size(), 1u);
  EXPECT_EQ(details->results[0],
            (records::ContactResult{19870615, records::ResultKind::Interview, "second round"}));

  // A new start: Delete 1 (its page looked at first), then Add takes slot
  // 1 for another employer, whose page is empty.
  SetUpFiles(s.program);
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("0");
  s.terminal.TypeLine("1");
  s.terminal.Keys({F3, 'x', 'y', console::KeyReturn});
  s.terminal.TypeLine("0");
  s.ExtractionAnswers();
  s.MenuChoice('1');
  s.terminal.TypeLine("Y");
  s.terminal.Keys({console::KeyReturn, console::KeyReturn, F3});
  s.terminal.Keys({F3});
  s.terminal.TypeLine("Bo Berg");
  for (int field = 0; field < 5; ++field) s.terminal.Keys({console::KeyReturn});
  s.terminal.Keys({'y', console::KeyEsc});
  s.MenuChoice('5');
  ModeCycle(s.program);
  stored = s.StoredRecord(1);
  EXPECT_EQ(records::WithoutTrailingBlanks(stored.personnel), "Bo Berg");
  EXPECT_FALSE(records::ReadContact(s.program.store, 1, stored));
  // The slot was cleared by the Delete: the employer as it was finds
  // nothing either.
  EmployerRecord before = stored;
  before.personnel = records::FitField("Ann Archer", records::AddressWidth);
  before.company = records::FitField("Acme Tools", records::AddressWidth);
  EXPECT_FALSE(records::ReadContact(s.program.store, 1, before));
}

TEST(ModeCycleDelete, ConfirmationKeys) {
  struct Case {
    console::KeyCode key;
    bool deleted;
  } cases[] = {{console::KeyReturn, true}, {'Y', true},  {'y', true},
               {console::KeyEsc, false},   {'N', false}, {'n', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Session s({2}, Employers(4));
    s.terminal.TypeLine("N");
    s.terminal.TypeLine("0");
    s.terminal.TypeLine("3");
    // Keys other than the six answers only ask again.
    s.terminal.Keys({console::KeyUp, 'x', console::KeyF1, 'q', c.key, console::KeyEsc});
    s.MenuChoice('5');
    ModeCycle(s.program);
    EmployerRecord marked = Employers(4)[2];
    marked.code = '\\';
    marked.week = 0;
    EXPECT_EQ(ReadBytes(s.dir.path() / "employer.dat"),
              c.deleted ? s.StoredBytesWith(3, marked) : s.storedBytes);
    EXPECT_EQ(ReadText(s.dir.path() / "deleted.rec"),
              c.deleted ? " 2 \r\n 2 \r\n 3 \r\n" : " 1 \r\n 2 \r\n");
  }
}

TEST(ModeCycleDelete, TheConfirmationStandsBelowTheCardUntilAnAnswer) {
  Session s({}, Employers(3));
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("0");
  s.terminal.TypeLine("2");
  s.terminal.Keys({console::KeyDown, 'a'});
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.Row(5, 5, 14), "Record No.  2 ");
  EXPECT_EQ(s.Row(7, 21, 8), "Person 2");
  EXPECT_EQ(s.Row(18, 5, ConfirmFirst.size()), ConfirmFirst);
  EXPECT_EQ(s.Row(19, 5, ConfirmSecond.size()), ConfirmSecond);
  EXPECT_EQ(s.Row(20, 5, 70), std::string(70, ' '));
  EXPECT_EQ(s.StoredRecord(2).code, 'L');
}

TEST(ModeCycleDelete, ARecordCannotBeDeletedTwice) {
  Session s({}, Employers(3));
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("0");
  s.terminal.TypeLine("2");
  s.terminal.Keys({'y', console::KeyReturn});
  s.terminal.TypeLine("2");
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.Row(20, 5, 28), "That record has been deleted");
  EXPECT_EQ(s.program.store.deletedList, std::vector<int16_t>{2});
}

// --- Finding a record by name at the Edit and Delete questions -------------

// Nine employers at "Shop n", three of them renamed.
std::vector<EmployerRecord> NamedEmployers() {
  std::vector<EmployerRecord> list = Employers(9);
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i].company = records::FitField("Shop " + std::to_string(i + 1), records::AddressWidth);
  }
  list[3].company = records::FitField("Acme Corp", records::AddressWidth);
  list[6].company = records::FitField("Big Acme", records::AddressWidth);
  list[7].company = records::FitField("ACME  Tools", records::AddressWidth);
  return list;
}

TEST(ModeCycleFind, TheChosenEmployerAnswersTheEditQuestion) {
  for (console::KeyCode key : {console::KeyF2, console::KeyCtrlF}) {
    SCOPED_TRACE(key);
    Session s({}, NamedEmployers());
    s.terminal.TypeLine("N");
    s.terminal.Type("3");
    s.terminal.Keys({key});
    s.terminal.Type("acme");
    s.terminal.Keys({console::KeyDown, console::KeyReturn});
    s.RunUntilKeysRunOut();
    // The form of record 7, as after typing 7.
    EXPECT_EQ(s.Row(5, 5, 14), "Record No.  7 ");
    EXPECT_EQ(s.Row(8, 21, 8), "Big Acme");
    EXPECT_EQ(s.program.currentNumber, 7);
  }
}

// The text of `row` of a frame shown, from column `first` on.
std::string ShownRow(const platform::Frame& frame, int row, int first = 1) {
  std::string text;
  for (int column = first; column <= 80; ++column) {
    text += static_cast<char>(
        frame.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
            .character);
  }
  return text;
}

TEST(ModeCycleFind, EscReturnsToTheQuestionWithNothingTyped) {
  // The question as first shown, and as shown again after F2 and Esc.
  Session s({}, NamedEmployers());
  s.terminal.TypeLine("N");
  s.RunUntilKeysRunOut();
  Session w({}, NamedEmployers());
  w.terminal.TypeLine("N");
  w.terminal.Type("12");
  w.terminal.Keys({console::KeyF2});
  w.terminal.Type("acme");
  w.RunUntilKeysRunOut();
  EXPECT_EQ(ShownRow(w.terminal.last, 1).substr(0, 18), "Find by name: acme");
  Session t({}, NamedEmployers());
  t.terminal.TypeLine("N");
  t.terminal.Type("12");
  t.terminal.Keys({console::KeyF2});
  t.terminal.Type("acme");
  t.terminal.Keys({console::KeyEsc});
  t.RunUntilKeysRunOut();
  EXPECT_EQ(t.terminal.last, s.terminal.last);
  EXPECT_EQ(ShownRow(t.terminal.last, 18, 5).substr(0, EditQuestion.size()), EditQuestion);
  // The question goes on as before: a number typed then is taken.
  Session u({}, NamedEmployers());
  u.terminal.TypeLine("N");
  u.terminal.Keys({console::KeyF2, console::KeyEsc});
  u.terminal.TypeLine("4");
  u.RunUntilKeysRunOut();
  EXPECT_EQ(u.Row(5, 5, 14), "Record No.  4 ");
}

TEST(ModeCycleFind, TheChosenEmployerIsShownForDeletionAndDeletedAfterTheConfirmation) {
  Session s({}, NamedEmployers());
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("0");
  s.terminal.Keys({console::KeyCtrlF});
  s.terminal.Type("tools");
  s.terminal.Keys({console::KeyReturn});
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.Row(5, 5, 14), "Record No.  8 ");
  EXPECT_EQ(s.Row(18, 5, ConfirmFirst.size()), ConfirmFirst);
  EXPECT_EQ(s.Row(19, 5, ConfirmSecond.size()), ConfirmSecond);

  Session t({}, NamedEmployers());
  t.terminal.TypeLine("N");
  t.terminal.TypeLine("0");
  t.terminal.Keys({console::KeyCtrlF});
  t.terminal.Type("tools");
  t.terminal.Keys({console::KeyReturn, 'y', console::KeyReturn, console::KeyF2});
  t.terminal.Type("acme");
  t.RunUntilKeysRunOut();
  EXPECT_EQ(t.StoredRecord(8).code, records::DeletedMark);
  // A deleted employer is not listed any more.
  EXPECT_EQ(t.Row(4, 1, 5), "    4");
  EXPECT_EQ(t.Row(5, 1, 5), "    7");
  EXPECT_EQ(t.Row(6, 1, 5), "     ");
}

TEST(ModeCycleFind, TheHintStandsOnlyWhileTheQuestionWaits) {
  // Shown while the Edit question, and then the Delete question, waits.
  for (const char* before : {"", "0"}) {
    SCOPED_TRACE(before);
    Session s({}, NamedEmployers());
    s.terminal.TypeLine("N");
    if (*before != '\0') s.terminal.TypeLine(before);
    s.RunUntilKeysRunOut();
    EXPECT_EQ(ShownRow(s.terminal.last, 25), "    F2 find by name" + std::string(61, ' '));
  }
  // Answered: the form shows, row 25 without the hint.
  Session t({}, NamedEmployers());
  t.terminal.TypeLine("N");
  t.terminal.TypeLine("4");
  t.RunUntilKeysRunOut();
  EXPECT_EQ(ShownRow(t.terminal.last, 25), std::string(80, ' '));
  // Refused: the message below the question again, the hint back while
  // the question waits again.
  Session u({}, NamedEmployers());
  u.terminal.TypeLine("N");
  u.terminal.TypeLine("99");
  u.RunUntilKeysRunOut();
  EXPECT_EQ(ShownRow(u.terminal.last, 20, 5).substr(0, 28), "record must be between 1 and");
  EXPECT_EQ(ShownRow(u.terminal.last, 25, 5).substr(0, 15), "F2 find by name");
  // The Add question has no hint.
  Session v({}, NamedEmployers());
  v.RunUntilKeysRunOut();
  EXPECT_EQ(ShownRow(v.terminal.last, 25), std::string(80, ' '));
}

// --- Waits, main menu and Quit -----------------------------------------------

TEST(ModeCycleWaits, OnlyEnterAndEscLeaveAWait) {
  enum class At { Add, Edit, Delete };
  struct Case {
    At wait;
    console::KeyCode leaveKey;
  } cases[] = {{At::Add, console::KeyReturn},    {At::Add, console::KeyEsc},
               {At::Edit, console::KeyReturn},   {At::Edit, console::KeyEsc},
               {At::Delete, console::KeyReturn}, {At::Delete, console::KeyEsc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wait) * 100 + c.leaveKey);
    Session s({}, {Employer("Only Person")});
    switch (c.wait) {
      case At::Add:
        s.terminal.TypeLine("Y");
        s.NewRecordKeys("Added", 'y');
        break;
      case At::Edit:
        s.terminal.TypeLine("N");
        s.terminal.TypeLine("1");
        s.PassRecordKeys('y');
        break;
      case At::Delete:
        s.terminal.TypeLine("N");
        s.terminal.TypeLine("0");
        s.terminal.TypeLine("1");
        s.terminal.Keys({'n'});
        break;
    }
    // Letters, an arrow, a function key and Backspace change nothing.
    s.terminal.Keys(
        {'a', 'Y', console::KeyUp, console::KeyF1, console::KeyBackspace, 'n', c.leaveKey});
    s.RunUntilKeysRunOut();
    if (c.leaveKey == console::KeyEsc) {
      EXPECT_EQ(s.Row(1, 1, MenuHeading.size()), MenuHeading);
      EXPECT_EQ(s.Row(5, 28, 23), "1. Add data to database");
    } else if (c.wait == At::Add) {
      EXPECT_EQ(s.Row(18, 5, 42), "Press {Return/Enter} to add another record");
      EXPECT_EQ(s.Row(19, 33, AddQuestion.size()), AddQuestion);
    } else {
      const std::string& question = c.wait == At::Edit ? EditQuestion : DeleteQuestion;
      EXPECT_EQ(s.Row(18, 5, question.size()), question);
      EXPECT_EQ(s.Row(19, 5, 70), std::string(70, ' '));
    }
  }
}

TEST(ModeCycleWaits, AWaitStaysWhereItIsWhileOtherKeysCome) {
  struct Case {
    bool atDelete;
    std::string first;
    std::string second;
  } cases[] = {
      {false, "Press {Return/Enter} to edit another record", "Delete, or {Esc} to enter menu"},
      {true, "Press {Return/Enter} to delete another record", "Delete, or {Esc} to enter menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Session s({}, Employers(1));
    s.terminal.TypeLine("N");
    if (!c.atDelete) {
      s.terminal.TypeLine("1");
      s.PassRecordKeys('y');
    } else {
      s.terminal.TypeLine("0");
      s.terminal.TypeLine("1");
      s.terminal.Keys({'n'});
    }
    s.terminal.Keys({'a', 'Y', console::KeyDown, console::KeyF1, 'n', ' '});
    s.RunUntilKeysRunOut();
    EXPECT_EQ(s.Row(18, 5, c.first.size()), c.first);
    EXPECT_EQ(s.Row(19, 5, c.second.size()), c.second);
    EXPECT_EQ(s.console.screen.Row(), 19);
    EXPECT_EQ(s.console.screen.Column(), 5 + static_cast<int>(c.second.size()));
  }
}

TEST(ModeCycleMainMenu, EntriesLeadToTheirModes) {
  struct Case {
    char entry;
    int row;
    int column;
    std::string text;
  } cases[] = {
      // Add asks at the cursor: the row below the menu bar.
      {'1', 14, 1, AddQuestion},
      {'2', 18, 5, EditQuestion},
      {'3', 18, 5, DeleteQuestion},
      {'4', 1, 1, MergeQuestion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Session s;
    s.terminal.TypeLine("Y");
    s.NewRecordKeys("Someone", 'y');
    s.terminal.Keys({console::KeyEsc});
    s.MenuChoice(c.entry);
    s.RunUntilKeysRunOut();
    EXPECT_EQ(s.Row(c.row, c.column, c.text.size()), c.text);
  }
}

TEST(ModeCycleMainMenu, TheExtractionRunEndsInTheMainMenu) {
  struct Case {
    const char* name;
    bool fromMenu;
  } cases[] = {{"after Delete's 0", false}, {"from entry 4", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.ToMainMenuKeys();
    if (c.fromMenu) {
      s.MenuChoice('4');
      s.ExtractionAnswers("merge2.txt");
    }
    s.RunUntilKeysRunOut();
    EXPECT_EQ(s.Row(1, 1, MenuHeading.size()), MenuHeading);
    EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "merge.txt"));
    EXPECT_EQ(std::filesystem::exists(s.dir.path() / "merge2.txt"), c.fromMenu);
    // Only "employer.dat" stays open after a run.
    EXPECT_EQ(s.files.OpenCount(), 1);
  }
}

TEST(ModeCycleQuit, RightAfterSetUpTheDeletedListIsWrittenAsLoaded) {
  Session s({4, 9}, Employers(9));
  s.ToMainMenuKeys();
  s.MenuChoice('5');
  ModeCycle(s.program);
  EXPECT_EQ(ReadText(s.dir.path() / "deleted.rec"), " 2 \r\n 4 \r\n 9 \r\n");
  EXPECT_EQ(s.files.OpenCount(), 0);
  EXPECT_FALSE(s.program.filesSetUp);
  EXPECT_EQ(ReadBytes(s.dir.path() / "employer.dat"), s.storedBytes);
}

TEST(ModeCycleQuit, DeletionsOfTheSessionAreSaved) {
  Session s({}, Employers(9));
  s.terminal.TypeLine("N");
  s.terminal.TypeLine("0");
  s.terminal.TypeLine("5");
  s.terminal.Keys({'y', console::KeyReturn});
  s.terminal.TypeLine("8");
  s.terminal.Keys({console::KeyReturn, console::KeyEsc});
  s.MenuChoice('5');
  ModeCycle(s.program);
  EXPECT_EQ(ReadText(s.dir.path() / "deleted.rec"), " 2 \r\n 5 \r\n 8 \r\n");
}

TEST(ModeCycleQuit, SaveAndCloseFilesKeepsWhatIsPendingWhenTheTerminalGoesAway) {
  // What main does when the terminal goes away in the middle of Add.
  Session s({6}, Employers(6));
  s.terminal.TypeLine("Y");
  s.NewRecordKeys("Kept", 'y');
  s.RunUntilKeysRunOut();
  SaveAndCloseFiles(s.program);
  EXPECT_EQ(ReadBytes(s.LocalFile(s.program.schedule.cycleWeek)), (std::vector<uint8_t>{6, 0}));
  EXPECT_EQ(ReadText(s.dir.path() / "deleted.rec"), " 0 \r\n");
  EXPECT_EQ(s.files.OpenCount(), 0);
}

}  // namespace
}  // namespace app

// --- Ways out: Esc at the number questions, the creation menu by F9 ---------

namespace app {
namespace {

// Esc at the Edit question answers 0 and goes on to Delete; Esc there
// answers 0 and starts the weekly run, whatever was typed before it.
TEST(ModeCycleWaysOut, EscAtTheRecordNumberQuestionsAnswersNone) {
  Session s({}, Employers(2));
  s.terminal.TypeLine("N");
  s.terminal.Type("2");
  s.terminal.Keys({console::KeyEsc});
  s.terminal.Keys({console::KeyEsc});
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.Row(1, 1, 41), "Enter is the Merge file d:\\path\\file.ext ");
  EXPECT_EQ(s.StoredRecord(2), Employer("Person 2"));
}

// F9 at the main menu (told on its row 25) shows the creation menu; Esc or
// R there go back to the main menu, C saves what was done, writes a fresh
// "deleted.rec", sets the files up again and starts in Add.
TEST(ModeCycleWaysOut, F9AtTheMainMenuReachesTheCreationMenu) {
  Session s({}, Employers(3));
  s.ToMainMenuKeys();
  s.terminal.Keys({console::KeyF9, console::KeyEsc});
  s.terminal.Keys({console::KeyF9, 'R', console::KeyReturn});
  s.terminal.Keys({'3', console::KeyReturn});
  s.terminal.TypeLine("2");
  s.terminal.Keys({'y', console::KeyEsc, console::KeyF9});
  std::vector<platform::Frame> creationMenu;
  s.terminal.onPresent = [&] {
    if (s.terminal.keys.size() == 2) creationMenu.push_back(s.terminal.last);
  };
  s.terminal.Keys({'C', console::KeyReturn});
  s.RunUntilKeysRunOut();
  ASSERT_FALSE(creationMenu.empty());
  std::string item;
  for (int column = 29; column < 29 + 22; ++column) {
    item += static_cast<char>(
        creationMenu.back().cells[4][static_cast<std::size_t>(column - 1)].character);
  }
  EXPECT_EQ(item, "C. Create new database");
  EXPECT_EQ(ReadText(s.dir.path() / "deleted.rec"),
            records::DeletedListText({}) + records::DeletedListText({}));
  EXPECT_EQ(s.program.store.recordCount, 3);
  EXPECT_TRUE(s.program.filesSetUp);
  EXPECT_EQ(s.program.menuItems[0], "1. Add data to database");
  EXPECT_EQ(s.Row(10, 1, AddQuestion.size()), AddQuestion);
}

TEST(ModeCycleWaysOut, TheMainMenuTellsOfF9OnRow25) {
  Session s;
  s.ToMainMenuKeys();
  s.RunUntilKeysRunOut();
  EXPECT_EQ(s.Row(5, 28, 23), "1. Add data to database");
  EXPECT_EQ(s.Row(25, 1, 31), "F9 creation menu (Create, Load)");
}

}  // namespace
}  // namespace app
