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
// rows shows 24 of the frame's 25 (ViewTop says which).
constexpr int ShortViewRows = ScreenRows - 1;

// Whether row `row` (1..25) of `frame` holds any character other than a
// blank (colours alone do not count).
bool RowHoldsText(const Frame& frame, int row);

// The first frame row (1 or 2) a terminal of `terminalRows` rows shows at
// its top: 1 when all 25 rows fit. In a 24-row view: the row of a visible
// cursor on row 1 or row 25 is shown; otherwise the row that holds nothing
// is left out (row 25 before row 1); when both hold text, the view stays at
// `previousTop`.
int ViewTop(const Frame& frame, int terminalRows, int previousTop);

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
