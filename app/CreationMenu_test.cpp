// SPDX-License-Identifier: MIT
#include "app/CreationMenu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/ModeCycle.h"
#include "app/StartUp.h"
#include "console/Keys.h"
#include "records/DataDirectory.h"
#include "records/EmployerRecord.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

constexpr const char* FileNotFound =
    "file not found UNRECOVERABLE FILE ERROR will attempt to continue";
constexpr const char* BadFileNumber = "bad file name or number. UNRECOVERABLE PROGRAMMERS ERROR";

struct FileSetUp : ::testing::Test, testing_support::TestConsole {
  TempDir dir;
  platform::FileTable files;
  Program program{console, files, {}};
  void SetUp() override {
    program.store.dataPrefix = dir.Prefix();
    program.menuItems = {"C. Create new database", "L. Load data from outside source",
                         "R. Return to main program", "", ""};
    program.schedule = calendar::ComputeSchedule("06-15-1987");
  }
  // The rows of the screen that hold `text` from column 1.
  int RowOf(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (console.screen.Text(row, 1, static_cast<int>(text.size())) == text) return row;
    }
    return 0;
  }
};

// A folder with neither data file is new (Create is offered before set-up);
// either file, or a folder that does not exist (its own message comes at
// set-up), is not.
TEST_F(FileSetUp, ANewDataDirectoryHasNeitherDataFile) {
  EXPECT_TRUE(IsNewDataDirectory(program));
  WriteText(dir.path() / "worklog.csv", "");
  EXPECT_TRUE(IsNewDataDirectory(program)) << "other files do not count";
  for (const char* name : {"employer.dat", "deleted.rec"}) {
    SCOPED_TRACE(name);
    WriteText(dir.path() / name, "");
    EXPECT_FALSE(IsNewDataDirectory(program));
    std::filesystem::remove(dir.path() / name);
  }
  program.store.dataPrefix = dir.Prefix() + "missing/";
  EXPECT_FALSE(IsNewDataDirectory(program));
}

// The offer stands below the screen; C creates, Esc leads to the creation
// menu, and Return (which would only fail) and other keys are not taken.
TEST_F(FileSetUp, TheOfferTakesCOrEsc) {
  for (console::KeyCode key : {console::KeyCode('c'), console::KeyCode('C'), console::KeyEsc}) {
    SCOPED_TRACE(key);
    console.screen.Clear();
    console.screen.Locate(19, 1);
    console.screen.Write("press {Return} if you wish to continue or");
    terminal.Keys({console::KeyReturn, 'x', console::KeyF1, key});
    EXPECT_EQ(OfferCreation(program),
              key == console::KeyEsc ? StartChoice::CreationMenu : StartChoice::CreateThenSetUp);
    EXPECT_TRUE(terminal.keys.empty());
    EXPECT_EQ(RowOf("This folder has no employer file yet."), 21);
    EXPECT_EQ(RowOf("Press C to create one, Esc for the creation menu"), 22);
  }
}

TEST_F(FileSetUp, CreateWritesTheTenBytesAndLeavesEmployerDataAlone) {
  const std::string records(3 * 343, 'x');
  WriteText(dir.path() / "employer.dat", records);
  WriteText(dir.path() / "deleted.rec", " 1 \r\n 2 \r\n");
  CreateDatabase(program);
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n 0 \r\n");
  EXPECT_EQ(ReadText(dir.path() / "employer.dat"), records);
  // The set-up then finds an empty list and the three records, and the
  // cycle of modes starts with the Add question at the cursor.
  console.screen.Locate(19, 42);
  SetUpFiles(program);
  EXPECT_THROW(ModeCycle(program), console::TerminalGone);
  EXPECT_TRUE(program.store.deletedList.empty());
  EXPECT_EQ(program.store.recordCount, 3);
  EXPECT_EQ(records::NextRecordNumber(program.store), 4);
  EXPECT_EQ(program.menuItems[4], "5. Quit this weeks job applicants");
  EXPECT_EQ(console.screen.Text(19, 42, 64), "any more to add (Y,N)? ");
}

TEST_F(FileSetUp, MissingDeletedListIsReportedThenTheReadOfItsCountEndsTheProgram) {
  EXPECT_THROW(SetUpFiles(program), session::ProgramEnd);
  // The message, the sentence that names the file, then the read's message.
  EXPECT_EQ(RowOf("There is no file " + dir.Prefix() + "deleted.rec."), RowOf(FileNotFound) + 1);
  EXPECT_EQ(RowOf(BadFileNumber), RowOf(FileNotFound) + 2);
  EXPECT_NE(RowOf(FileNotFound), 0);
  EXPECT_EQ(program.errors.lastErrorCode, 52);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "employer.dat"));
  EXPECT_EQ(files.OpenCount(), 0);
}

TEST_F(FileSetUp, EmptyDeletedListIsReadPastItsEndAndSetUpGoesOn) {
  WriteText(dir.path() / "deleted.rec", "");
  SetUpFiles(program);
  EXPECT_NE(
      RowOf("input past end of file. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue"), 0);
  EXPECT_TRUE(program.store.deletedList.empty());
  EXPECT_TRUE(program.filesSetUp);
}

TEST_F(FileSetUp, MissingDataDirectoryEndsTheProgram) {
  program.store.dataPrefix = dir.Prefix() + "no/such/";
  EXPECT_THROW(SetUpFiles(program), session::ProgramEnd);
  EXPECT_NE(RowOf("Path not found UNRECOVERABLE FILE ERROR will attempt to continue"), 0);
  EXPECT_NE(RowOf(BadFileNumber), 0);
}

// Two records; the second one carries the deleted mark.
void WriteTwoRecordsSecondDeleted(const TempDir& dir) {
  records::EmployerRecord live;
  live.personnel = records::FitField("Live", records::AddressWidth);
  records::EmployerRecord gone = live;
  gone.code = records::DeletedMark;
  gone.week = 0;
  records::RecordBytes a = records::EncodeEmployer(live);
  records::RecordBytes b = records::EncodeEmployer(gone);
  std::string bytes(a.begin(), a.end());
  bytes.append(b.begin(), b.end());
  WriteText(dir.path() / "employer.dat", bytes);
}

TEST_F(FileSetUp, ReturnInTheMenuSetsUpLikeEnterAndCreateCreatesFirst) {
  WriteTwoRecordsSecondDeleted(dir);
  WriteText(dir.path() / "deleted.rec", " 1 \r\n 2 \r\n");
  terminal.Type("r");
  terminal.Keys({console::KeyReturn});
  EXPECT_EQ(CreationMenu(program), StartChoice::SetUp);
  SetUpFiles(program);
  EXPECT_EQ(program.store.deletedList, std::vector<int16_t>{2});
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 1 \r\n 2 \r\n");
}

TEST_F(FileSetUp, NumbersOfRecordsInUseAreDroppedFromTheDeletedList) {
  // The list was saved before slot 1 was reused and before record 3 was
  // added; the program was stopped before it could save the list again.
  WriteTwoRecordsSecondDeleted(dir);
  WriteText(dir.path() / "deleted.rec", " 3 \r\n 2 \r\n 1 \r\n 3 \r\n");
  SetUpFiles(program);
  EXPECT_EQ(program.store.deletedList, std::vector<int16_t>{2});
  EXPECT_EQ(records::NextRecordNumber(program.store), 2);
}

TEST_F(FileSetUp, CreateFromTheMenu) {
  terminal.Type("c");
  terminal.Keys({console::KeyReturn});
  ASSERT_EQ(CreationMenu(program), StartChoice::CreateThenSetUp);
  CreateDatabase(program);
  SetUpFiles(program);
  EXPECT_THROW(ModeCycle(program), console::TerminalGone);
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 0 \r\n 0 \r\n");
  EXPECT_TRUE(program.filesSetUp);
  // The Add question stands on the row below the menu bar.
  EXPECT_EQ(console.screen.Text(10, 1, 23), "any more to add (Y,N)? ");
}

TEST_F(FileSetUp, SecondCopyOnTheSameDirectoryEndsWithoutTouchingTheFiles) {
  WriteText(dir.path() / "deleted.rec", " 1 \r\n 5 \r\n");
  WriteText(dir.path() / "employer.dat", std::string(343, 'y'));
  platform::FileTable first;
  ASSERT_TRUE(first.Open(1, dir.Prefix() + "employer.dat", platform::OpenMode::Random));
  EXPECT_THROW(SetUpFiles(program), session::ProgramEnd);
  EXPECT_NE(RowOf("Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue"), 0);
  EXPECT_FALSE(program.filesSetUp);
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), " 1 \r\n 5 \r\n");
}

TEST_F(FileSetUp, LoadWithoutALoaderProgramIsReportedAndTheProgramEnds) {
  program.loaderPrefix = dir.Prefix();
  terminal.Type("l");
  terminal.Keys({console::KeyReturn});
  ASSERT_EQ(CreationMenu(program), StartChoice::Load);
  RunLoader(program);  // returns: the program then ends
  EXPECT_NE(RowOf(FileNotFound), 0);
  EXPECT_EQ(program.errors.lastErrorCode, 53);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "deleted.rec"));
  EXPECT_EQ(terminal.closes, 0);
}

TEST_F(FileSetUp, LoaderThatCannotBeRunIsReported) {
  WriteText(dir.path() / "loaddata", "#!/bin/sh\nexit 0\n");
  chmod((dir.path() / "loaddata").c_str(), 0644);
  program.loaderPrefix = dir.Prefix();
  RunLoader(program);
  EXPECT_EQ(program.errors.lastErrorCode, 70);
  EXPECT_NE(RowOf("Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue"), 0);
}

TEST(Load, TheLoaderReplacesTheProgramAndReceivesTheSameArguments) {
  TempDir dir;
  const std::string argsFile = (dir.path() / "arguments").string();
  WriteText(dir.path() / "loaddata", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsFile + "'\n");
  chmod((dir.path() / "loaddata").c_str(), 0755);
  const std::vector<std::string> arguments = {dir.Prefix() + "FERLINT", "/some where/data/"};

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    testing_support::TestConsole test;
    platform::FileTable files;
    Program program(test.console, files, arguments);
    records::Prefixes prefixes = records::CutPrefixes(program.commandText);
    program.loaderPrefix = prefixes.loaderPrefix;
    program.store.dataPrefix = prefixes.dataPrefix;
    try {
      RunLoader(program);
    } catch (...) {
    }
    _exit(99);  // reached only when the loader did not take over
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadText(argsFile), arguments[0] + "\n" + arguments[1] + "\n");
}

}  // namespace
}  // namespace app
