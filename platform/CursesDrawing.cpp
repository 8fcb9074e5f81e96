// SPDX-License-Identifier: MIT
#include "platform/CursesDrawing.h"

#include <array>

#include "platform/ColourPairs.h"
#include "text/Cp437.h"

namespace platform {

namespace {

bool IsBlank(uint8_t byte) { return byte == 0 || byte == ' ' || byte == 255; }

std::string SgrOf(const Cell& cell) {
  int fg = AnsiColour(cell.foreground);
  int bg = AnsiColour(cell.background);
  std::string sgr = "\033[0;";
  sgr += std::to_string((fg & 8) ? 90 + (fg & 7) : 30 + fg);
  sgr += ';';
  sgr += std::to_string((bg & 8) ? 100 + (bg & 7) : 40 + bg);
  if (cell.blink) sgr += ";5";
  sgr += 'm';
  return sgr;
}

bool SameLook(const Cell& a, const Cell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

}  // namespace

std::vector<CellPosition> ChangedCells(const Frame* shown, const Frame& next) {
  std::vector<CellPosition> changed;
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenColumns; ++c) {
      if (shown == nullptr || shown->cells[r][c] != next.cells[r][c]) {
        changed.push_back({r + 1, c + 1});
      }
    }
  }
  return changed;
}

bool RowHoldsText(const Frame& frame, int row) {
  for (const Cell& cell : frame.cells[static_cast<std::size_t>(row - 1)]) {
    if (cell.character != ' ' && cell.character != 0 && cell.character != 255) return true;
  }
  return false;
}

int LeftOutRow(const Frame& frame, int terminalRows, int previous) {
  if (terminalRows >= ScreenRows) return 0;
  const int cursorRow = frame.cursorVisible ? frame.cursorRow : 0;
  for (int row = ScreenRows; row >= 1; --row) {
    if (row != cursorRow && !RowHoldsText(frame, row)) return row;
  }
  if (cursorRow >= ScreenRows) return 1;
  if (cursorRow == 1) return ScreenRows;
  return previous == 1 ? 1 : ScreenRows;
}

int TerminalRowOf(int row, int leftOut) {
  if (leftOut == 0 || row < leftOut) return row;
  return row == leftOut ? 0 : row - 1;
}

char32_t GlyphOf(uint8_t byte, bool unicode) {
  if (unicode) return text::Cp437ToUnicode(byte);
  return static_cast<unsigned char>(text::Cp437ToAscii(byte));
}

CursorShape ShapeOf(int firstLine, int lastLine) {
  return lastLine - firstLine + 1 >= 4 ? CursorShape::Block : CursorShape::Underline;
}

int CursorStyleParameter(CursorShape shape) { return shape == CursorShape::Block ? 2 : 4; }

std::string FinalScreenText(const Frame& frame, bool unicode) {
  // Each row's end: its last cell that shows anything.
  std::array<int, ScreenRows> ends{};
  int rows = 0;
  for (int r = 0; r < ScreenRows; ++r) {
    const auto& row = frame.cells[static_cast<std::size_t>(r)];
    int end = ScreenColumns;
    while (end > 0 && IsBlank(row[end - 1].character) && row[end - 1].background == 0) --end;
    ends[static_cast<std::size_t>(r)] = end;
    if (end > 0) rows = r + 1;
  }
  // Only down to the last row that shows anything: blank rows below it
  // would scroll the rows above off a terminal of 25 rows.
  std::string out;
  for (int r = 0; r < rows; ++r) {
    const auto& row = frame.cells[static_cast<std::size_t>(r)];
    const int end = ends[static_cast<std::size_t>(r)];
    for (int c = 0; c < end; ++c) {
      if (c == 0 || !SameLook(row[c], row[c - 1])) out += SgrOf(row[c]);
      text::AppendUtf8(out, GlyphOf(row[c].character, unicode));
    }
    if (end > 0) out += "\033[0m";
    out += '\n';
  }
  return out;
}

}  // namespace platform
