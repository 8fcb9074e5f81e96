// SPDX-License-Identifier: MIT
// The drawing decisions of the curses terminal, kept free of curses so that
// they are tested without a terminal: which cells of a frame must be drawn
// again, what each code page 437 byte shows as, which cursor shape a range of
// scan lines is, and the plain text (ANSI colour codes, UTF-8 or ASCII) in
// which the last screen is left on the normal screen when the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Frame.h"

namespace platform {

// A cell position, row 1..25 and column 1..80.
struct CellPosition {
  int row = 1;
  int column = 1;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// The cells of `next` that differ from `shown`, row by row; every cell when
// nothing is known to be shown (`shown` null).
std::vector<CellPosition> ChangedCells(const Frame* shown, const Frame& next);

// What a byte shows as: its Unicode form, or with `unicode` false its ASCII
// stand-in.
char32_t GlyphOf(uint8_t byte, bool unicode);

// The least number of terminal rows the program runs in: a terminal of 24
// rows shows 24 of the frame's 25 (LeftOutRow says which one it leaves out).
constexpr int ShortViewRows = ScreenRows - 1;

// Whether row `row` (1..25) of `frame` holds any character other than a
// blank (colours alone do not count).
bool RowHoldsText(const Frame& frame, int row);

// The frame row (1..25) that a terminal of `terminalRows` rows leaves out,
// the rows below it moving up by one; 0 when all 25 rows fit. In a 24-row
// view it is the lowest row that holds nothing and not a visible cursor, so
// that every row above it stands where it stands on 25 rows and a hint on
// row 25 stays in sight. When every row holds text, the cursor's row 1 or
// 25 is kept in sight, and otherwise the row left out stays as it was
// (`previous`): row 1 if it was row 1, else row 25.
int LeftOutRow(const Frame& frame, int terminalRows, int previous);

// The terminal row (1..) that shows frame row `row` when `leftOut` is left
// out; 0 for the row left out itself.
int TerminalRowOf(int row, int leftOut);

// The two cursor shapes a terminal can be asked for.
enum class CursorShape { Underline, Block };

// The shape of a cursor of scan lines `firstLine`..`lastLine` of the 8-line
// cell: a block when it covers half the cell or more (1..7 tall), an
// underline otherwise (6..7 thin, or an empty range).
CursorShape ShapeOf(int firstLine, int lastLine);

// The parameter of the terminal's cursor-style sequence (DECSCUSR, terminfo
// Ss) for a shape: 2 steady block, 4 steady underline.
int CursorStyleParameter(CursorShape shape);

// The rows of `frame` down to the last one that holds text or a colour
// other than black, as text for the normal screen: each row's cells in
// their colours as ANSI SGR codes (30-37 / 90-97 foreground, 40-47 / 100-107
// background, 5 blink), trailing blanks on black left out, the colours reset
// at the row's end, then a line feed. Nothing for a blank frame. Characters
// in UTF-8, or with `unicode` false as ASCII stand-ins.
std::string FinalScreenText(const Frame& frame, bool unicode);

}  // namespace platform
