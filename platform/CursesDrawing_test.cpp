// SPDX-License-Identifier: MIT
#include "platform/CursesDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace platform {
namespace {

void Put(Frame& frame, int row, int column, std::string_view text, int fg = 7, int bg = 0,
         bool blink = false) {
  for (char c : text) {
    frame.cells[row - 1][column - 1] =
        Cell{static_cast<uint8_t>(c), static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), blink};
    ++column;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CursesDrawing, OnlyChangedCellsAreDrawnAgain) {
  Frame before;
  Put(before, 3, 5, "abc");
  EXPECT_EQ(ChangedCells(nullptr, before).size(), 25u * 80u) << "nothing shown: every cell";
  EXPECT_TRUE(ChangedCells(&before, before).empty());

  Frame after = before;
  after.cells[2][5].character = 'X';   // row 3, column 6: the character
  after.cells[24][79].background = 7;  // row 25, column 80: the colour
  after.cells[0][0].blink = true;      // row 1, column 1: the blink
  after.cursorRow = 9;                 // the cursor is not a cell
  std::vector<CellPosition> expected = {{1, 1}, {3, 6}, {25, 80}};
  EXPECT_EQ(ChangedCells(&before, after), expected);
}

// A 24-row terminal leaves out the lowest row that holds nothing: the rows
// above it keep their places, a hint on row 25 stays in sight.
TEST(CursesDrawing, ShortViewLeavesOutTheLowestEmptyRowOrFollowsTheCursor) {
  struct Case {
    const char* name;
    bool row1;      // row 1 holds text
    bool row25;     // row 25 holds text
    bool full;      // rows 2..24 hold text too
    int cursorRow;  // 0: cursor hidden (at row 10)
    int previous;
    int terminalRows;
    int leftOut;
  };
  const Case cases[] = {
      {"25 rows show everything", true, true, true, 25, 25, 25, 0},
      {"taller windows too", true, true, false, 12, 1, 40, 0},
      {"row 25 empty", true, false, false, 0, 1, 24, 25},
      {"row 1 empty, row 25 a hint: the row above the hint", false, true, false, 0, 1, 24, 24},
      {"both hold text: the row above the hint", true, true, false, 18, 25, 24, 24},
      {"the cursor on an empty row 24: the one above", true, true, false, 24, 25, 24, 23},
      {"the cursor on an empty row 25: the one above", true, false, false, 25, 1, 24, 24},
      {"every row holds text, cursor on row 25", true, true, true, 25, 25, 24, 1},
      {"every row holds text, cursor on row 1", true, true, true, 1, 1, 24, 25},
      {"every row holds text, cursor between: as before", true, true, true, 12, 1, 24, 1},
      {"every row holds text, cursor hidden: as before", true, true, true, 0, 25, 24, 25},
      {"every row holds text, an inner row before: row 25", true, true, true, 0, 17, 24, 25},
      {"only the cursor's row is empty", false, true, true, 1, 1, 24, 25},
  };
  for (const Case& c : cases) {
    Frame frame;
    if (c.row1) Put(frame, 1, 30, "Title");
    if (c.row25) Put(frame, 25, 5, "F9 menu");
    for (int row = 2; c.full && row <= 24; ++row) Put(frame, row, 1, "x");
    // Colours alone are not text.
    if (!c.full) {
      Put(frame, 3, 1, "question");
      for (int row = 18; row <= 24; ++row) Put(frame, row, 5, "    ", 0, 7);
    }
    frame.cursorVisible = c.cursorRow != 0;
    frame.cursorRow = c.cursorRow != 0 ? c.cursorRow : 10;
    EXPECT_EQ(LeftOutRow(frame, c.terminalRows, c.previous), c.leftOut) << c.name;
  }
  // The rows below the one left out move up by one.
  EXPECT_EQ(TerminalRowOf(23, 24), 23);
  EXPECT_EQ(TerminalRowOf(24, 24), 0);
  EXPECT_EQ(TerminalRowOf(25, 24), 24);
  EXPECT_EQ(TerminalRowOf(2, 1), 1);
  EXPECT_EQ(TerminalRowOf(25, 0), 25);
}

TEST(CursesDrawing, CursorShapes) {
  struct Case {
    int first;
    int last;
    CursorShape shape;
  } cases[] = {
      {6, 7, CursorShape::Underline}, {7, 7, CursorShape::Underline},
      {5, 7, CursorShape::Underline}, {4, 7, CursorShape::Block},
      {1, 7, CursorShape::Block},     {0, 7, CursorShape::Block},
      {7, 6, CursorShape::Underline},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShapeOf(c.first, c.last), c.shape) << c.first << ".." << c.last;
  EXPECT_EQ(CursorStyleParameter(CursorShape::Block), 2);
  EXPECT_EQ(CursorStyleParameter(CursorShape::Underline), 4);
}

TEST(CursesDrawing, GlyphsInUnicodeOrAsAsciiStandIns) {
  EXPECT_EQ(GlyphOf(24, true), U'\u2191');
  EXPECT_EQ(GlyphOf(27, true), U'\u2190');
  EXPECT_EQ(GlyphOf(0xC4, true), U'\u2500');
  EXPECT_EQ(GlyphOf(0, true), U' ');
  EXPECT_EQ(GlyphOf(24, false), U'^');
  EXPECT_EQ(GlyphOf(27, false), U'<');
  EXPECT_EQ(GlyphOf(0xC4, false), U'-');
  EXPECT_EQ(GlyphOf('a', false), U'a');
  for (int b = 0; b < 256; ++b) {
    char32_t g = GlyphOf(static_cast<uint8_t>(b), false);
    EXPECT_TRUE(g >= 0x20 && g < 0x7F) << b << " must show as printable ASCII";
  }
}

TEST(CursesDrawing, LastScreenAsPlainColouredText) {
  Frame frame;
  Put(frame, 1, 1, "Hello");     // 7 on 0, blanks after it trimmed
  Put(frame, 2, 3, "AB", 0, 7);  // a blank before it, grey blanks kept
  Put(frame, 2, 5, "  ", 0, 7);
  Put(frame, 3, 1, "\x18\x19\x1A\x1B", 14, 1);  // the arrows, yellow on blue
  Put(frame, 4, 1, "x", 9, 6, true);            // blinking light blue on brown
  Put(frame, 5, 1, "\xC4\xB3", 7, 0);           // box characters

  std::vector<std::string> unicode = Lines(FinalScreenText(frame, true));
  ASSERT_EQ(unicode.size(), 5u);
  EXPECT_EQ(unicode[0], "\033[0;37;40mHello\033[0m");
  EXPECT_EQ(unicode[1], "\033[0;37;40m  \033[0;30;47mAB  \033[0m");
  EXPECT_EQ(unicode[2], "\033[0;93;44m\u2191\u2193\u2192\u2190\033[0m");
  EXPECT_EQ(unicode[3], "\033[0;94;43;5mx\033[0m");
  EXPECT_EQ(unicode[4], "\033[0;37;40m\u2500\u2502\033[0m");

  std::vector<std::string> ascii = Lines(FinalScreenText(frame, false));
  ASSERT_EQ(ascii.size(), 5u);
  EXPECT_EQ(ascii[2], "\033[0;93;44m^v><\033[0m");
  EXPECT_EQ(ascii[4], "\033[0;37;40m-|\033[0m");
}

// The last screen ends with the last row that shows anything and one line
// end, so that in a 25-row terminal the shell's prompt scrolls nothing away
// that is shown above it.
TEST(CursesDrawing, LastScreenEndsAfterItsLastShownRow) {
  struct Case {
    const char* what;
    int row;         // the one row given something, 0 for none
    int background;  // blanks in this background, or text on black when 0
    std::size_t lines;
  } cases[] = {
      {"a blank screen", 0, 0, 0},          {"a message on row 1 only", 1, 0, 1},
      {"text on row 24", 24, 0, 24},        {"text on row 25", 25, 0, 25},
      {"grey blanks on row 10", 10, 7, 10},
  };
  for (const Case& c : cases) {
    Frame frame;
    if (c.row > 0) Put(frame, c.row, 1, c.background == 0 ? "Date" : "    ", 7, c.background);
    const std::string text = FinalScreenText(frame, true);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(c.lines)) << c.what;
    if (c.lines > 0) {
      EXPECT_EQ(text.back(), '\n') << c.what;
    }
  }
}

}  // namespace
}  // namespace platform
