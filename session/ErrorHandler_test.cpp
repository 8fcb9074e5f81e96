// SPDX-License-Identifier: MIT
// The run-time error handler over the in-process terminal: its messages on
// the screen, its three actions, and failures met while it is at work.
#include "session/ErrorHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ScopedFailureHandler.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace session {
namespace {

using platform::ErrorAction;
using platform::ErrorCode;
using testing_support::TempDir;

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

struct ErrorHandlerTest : ::testing::Test, testing_support::TestConsole {
  TempDir dir;
  platform::FileTable files;
  ErrorHandler handler{console, files};

  ErrorHandlerTest() {
    files.SetFailureHandler([this](ErrorCode code) { return handler.Handle(code); });
  }
  void OpenSomeFiles() {
    ASSERT_TRUE(files.Open(1, dir.Prefix() + "employer.dat", platform::OpenMode::Random));
    ASSERT_TRUE(files.Open(3, dir.Prefix() + "merge", platform::OpenMode::Output));
    ASSERT_TRUE(files.Write(3, "Acme\r\n"));
  }
};

TEST(ErrorMessageLines, RowsOfMoreThanOneLineAndCodesWithoutARow) {
  EXPECT_EQ(ErrorMessageLines(16),
            (std::vector<std::string>{
                "string formula too complex. UNRECOVERABLE PROGRAMMERS ERROR will attempt to",
                "continue "}));
  std::vector<std::string> internal = ErrorMessageLines(51);
  ASSERT_EQ(internal.size(), 5u);
  EXPECT_EQ(internal[0], "Internal error. UNRECOVERABLE ERROR");
  for (std::size_t i = 0; i < ReportAddress.size(); ++i) {
    EXPECT_EQ(internal[i + 1], ReportAddress[i]);
    EXPECT_LE(internal[i + 1].size(), 80u);
  }
  for (ErrorCode code : std::initializer_list<ErrorCode>{8, 0, 100, -1}) {
    std::vector<std::string> lines = ErrorMessageLines(code);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "UNRECOVERABLE ERROR");
    EXPECT_EQ(ErrorActionFor(code), ErrorAction::EndProgram);
  }
  EXPECT_EQ(ErrorMessageLines(8)[0], "undefined error no. 8 not documented in developers manual");
  EXPECT_EQ(ErrorMessageLines(-1)[0], "undefined error no.-1 not documented in developers manual");
}

TEST(ErrorActionFor, EachKindOfRow) {
  struct Case {
    ErrorCode code;
    const char* message;
    ErrorAction action;
  } cases[] = {
      {53, "file not found UNRECOVERABLE FILE ERROR will attempt to continue",
       ErrorAction::ContinueNext},
      {70, "Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue",
       ErrorAction::ContinueNext},
      {5, "Illegal function call. UNRECOVERABLE PROGRAMMERS ERROR will attemp to continue",
       ErrorAction::ContinueNext},
      {27, "Out of Paper. press RETURN/ENTER when ready", ErrorAction::RetryAfterPrompt},
      {71, "Disk not ready. press RETURN/ENTER to continue", ErrorAction::RetryAfterPrompt},
      {63, "bad record number. UNRECOVERABLE PROGRAMMERS ERROR", ErrorAction::EndProgram},
      {56, "FIELD statment active. UNRECOVERABLE PROGRAMMERS ERROR", ErrorAction::EndProgram},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessageLines(c.code), std::vector<std::string>{c.message}) << c.code;
    EXPECT_EQ(ErrorActionFor(c.code), c.action) << c.code;
  }
}

TEST_F(ErrorHandlerTest, ContinueWritesAtTheCursorInTheColoursInEffect) {
  screen.SetColour(0, 7);
  screen.Locate(20, 5);
  EXPECT_EQ(handler.Handle(53), ErrorAction::ContinueNext);
  // From column 5 the 64 characters reach column 68; the line end follows.
  EXPECT_EQ(screen.Text(20, 5, 68),
            "file not found UNRECOVERABLE FILE ERROR will attempt to continue");
  EXPECT_EQ(screen.Text(20, 1, 4), "    ");
  EXPECT_EQ(screen.At(20, 5).foreground, 0);
  EXPECT_EQ(screen.At(20, 5).background, 7);
  EXPECT_EQ(screen.Row(), 21);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(handler.lastErrorCode, 53);
}

// A failing opening gets, below its message, the plain sentence that names
// what it concerns; a failure without a name (or of another code) none.
TEST_F(ErrorHandlerTest, AFailedOpeningIsNamedInAPlainSentence) {
  const std::string missing = dir.Prefix() + "no such folder/merge.txt";
  screen.Locate(3, 1);
  EXPECT_FALSE(files.Open(3, missing, platform::OpenMode::Output));
  EXPECT_EQ(screen.Text(3),
            Padded("Path not found UNRECOVERABLE FILE ERROR will attempt to continue"));
  EXPECT_EQ(screen.Text(4, 1, 60),
            ("The folder " + dir.Prefix() + "no such folder does not exist.").substr(0, 60));
  EXPECT_EQ(files.FailingName(), "") << "only while the handler is at work";

  const int row = screen.Row();
  handler.Handle(platform::Error::PathNotFound);
  EXPECT_EQ(screen.Row(), row + 1) << "no name, no sentence";

  // A name in the system's UTF-8 shows in the screen's code page.
  screen.Clear();
  EXPECT_FALSE(files.Open(3,
                          dir.Prefix() + "Donn\xC3\xA9"
                                         "es/merge.txt",
                          platform::OpenMode::Output));
  const std::string shown = screen.Text(2) + screen.Text(3);
  EXPECT_NE(shown.find("Donn\x82"
                       "es does not exist."),
            std::string::npos)
      << shown;
}

// The sentences of the codes that have one, and where the name decides.
TEST(PlainSentences, NamesWhatTheFailureConcerns) {
  TempDir dir;
  const std::string prefix = dir.Prefix();
  testing_support::WriteText(dir.path() / "employer.dat", "x");
  std::filesystem::create_symlink("loop", dir.path() / "loop");
  struct Case {
    ErrorCode code;
    std::string name;
    std::vector<std::string> sentences;
  } cases[] = {
      {53, prefix + "letter.txt", {"There is no file " + prefix + "letter.txt."}},
      {53,
       prefix + "distant. 12",
       {"There is no file " + prefix +
        "distant. 12: no employer was ever filed there, nothing to send."}},
      {53,
       prefix + "contract.or",
       {"There is no file " + prefix +
        "contract.or: no employer was ever filed there, nothing to send."}},
      {53, prefix + "local. 6", {"There is no file " + prefix + "local. 6."}},
      {70,
       prefix + "employer.dat",
       {prefix + "employer.dat may not be read or written (its permissions)."}},
      {70,
       prefix + "merge.txt",
       {"Files may not be made in the folder " + dir.path().string() + " (its permissions)."}},
      {64, prefix + "merge/", {prefix + "merge/ ends in /, which names a folder, not a file."}},
      {64,
       prefix + std::string(300, 'm'),
       {"The name " + prefix + std::string(300, 'm') + " is longer than the system allows."}},
      {64, prefix + "loop", {prefix + "loop leads round a loop of links."}},
      {64, "lp:two words", {"two words is not a name a print queue can have."}},
      {64, prefix + "a\tb", {"The system cannot take " + prefix + "a\tb as the name of a file."}},
      {76, "/home/ann/letters/merge.txt", {"The folder /home/ann/letters does not exist."}},
      {76, prefix + "employer.dat/merge.txt", {prefix + "employer.dat is a file, not a folder."}},
      {76,
       prefix + "employer.dat/letters/merge.txt",
       {prefix + "employer.dat is a file, not a folder."}},
      {75,
       "/home/ann/letters",
       {"/home/ann/letters is a folder, a pipe or a device, or may not be written."}},
      {68, "/dev/lp9", {"There is no device /dev/lp9."}},
      {76, "", {}},
      {70, "", {}},
      {61, "/home/ann/x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.code));
    EXPECT_EQ(PlainSentences(c.code, c.name), c.sentences);
  }
  // Held by another opening (here of this very process): in use.
  platform::FileTable holder;
  ASSERT_TRUE(holder.Open(1, prefix + "employer.dat", platform::OpenMode::Random));
  EXPECT_EQ(PlainSentences(70, prefix + "employer.dat"),
            std::vector<std::string>{prefix + "employer.dat is in use by another program."});
  holder.CloseAll();
  // A print queue: no print command on the PATH means no print system.
  TempDir empty;
  const char* path = std::getenv("PATH");
  const std::string saved = path != nullptr ? path : "";
  ::setenv("PATH", empty.path().c_str(), 1);
  EXPECT_EQ(PlainSentences(68, "lp:"),
            std::vector<std::string>{"No print system (CUPS) is installed."});
  testing_support::WriteText(empty.path() / "lp", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(empty.path() / "lp", std::filesystem::perms::owner_all);
  EXPECT_EQ(PlainSentences(68, "lp:labels"),
            std::vector<std::string>{"The print system has no queue labels."});
  ::setenv("PATH", saved.c_str(), 1);
}

// Each message with its plain sentence below it, the second message on the
// row after the first one's sentence.
TEST_F(ErrorHandlerTest, TwoFailuresInARowStandOnConsecutiveRows) {
  screen.Locate(3, 1);
  files.Open(2, dir.Prefix() + "local. 1", platform::OpenMode::Input);
  files.Open(2, dir.Prefix() + "nodir/local. 2", platform::OpenMode::Input);
  const std::string sentence = "There is no file " + dir.Prefix() +
                               "local. 1: no employer was ever filed there, nothing to send.";
  const int sentenceRows = static_cast<int>((sentence.size() + 79) / 80);
  EXPECT_EQ(screen.Text(3),
            Padded("file not found UNRECOVERABLE FILE ERROR will attempt to continue"));
  EXPECT_EQ(screen.Text(4, 1, 80).substr(0, 30), sentence.substr(0, 30));
  EXPECT_EQ(screen.Text(4 + sentenceRows),
            Padded("Path not found UNRECOVERABLE FILE ERROR will attempt to continue"));
  EXPECT_EQ(screen.Text(5 + sentenceRows, 1, 11), "The folder ");
  EXPECT_EQ(handler.lastErrorCode, 76);
}

TEST_F(ErrorHandlerTest, MessagesOfSeveralLinesAndTheScrollAtTheBottom) {
  screen.Locate(24, 1);
  EXPECT_EQ(handler.Handle(16), ErrorAction::ContinueNext);
  EXPECT_EQ(screen.Text(23),
            Padded("string formula too complex. UNRECOVERABLE PROGRAMMERS ERROR will attempt to"));
  EXPECT_EQ(screen.Text(24), Padded("continue "));
  EXPECT_EQ(screen.Text(25), std::string(80, ' '));
}

// The handler runs inside a file-table operation: it ends without touching
// the table, and the files are closed where the end is caught.
TEST_F(ErrorHandlerTest, AnEndLeavesTheFilesToWhereItIsCaughtAndEndsWithStatusOne) {
  OpenSomeFiles();
  const int open = files.OpenCount();
  ASSERT_GT(open, 0);
  screen.Locate(10, 1);
  try {
    handler.Handle(63);
    FAIL() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(files.OpenCount(), open);
    CloseAfterEnd(files);
  }
  EXPECT_EQ(screen.Text(10), Padded("bad record number. UNRECOVERABLE PROGRAMMERS ERROR"));
  EXPECT_EQ(files.OpenCount(), 0);
  // What the closed files held was written out.
  EXPECT_EQ(testing_support::ReadText(dir.path() / "merge"), "Acme\r\n");
}

// A write that fails with an ending code: the end leaves the table's
// operation before any file is closed, and the closing afterwards still
// writes out what the other files hold.
TEST_F(ErrorHandlerTest, AnEndFromInsideAFailingWriteClosesNothingUntilCaught) {
  OpenSomeFiles();
  platform::ScopedFailureHandler inPlace(
      files, [this](platform::ErrorCode code) { return handler.Handle(code); });
  const int open = files.OpenCount();
  const int unopened = files.FreeNumber();
  screen.Locate(12, 1);
  try {
    files.Write(unopened, std::string("lost"));
    FAIL() << "the program did not end";
  } catch (const ProgramEnd&) {
    EXPECT_EQ(files.OpenCount(), open);
    CloseAfterEnd(files);
  }
  EXPECT_EQ(screen.Text(12), Padded("bad file name or number. UNRECOVERABLE PROGRAMMERS ERROR"));
  EXPECT_EQ(files.OpenCount(), 0);
  EXPECT_EQ(testing_support::ReadText(dir.path() / "merge"), "Acme\r\n");
}

TEST_F(ErrorHandlerTest, ACodeWithoutARowEnds) {
  screen.Locate(1, 1);
  EXPECT_THROW(handler.Handle(8), ProgramEnd);
  EXPECT_EQ(screen.Text(1), Padded("undefined error no. 8 not documented in developers manual"));
  EXPECT_EQ(screen.Text(2), Padded("UNRECOVERABLE ERROR"));
  EXPECT_EQ(handler.lastErrorCode, 8);
}

TEST_F(ErrorHandlerTest, InternalErrorShowsWhereToReportIt) {
  screen.Locate(1, 1);
  EXPECT_THROW(handler.Handle(51), ProgramEnd);
  EXPECT_EQ(screen.Text(1), Padded("Internal error. UNRECOVERABLE ERROR"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(screen.Text(2 + i), Padded(std::string(ReportAddress[i])));
}

TEST_F(ErrorHandlerTest, RetryAsksTheMessageAsItsQuestion) {
  screen.Locate(12, 1);
  terminal.TypeLine("ready now");
  EXPECT_EQ(handler.Handle(27), ErrorAction::RetryAfterPrompt);
  EXPECT_EQ(screen.Text(12), Padded("Out of Paper. press RETURN/ENTER when ready? ready now"));
  EXPECT_EQ(screen.Text(13), std::string(80, ' '));  // the message is not written twice
  EXPECT_EQ(screen.Row(), 13);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(handler.lastErrorCode, 27);
}

// The handler and the file table together: an operation is repeated after
// each answer until it succeeds.
TEST_F(ErrorHandlerTest, RetryRepeatsTheOperationAfterEachAnswer) {
  screen.Locate(1, 1);
  terminal.TypeLine("");
  terminal.TypeLine("");
  int attempts = 0;
  auto labelLine = [&] {
    for (;;) {
      ++attempts;
      if (attempts <= 2 && files.Fail(platform::Error::OutOfPaper) == ErrorAction::RetryAfterPrompt)
        continue;
      return;
    }
  };
  labelLine();
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(screen.Text(1), Padded("Out of Paper. press RETURN/ENTER when ready? "));
  EXPECT_EQ(screen.Text(2), Padded("Out of Paper. press RETURN/ENTER when ready? "));
}

TEST_F(ErrorHandlerTest, WithoutAnyoneToAnswerARetryEnds) {
  OpenSomeFiles();
  handler.interactive = false;
  screen.Locate(5, 1);
  EXPECT_THROW(handler.Handle(25), ProgramEnd);
  EXPECT_EQ(screen.Text(5), Padded("Device fault. press RETURN/ENTER when ready"));
  EXPECT_EQ(terminal.presents, 0);  // no question was asked
  EXPECT_EQ(files.OpenCount(), 2);  // left to where the end is caught
}

TEST_F(ErrorHandlerTest, AFailureDuringTheHandlersOwnQuestionEndsAtOnce) {
  OpenSomeFiles();
  screen.Locate(7, 1);
  terminal.beforeNextRead = [this] { files.Fail(platform::Error::FileNotFound); };
  terminal.TypeLine("");
  EXPECT_THROW(handler.Handle(24), ProgramEnd);
  EXPECT_EQ(handler.lastErrorCode, 53);
  EXPECT_EQ(files.OpenCount(), 2);  // left to where the end is caught
  EXPECT_EQ(screen.Text(7), Padded("Device timeout. press RETURN/ENTER when ready? "));
  EXPECT_EQ(screen.Text(8), std::string(80, ' '));  // no second message

  // Afterwards the handler deals with failures as before.
  screen.Locate(9, 1);
  EXPECT_EQ(handler.Handle(62), ErrorAction::ContinueNext);
  EXPECT_EQ(
      screen.Text(9),
      Padded("input past end of file. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue"));
}

TEST_F(ErrorHandlerTest, TheTerminalGoingAwayDuringAQuestionLeavesTheHandlerUsable) {
  screen.Locate(1, 1);
  EXPECT_THROW(handler.Handle(71), console::TerminalGone);
  screen.Locate(3, 1);
  EXPECT_EQ(handler.Handle(53), ErrorAction::ContinueNext);
  EXPECT_EQ(screen.Text(3),
            Padded("file not found UNRECOVERABLE FILE ERROR will attempt to continue"));
}

}  // namespace
}  // namespace session
