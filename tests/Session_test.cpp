// SPDX-License-Identifier: MIT
// Whole sessions of the real program in a real terminal (tmux, 80 x 25), on
// a date fixed from outside the program with faketime.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::ShellQuote;
using testing_support::TempDir;
using testing_support::TmuxSession;

std::string Program() { return std::string(FERLINT_BINARY_DIR) + "/ferlint"; }

// The command line that starts the program on `data` on a fixed date.
std::string StartCommand(const TempDir& data, const std::string& date) {
  std::string program = Program();
  std::string start = ShellQuote(program) + " " + ShellQuote(program) + " " +
                      ShellQuote(data.Prefix());
  if (std::system("command -v faketime >/dev/null 2>&1") == 0) {
    // A program built with AddressSanitizer is told that faketime's
    // preloaded library may come before its run-time.
    return "env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 faketime " +
           ShellQuote(date + " 12:00:00") + " " + start;
  }
  return start;
}

bool Usable() {
  return testing_support::TmuxAvailable() && std::filesystem::exists(Program()) &&
         std::system("command -v faketime >/dev/null 2>&1") == 0;
}

class Session : public ::testing::TestWithParam<const char*> {};

TEST_P(Session, OpeningScreensInARealTerminal) {
  if (!Usable()) GTEST_SKIP() << "tmux, faketime or the program is missing";
  TempDir data;
  TmuxSession tmux(StartCommand(data, "1987-06-15"), GetParam());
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
