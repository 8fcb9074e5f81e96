// SPDX-License-Identifier: MIT
// Whole sessions of the real program in a real terminal (tmux, 80 x 25), on
// a date fixed from outside the program with libfaketime.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::TmuxSession;

std::string Program() { return testing_support::ProgramPath(); }

// The command line that starts the program on `data` on a fixed date. The
// date comes from libfaketime preloaded into the program itself: the
// faketime wrapper keeps a shared-memory entry per process id, and one left
// behind by a killed session makes a later wrapper with the same id fail.
std::string StartCommand(const TempDir& data, testing_support::Date date) {
  testing_support::Launch launch;
  launch.date = date;
  launch.arguments = {Program(), data.Prefix()};
  return testing_support::ShellCommand(launch);
}

bool Usable() { return testing_support::TmuxAvailable() && testing_support::FixedDateAvailable(); }

class Session : public ::testing::TestWithParam<const char*> {};

TEST_P(Session, OpeningScreensInARealTerminal) {
  if (!Usable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  TempDir data;
  TmuxSession tmux(StartCommand(data, {1987, 6, 15}), GetParam());
  ASSERT_TRUE(tmux.WaitFor("Marrowick v2.0"));
  auto screen = tmux.Screen();
  ASSERT_GE(screen.size(), 24u);
  EXPECT_EQ(screen[0], std::string(24, ' ') + "Marrowick v2.0");
  EXPECT_EQ(screen[10],
            "as you discover more personal or productive application routes. As determined by");
  EXPECT_EQ(screen[11], "future openings and rejection letters.");
  EXPECT_EQ(screen[23], "press return to continue?");
  tmux.Type("anything");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("press {Return} if you wish to continue or"));
  screen = tmux.Screen();
  EXPECT_EQ(screen[13], "The day of the century is 31942 witch means that 4563.143");
  EXPECT_EQ(screen[14], "weeks have passed this century 40 is the week of the year");
  EXPECT_EQ(screen[15], "making it the 2 week of the quarter and the mod of 5 is 4");
  // The second screen is bright white on brown.
  std::string coloured = tmux.ScreenWithColours();
  EXPECT_NE(coloured.find("The day of the century"), std::string::npos);
  // Letters and arrows do nothing here; Esc opens the creation menu.
  tmux.Type("x");
  tmux.Keys({"Up", "F1"});
  EXPECT_TRUE(tmux.WaitFor("press {Return} if you wish to continue or"));
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("C. Create new database"));
  tmux.Keys({"c", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("any more to add (Y,N)?"));
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), " 0 \r\n 0 \r\n");
  tmux.Type("n");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("What record do you want to edit 0 for none?"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("What record do you what to Delete 0 for none?"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Enter is the Merge file"));
  tmux.Type((data.path() / "merge.txt").string());
  tmux.Keys({"Enter"});
  tmux.Type((data.path() / "labels.txt").string());
  tmux.Keys({"Enter"});
  tmux.Type("n");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("5. Quit this weeks job applicants"));
  tmux.Type("5");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitForExit());
  // The last screen (the menu) stays readable after the program ended.
  EXPECT_TRUE(tmux.WaitFor("5. Quit this weeks job applicants"));
  EXPECT_TRUE(tmux.WaitFor("[exit status 0]"));
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), " 0 \r\n");
  EXPECT_TRUE(std::filesystem::exists(data.path() / "employer.dat"));
  EXPECT_EQ(std::filesystem::file_size(data.path() / "employer.dat"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Session, ::testing::Values("tmux-256color", "xterm-256color"));

}  // namespace
