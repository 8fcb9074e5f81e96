// SPDX-License-Identifier: MIT
#include "app/StartUp.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/Console.h"
#include "console/Keys.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

struct StartUpScreens : ::testing::Test, testing_support::TestConsole {
  platform::FileTable files;
  Program program{console, files, {}};
};

TEST_F(StartUpScreens, FirstScreenRowsColumnsAndColours) {
  terminal.TypeLine("ignored text");
  ShowFirstScreen(program);
  EXPECT_EQ(screen.Text(1), std::string(24, ' ') + "Marrowick v2.0" + std::string(42, ' '));
  EXPECT_EQ(screen.Text(2), std::string(80, ' '));
  EXPECT_EQ(screen.Text(3, 1, 31), "     Is divided into 6 modes Ad");
  EXPECT_EQ(screen.Text(11),
            "as you discover more personal or productive application routes. As determined by");
  EXPECT_EQ(screen.Text(12, 1, 38), "future openings and rejection letters.");
  const std::string quary =
      "     Quary: Prints mailing labels on 3 1/2\" x 15/16\" and creates a merge";
  EXPECT_EQ(screen.Text(16, 1, static_cast<int>(quary.size()) + 1), quary + " ");
  EXPECT_EQ(screen.Text(19, 1, 44), "anything you have forgot or end the program.");
  EXPECT_EQ(screen.Text(21, 1, 79),
            "existing file from another database or word processor. Create is only available");
  EXPECT_FALSE(screen.At(21, 55).blink);
  EXPECT_EQ(screen.At(21, 55).foreground, 7);
  for (int column = 56; column <= 79; ++column) {
    EXPECT_TRUE(screen.At(21, column).blink) << column;
    EXPECT_EQ(screen.At(21, column).foreground, 7);
  }
  EXPECT_EQ(screen.Text(22, 1, 14), "from the menu.");
  EXPECT_TRUE(screen.At(22, 1).blink);
  EXPECT_EQ(screen.Text(23), std::string(80, ' '));
  EXPECT_EQ(screen.Text(24, 1, 38), "press return to continue? ignored text");
  EXPECT_EQ(screen.Row(), 25);
  EXPECT_EQ(screen.Column(), 1);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.At(row, 40).background, 0);
}

// In a terminal of 24 rows the first screen says so on its empty row 23,
// above the question, and nothing else moves.
TEST_F(StartUpScreens, FirstScreenInA24RowTerminalSaysThatOnlyThenOn) {
  terminal.allRows = false;
  terminal.TypeLine("");
  ShowFirstScreen(program);
  EXPECT_EQ(screen.Text(22, 1, 14), "from the menu.");
  EXPECT_EQ(screen.Text(23, 1, static_cast<int>(ShortWindowNote.size())), ShortWindowNote);
  EXPECT_FALSE(screen.At(23, 1).blink);
  EXPECT_EQ(screen.Text(24, 1, 26), "press return to continue? ");
  EXPECT_EQ(screen.Text(25), std::string(80, ' '));
}

// In a locale that cannot show every letter the first screen says so on
// row 25, or on its empty row 2 where a 24-row terminal leaves row 25 out;
// the question stays on row 24.
TEST_F(StartUpScreens, FirstScreenWarnsOfALocaleThatCannotShowTheLetters) {
  const int length = static_cast<int>(LocaleNote.size());
  for (bool allRows : {true, false}) {
    SCOPED_TRACE(allRows ? "25 rows" : "24 rows");
    terminal.allLetters = false;
    terminal.allRows = allRows;
    terminal.TypeLine("");
    ShowFirstScreen(program);
    EXPECT_EQ(screen.Text(allRows ? 25 : 2, 1, length), LocaleNote);
    EXPECT_EQ(screen.Text(allRows ? 2 : 25), std::string(80, ' '));
    EXPECT_EQ(screen.Text(24, 1, 26), "press return to continue? ");
    EXPECT_EQ(screen.Text(1, 25, 38), "Marrowick v2.0");
  }
  terminal.allLetters = true;
  terminal.allRows = true;
  terminal.TypeLine("");
  ShowFirstScreen(program);
  EXPECT_EQ(screen.Text(25), std::string(80, ' '));
}

TEST_F(StartUpScreens, SecondScreenShowsTheDateStatisticsOfTheWorkedExample) {
  program.schedule = calendar::ComputeSchedule("06-15-1987");
  ShowSecondScreen(program);
  EXPECT_EQ(screen.Text(14, 1, 61),
            "The day of the century is 31942 witch means that 4563.143    ");
  EXPECT_EQ(screen.Text(15, 1, 58), "weeks have passed this century 40 is the week of the year ");
  EXPECT_EQ(screen.Text(16, 1, 59), "making it the 2 week of the quarter and the mod of 5 is 4  ");
  EXPECT_EQ(screen.Text(17), std::string(80, ' '));
  EXPECT_EQ(screen.Text(18, 1, 46), "press {Esc} if you wish to enter creation menu");
  EXPECT_EQ(screen.Text(19, 1, 41), "press {Return} if you wish to continue or");
  EXPECT_EQ(screen.Row(), 19);
  EXPECT_EQ(screen.Column(), 42);
  EXPECT_EQ(screen.At(1, 1).background, 6);
  EXPECT_EQ(screen.At(14, 1).foreground, 15);
  EXPECT_EQ(screen.Frame().border, 6);
  EXPECT_EQ(screen.Foreground(), 15);
  EXPECT_EQ(screen.Background(), 6);
}

TEST_F(StartUpScreens, YearBeforeTheGregorianCalendarEndsWithTheMessage) {
  clock.date = {12, 31, 1582};
  EXPECT_THROW(StartUp(program), session::ProgramEnd);
  EXPECT_EQ(screen.Text(1, 1, 35), "Date2Julian: Year is less than 1583");
  EXPECT_EQ(screen.Row(), 2);
}

TEST_F(StartUpScreens, TheSecondScreenWaitsForReturnOrEscAndIgnoresOtherKeys) {
  struct Case {
    std::vector<console::KeyCode> keys;
    StartChoice choice;
  };
  const Case cases[] = {
      {{console::KeyReturn}, StartChoice::SetUp},
      {{console::KeyEsc}, StartChoice::CreationMenu},
      {{'x', console::KeyF2, ' ', console::KeyEsc}, StartChoice::CreationMenu},
      {{'r', console::KeyReturn}, StartChoice::SetUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    testing_support::TestConsole test;
    Program fresh{test.console, files, {}};
    test.terminal.Keys({console::KeyReturn});  // the first screen's "press return to continue"
    test.terminal.keys.insert(test.terminal.keys.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(StartUp(fresh), c.choice);
    EXPECT_TRUE(test.terminal.keys.empty());
    EXPECT_EQ(fresh.menuItems[0], "C. Create new database");
  }
}

}  // namespace
}  // namespace app
