// SPDX-License-Identifier: MIT
// How the run ends, each way out: the exit status, the fault's text, and the
// deletion made before the end saved to "deleted.rec" where the ending
// saves the pending work.
#include "app/ProgramEnding.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/CreationMenu.h"
#include "console/Console.h"
#include "records/EmployerFile.h"
#include "session/ErrorHandler.h"
#include "tests/support/DataFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

using testing_support::ReadText;
using testing_support::TempDir;

TEST(ProgramEnding, EveryWayOutHasItsStatusAndKeepsWhatWasDone) {
  struct Case {
    const char* what;
    std::function<void()> end;
    int status;
    std::string fault;
    bool saved;  // the deletion is in "deleted.rec" afterwards
  } cases[] = {
      {"Quit", [] {}, 0, "", false},  // Quit saves for itself; nothing here
      {"an end by the error handler", [] { throw session::ProgramEnd{}; }, 1, "", false},
      {"the terminal gone", [] { throw console::TerminalGone{}; }, 0, "", true},
      {"out of memory", [] { throw std::bad_alloc(); }, 1, "std::bad_alloc", true},
      {"another exception", [] { throw std::runtime_error("broken"); }, 1, "broken", true},
      {"an exception of no standard type", [] { throw 42; }, 1, "an exception of unknown type",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    records::EmployerRecord record;
    testing_support::DataFiles data({}, {record});
    const TempDir& dir = data.dir;
    testing_support::TestConsole test;
    platform::FileTable files;
    Program program(test.console, files, {"ferlint", dir.Prefix()});
    program.store.dataPrefix = dir.Prefix();

    std::string fault = "stale";
    const int status = RunToEnd(
        program,
        [&] {
          SetUpFiles(program);
          records::MarkDeleted(program.store, 1, record);
          c.end();
        },
        fault);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(ReadText(dir.path() / "deleted.rec"),
              records::DeletedListText(c.saved ? std::vector<int16_t>{1} : std::vector<int16_t>{}));
    if (c.saved) {
      EXPECT_EQ(files.OpenCount(), 0);
    }
    files.CloseAll();
  }
}

// Ctrl+C at any wait asks whether to leave; N goes on where it was, Y ends
// as Quit does: the pending work saved, the files closed, status 0.
TEST(ProgramEnding, CtrlCAndYLeaveAsQuitDoes) {
  records::EmployerRecord record;
  testing_support::DataFiles data({}, {record});
  const TempDir& dir = data.dir;
  testing_support::TestConsole test;
  platform::FileTable files;
  Program program(test.console, files, {"ferlint", dir.Prefix()});
  program.store.dataPrefix = dir.Prefix();
  test.terminal.Keys({console::KeyCtrlC, 'n', 'a', console::KeyCtrlC, 'y', 'b'});
  std::vector<console::KeyCode> read;
  std::string fault;
  const int status = RunToEnd(
      program,
      [&] {
        SetUpFiles(program);
        records::MarkDeleted(program.store, 1, record);
        for (;;) read.push_back(console::GetKey(test.console));
      },
      fault);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(read, std::vector<console::KeyCode>{'a'});
  EXPECT_EQ(test.terminal.keys.size(), 1u) << "nothing read after Y";
  EXPECT_EQ(ReadText(dir.path() / "deleted.rec"), records::DeletedListText({1}));
  EXPECT_EQ(files.OpenCount(), 0);
  EXPECT_FALSE(test.console.onCtrlC) << "no question once leaving";
}

}  // namespace
}  // namespace app
