// SPDX-License-Identifier: MIT
// Checking a program file and starting a program in place of this one, on
// real files in a temporary directory.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteText;

TEST(CheckProgramFile, TellsWhyAProgramCannotBeStarted) {
  TempDir dir;
  WriteText(dir.path() / "loaddata", "#!/bin/sh\nexit 0\n");
  fs::permissions(dir.path() / "loaddata", fs::perms::owner_all);
  WriteText(dir.path() / "notes", "not a program");
  fs::permissions(dir.path() / "notes", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string name;
    ErrorCode code;
  } cases[] = {
      {"loaddata", 0}, {"absent", 53}, {"nodir/loaddata", 76},
      {"folder", 75},  {"notes", 70},  {"notes/loaddata", 76},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckProgramFile((dir.path() / c.name).string()), c.code) << c.name;
}

TEST(ReplaceProcess, AMissingProgramReturnsItsCode) {
  TempDir dir;
  EXPECT_EQ(ReplaceProcess((dir.path() / "loaddata").string(), {"x"}), 53);
  EXPECT_EQ(ReplaceProcess((dir.path() / "nodir" / "loaddata").string(), {}), 76);
}

TEST(ReplaceProcess, TheProgramRunsWithTheArgumentsAsGivenAndNoShell) {
  // The argument reaches sh untouched: no shell splits or expands it first.
  EXPECT_EXIT(ReplaceProcess("/bin/sh", {"-c", "[ \"$0\" = 'a b;*' ] && exit 7", "a b;*"}),
              ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace platform
