// SPDX-License-Identifier: MIT
// Tests of the menu bar: the screen it draws (rows, centring, colours, the
// bar from column 1 to 79) and a table of key scripts with the item chosen.
#include "console/MenuBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestConsole.h"

namespace console {
namespace {

// Only the three entries before the first empty text count as items, so the bar can't go below the
// third. The texts are 22, 32 and 25 characters long, which gives the start columns 29, 24 and 28
// expected below; a changed wording can shift them.
const MenuItems CreationItems = {"C. Create new database", "L. Load data from outside source",
                                 "R. Return to main program", "", ""};
const MenuItems MainItems = {"1. Add data to database", "2. Edit data in database",
                             "3. Delete records from database", "4. Quary this weeks applicatants",
                             "5. Quit this weeks job applicants"};

// `text` padded with blanks to a whole row.
std::string FitText(std::string text) {
  // A text longer than 80 would be cut here, so the expected texts must fit in one row.
  text.resize(80, ' ');
  return text;
}

struct MenuBarTest : ::testing::Test, testing_support::TestConsole {
  void ExpectBlankRow(int row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(screen.Text(row), std::string(80, ' '));
    // The text alone can't show a leftover bar, since blanks painted on background 7 read the
    // same; hence the background is checked cell by cell.
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(screen.At(row, column).background, 0) << column;
    }
  }

  // An item row: the text from `column`, painted fg on bg from column 1 to
  // 79; column 80 stays the blank of the cleared screen.
  void ExpectItemRow(int row, const std::string& item, int column, int fg, int bg) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::string expected(80, ' ');
    // Columns count from 1 and string offsets from 0, so column 29 is offset 28. As many blanks
    // are replaced as the item has characters, which keeps the row 80 long.
    expected.replace(static_cast<std::size_t>(column - 1), item.size(), item);
    EXPECT_EQ(screen.Text(row), expected);
    for (int c = 1; c <= 79; ++c) {
      EXPECT_EQ(screen.At(row, c).foreground, fg) << c;
      EXPECT_EQ(screen.At(row, c).background, bg) << c;
    }
    // The two runs of blanks and the item add up to (c - 1) + length + (80 - length - c) = 79
    // cells, so the last column keeps the 7 on 0 of the clearing.
    EXPECT_EQ(screen.At(row, 80).foreground, 7);
    EXPECT_EQ(screen.At(row, 80).background, 0);
  }
};

TEST(MenuItemColumnTest, CentresHalvesToEven) {
  const struct {
    int length;
    int column;
  } cases[] = {{22, 29}, {23, 28}, {24, 28}, {25, 28}, {31, 24},
               {32, 24}, {33, 24}, {0, 40},  {1, 40},  {3, 38}};
  for (const auto& c : cases) EXPECT_EQ(MenuItemColumn(c.length), c.column) << c.length;
}

TEST_F(MenuBarTest, CreationMenuScreenWithTheSecondItemSelected) {
  // A border, colours and text that differ from the menu's own are set first, so the checks below
  // fail if the call doesn't reset one of them.
  screen.SetBorder(4);
  screen.SetColour(15, 6);
  screen.Write("old");
  terminal.Keys({KeyDown, KeyReturn});
  EXPECT_EQ(MenuBar(console, CreationItems), 2);

  const platform::Frame& shown = terminal.last;  // the frame the Return was read on
  EXPECT_EQ(shown.border, 0);
  EXPECT_EQ(screen.Text(1), FitText("Use arrows or first character in menu to locate cursor bar"));
  EXPECT_EQ(screen.Text(2), FitText("then press {Return} "));
  EXPECT_EQ(screen.At(1, 1).foreground, 7);
  EXPECT_EQ(screen.At(1, 1).background, 0);
  // Row 3 is blank because no heading is given, and rows 11 and 13 because the fourth and fifth
  // entries are empty.
  for (int row : {3, 4, 6, 8, 10, 11, 12, 13, 14, 25}) ExpectBlankRow(row);
  ExpectItemRow(5, CreationItems[0], 29, 7, 0);
  ExpectItemRow(7, CreationItems[1], 24, 0, 7);
  ExpectItemRow(9, CreationItems[2], 28, 7, 0);
  // Left with the colour of the last item drawn, below the last item.
  EXPECT_EQ(screen.Foreground(), 7);
  EXPECT_EQ(screen.Background(), 0);
  // The last of three items stands on row 2 * 3 + 3 = 9, and the line end after it moves the
  // cursor to row 10.
  EXPECT_EQ(screen.Row(), 10);
  EXPECT_EQ(screen.Column(), 1);
}

TEST_F(MenuBarTest, MainMenuScreenWithTheLastItemSelected) {
  terminal.Keys({'5', KeyReturn});
  EXPECT_EQ(MenuBar(console, MainItems), 5);
  const int columns[] = {28, 28, 24, 24, 24};
  for (int i = 0; i < 5; ++i) {
    const bool selected = i == 4;
    ExpectItemRow(2 * (i + 1) + 3, MainItems[static_cast<std::size_t>(i)], columns[i],
                  selected ? 0 : 7, selected ? 7 : 0);
  }
  for (int row : {6, 8, 10, 12, 14, 15}) ExpectBlankRow(row);
  EXPECT_EQ(screen.Foreground(), 0);
  EXPECT_EQ(screen.Background(), 7);
  EXPECT_EQ(screen.Row(), 14);
  EXPECT_EQ(screen.Column(), 1);
}

struct MenuCase {
  const char* name;
  const MenuItems* items;
  std::vector<platform::KeyValue> keys;
  int chosen;
};

const MenuItems SameLetters = {"A one", "B two", "A three", "", ""};
// The empty second entry ends the list at one item: 'c' and 'd' match nothing and Down has nowhere
// to go.
const MenuItems GapInList = {"A one", "", "C three", "D four", ""};

const MenuCase MenuCases[] = {
    {"Return first chooses 1", &CreationItems, {KeyReturn}, 1},
    {"Up on item 1 stays", &CreationItems, {KeyUp, KeyUp, KeyReturn}, 1},
    {"Down stops at 3 in the creation menu",
     &CreationItems,
     {KeyDown, KeyDown, KeyDown, KeyDown, KeyReturn},
     3},
    {"Down stops at 5 in the main menu",
     &MainItems,
     {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyReturn},
     5},
    {"Up from the last", &MainItems, {KeyDown, KeyDown, KeyDown, KeyDown, KeyUp, KeyReturn}, 4},
    {"c selects Create", &CreationItems, {KeyDown, KeyDown, 'c', KeyReturn}, 1},
    {"C selects Create", &CreationItems, {KeyDown, KeyDown, 'C', KeyReturn}, 1},
    {"l selects Load", &CreationItems, {'l', KeyReturn}, 2},
    {"R selects Return", &CreationItems, {'R', KeyReturn}, 3},
    {"3 selects Delete in the main menu", &MainItems, {'3', KeyReturn}, 3},
    {"x begins no item", &CreationItems, {KeyDown, 'x', KeyReturn}, 2},
    {"other keys are ignored",
     &CreationItems,
     {KeyDown, KeyLeft, KeyHome, KeyF1, KeyF11, KeyEsc, KeyReturn},
     2},
    {"the last match wins", &SameLetters, {'a', KeyReturn}, 3},
    {"entries after an empty one are not shown", &GapInList, {'c', 'd', KeyDown, KeyReturn}, 1},
};

TEST(MenuBarKeysTest, KeyScripts) {
  for (const MenuCase& c : MenuCases) {
    SCOPED_TRACE(c.name);
    testing_support::TestConsole test;
    for (auto key : c.keys) test.terminal.keys.push_back(key);
    EXPECT_EQ(MenuBar(test.console, *c.items), c.chosen);
    EXPECT_TRUE(test.terminal.keys.empty());  // only Return ended the menu
    // The bar stood on the chosen item when Return was read.
    EXPECT_EQ(test.terminal.last.cells[static_cast<std::size_t>(2 * c.chosen + 2)][0].background,
              7);
  }
}

// The ways out besides Return: Esc chooses the item given for it (the bar
// then stands on it), the hand-back key leaves with 0, and the hint stands
// on row 25. Without them Esc and the key only draw the items again.
TEST_F(MenuBarTest, EscAndTheHandBackKeyLeaveAsTheCallerSays) {
  const MenuExits exits{.onEsc = 3, .handBack = KeyF9, .hint = "F9 another menu"};
  terminal.Keys({KeyDown, KeyEsc});
  EXPECT_EQ(MenuBar(console, CreationItems, 1, {}, exits), 3);
  ExpectItemRow(9, CreationItems[2], MenuItemColumn(static_cast<int>(CreationItems[2].size())), 0,
                7);
  EXPECT_EQ(screen.Text(25), FitText("F9 another menu"));

  terminal.Keys({KeyDown, KeyF9});
  EXPECT_EQ(MenuBar(console, MainItems, 1, {}, exits), 0);

  terminal.Keys({KeyDown, KeyEsc, KeyF9, KeyReturn});
  EXPECT_EQ(MenuBar(console, MainItems), 2);
  EXPECT_EQ(screen.Text(25), FitText(""));
}

// The main menu's two keys beside its items: the first leaves with 0, the
// second with -1, wherever the bar stands and after other keys; each is only
// the menu's when it is given, and a second key alone works without a first.
TEST_F(MenuBarTest, TheSecondHandBackKeyLeavesWithMinusOne) {
  constexpr KeyCode KeyF6 = KeyF1 + 0x500;
  const MenuExits both{
      .onEsc = 0, .handBack = KeyF9, .hint = "F9 one   F6 other", .secondHandBack = KeyF6};
  const MenuExits secondOnly{.onEsc = 0, .handBack = 0, .hint = {}, .secondHandBack = KeyF6};
  const struct {
    const char* name;
    const MenuExits* exits;
    std::vector<platform::KeyValue> keys;
    int result;
  } cases[] = {
      {"the second key on item 1", &both, {KeyF6}, -1},
      {"the second key after moving the bar", &both, {KeyDown, KeyDown, '4', KeyF6}, -1},
      {"the first key is still 0", &both, {KeyDown, KeyF9}, 0},
      {"Esc without an item for it draws again", &both, {KeyEsc, KeyF6}, -1},
      {"the second key without a first", &secondOnly, {KeyDown, KeyF9, KeyF6}, -1},
      {"without it the key draws again", nullptr, {KeyDown, KeyF6, KeyReturn}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (platform::KeyValue key : c.keys) terminal.Keys({key});
    EXPECT_EQ(MenuBar(console, MainItems, 1, {}, c.exits != nullptr ? *c.exits : MenuExits{}),
              c.result);
    EXPECT_TRUE(terminal.keys.empty());  // the last key ended the menu
  }
  // The hint for both keys stands on row 25 while the menu waits.
  terminal.Keys({KeyF6});
  EXPECT_EQ(MenuBar(console, MainItems, 1, {}, both), -1);
  EXPECT_EQ(screen.Text(25), FitText("F9 one   F6 other"));
}

TEST_F(MenuBarTest, EveryCallStartsOnItemOne) {
  // The keys of both calls are queued together: the first call takes three and leaves one Return,
  // which the second must answer with item 1.
  terminal.Keys({KeyDown, KeyDown, KeyReturn, KeyReturn});
  EXPECT_EQ(MenuBar(console, MainItems), 3);
  EXPECT_EQ(MenuBar(console, MainItems), 1);
}

TEST_F(MenuBarTest, TheBarCanStartOnAnotherItemUnderAHeading) {
  struct Case {
    int first;
    std::vector<platform::KeyValue> keys;
    int chosen;
  } cases[] = {
      {3, {KeyReturn}, 3},
      {3, {KeyUp, KeyReturn}, 2},
      {5, {KeyDown, KeyReturn}, 5},
      // Outside the items: the nearest one.
      {9, {KeyReturn}, 5},
      {0, {KeyReturn}, 1},
  };
  // The cases share one terminal, so each must use up its keys, Return last, or the next would
  // start on the leftovers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    for (platform::KeyValue key : c.keys) terminal.Keys({key});
    EXPECT_EQ(MenuBar(console, MainItems, c.first, "Which one?"), c.chosen);
    EXPECT_EQ(screen.Text(3), FitText("Which one?"));
  }
  // Without a heading row 3 must be blank again, which shows that the heading of the calls before
  // was cleared.
  terminal.Keys({KeyReturn});
  MenuBar(console, MainItems, 4);
  ExpectItemRow(11, MainItems[3], MenuItemColumn(static_cast<int>(MainItems[3].size())), 0, 7);
  ExpectBlankRow(3);
}

}  // namespace
}  // namespace console
